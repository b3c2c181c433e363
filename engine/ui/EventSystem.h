#pragma once
// Pointer events on widgets. Each frame (in the engine's input phase) the event system reads
// the pointers from its input source, finds the top-most pointer target under each with a UI
// ray cast, and sends enter / exit / down / up / click / begin drag / drag / end drag to the
// handler components of that object or the nearest ancestor that has one.
//
// Positions and deltas are screen pixels, origin bottom-left, y up.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/math/Vector2.h"

namespace engine::ui {

class Canvas;
class Graphic;

struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the root canvas
    Vector2 screenPosition;
    int sortingOrder = 0;
    int depth = 0;  // draw order within the canvas; higher is on top
    bool isValid() const { return gameObject != nullptr; }
};

class PointerEventData {
public:
    enum class InputButton { Left, Right, Middle };

    int pointerId = -1;  // -1: the mouse; touches use their finger ids
    InputButton button = InputButton::Left;
    Vector2 position;        // now
    Vector2 delta;           // since the previous frame
    Vector2 pressPosition;   // where the press began
    float clickTime = 0.0f;  // unscaled time of the last click
    int clickCount = 0;      // clicks in a row (0.3 s apart at most)
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerEnter;     // the object the pointer is over (lowest with a target)
    Ref<GameObject> pointerPress;     // the object that took the press, or will take the click
    Ref<GameObject> rawPointerPress;  // the object hit by the press
    Ref<GameObject> pointerDrag;      // the object that takes drag events
    std::vector<Ref<GameObject>> hovered;

    // A handler that consumed the event may mark it; nothing in the routing depends on it.
    void Use() { _used = true; }
    bool used() const { return _used; }
    void Reset() { _used = false; }
    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }

private:
    bool _used = false;
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
// Sent at the press to the object that would take the drag, before any movement.
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

// Keys the event system forwards to the selected object.
enum class UIKey { Backspace, Delete, Return, Escape, Left, Right, Home, End };

// Selection: a press selects the selectable under it (or clears the selection).
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
// Typed text and keys, sent to the selected object.
class ITextInputHandler {
public:
    virtual ~ITextInputHandler() = default;
    virtual void OnTextInput(const std::string& utf8) = 0;
    virtual void OnKey(UIKey key) = 0;
};

struct PointerSample {
    int id = -1;       // -1: the mouse
    Vector2 position;  // screen pixels, origin bottom-left, y up
    bool pressed = false;
};

// Where pointers and typed text come from: the input module (mouse and touches) or a test.
// A touch that no longer appears among the samples counts as released where it was last; a
// pointer sampled twice in one poll (pressed, then released) goes through both in turn.
class IUIInputSource {
public:
    virtual ~IUIInputSource() = default;
    virtual void PollPointers(std::vector<PointerSample>& out) = 0;
    // UTF-8 typed since the last call.
    virtual std::string TakeTextInput() { return {}; }
    virtual std::vector<UIKey> TakeKeys() { return {}; }
};

// An input source fed by hand: tests, bots, or an adapter that copies device state into it.
class ManualInputSource : public IUIInputSource {
public:
    void SetPointer(int id, Vector2 position, bool pressed);
    void Move(int id, Vector2 position);
    void Press(int id, Vector2 position);
    void Release(int id);
    void RemovePointer(int id);
    void TypeText(std::string utf8) { _text += utf8; }
    void PressKey(UIKey key) { _keys.push_back(key); }

    void PollPointers(std::vector<PointerSample>& out) override;
    std::string TakeTextInput() override;
    std::vector<UIKey> TakeKeys() override;

private:
    std::map<int, PointerSample> _pointers;
    std::string _text;
    std::vector<UIKey> _keys;
};

class EventSystem : public EngineSystem {
public:
    // The event system of the current engine, or nullptr.
    static EventSystem* current();
    // Adds one (and the UI system) to the engine when missing.
    static EventSystem& Ensure(Engine& engine);

    // Not owned; nullptr stops pointer processing (releasing what is held).
    void SetInputSource(IUIInputSource* source);
    // Owned by the event system from then on.
    void SetInputSource(std::unique_ptr<IUIInputSource> source);
    IUIInputSource* inputSource() const { return _source; }

    // Pixels a press must travel before a drag begins.
    int pixelDragThreshold() const { return _dragThreshold; }
    void SetPixelDragThreshold(int px) { _dragThreshold = px < 0 ? 0 : px; }

    // Every pointer target under the point, top-most first.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPoint) const;
    // Whether any pointer target lies under the point.
    bool IsPointerOverUI(Vector2 screenPoint) const;
    // Whether the given pointer (the mouse by default) is over a pointer target now.
    bool IsPointerOverUI(int pointerId = -1) const;
    bool IsPointerOverGameObject(int pointerId = -1) const { return IsPointerOverUI(pointerId); }

    GameObject* currentSelectedGameObject() const { return _selected.Get(); }
    void SetSelectedGameObject(GameObject* object);

    // The per-pointer state, for tests and for widgets that look at other pointers.
    const PointerEventData* pointer(int pointerId) const;

    // One pass over the input source; OnInput calls it every frame.
    void Process();
    void OnInput() override { Process(); }

private:
    struct PointerState {
        PointerEventData data;
        bool pressed = false;
    };
    void ProcessPointer(PointerState& state, const PointerSample& sample, bool present);
    void HandleEnterExit(PointerEventData& data, GameObject* newEnter);
    void ProcessPress(PointerEventData& data, GameObject* current);
    void ProcessRelease(PointerEventData& data, GameObject* current);
    void ProcessDrag(PointerEventData& data);
    void ReleaseAll();

    IUIInputSource* _source = nullptr;
    std::unique_ptr<IUIInputSource> _ownedSource;
    int _dragThreshold = 10;
    std::map<int, PointerState> _pointers;
    Ref<GameObject> _selected;
    std::vector<PointerSample> _samples;
};

// Sends an event to every active and enabled handler of type H on the object.
template <class H, class F>
bool ExecuteEvent(GameObject* object, F&& call);
// The object or nearest ancestor with an active, enabled handler of type H.
template <class H>
GameObject* GetEventHandler(GameObject* object);
// Sends to GetEventHandler<H>(object); returns the object that handled it.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* object, F&& call);

}  // namespace engine::ui

#include "engine/core/GameObject.h"

namespace engine::ui {

namespace detail {
template <class H>
bool HasHandler(const GameObject& object) {
    for (const auto& c : object.components())
        if (c->IsAlive() && !c->IsDestroying() && c->isActiveAndEnabled() && engine::detail::CastComponent<H>(c.get()))
            return true;
    return false;
}
}  // namespace detail

template <class H, class F>
bool ExecuteEvent(GameObject* object, F&& call) {
    if (!object || !object->IsAlive()) return false;
    std::vector<std::pair<H*, Component*>> targets;
    for (const auto& c : object->components())
        if (c->IsAlive() && c->isActiveAndEnabled())
            if (auto* h = engine::detail::CastComponent<H>(c.get())) targets.emplace_back(h, c.get());
    // Handlers may destroy or disable others; each is checked again before its call.
    for (auto [h, comp] : targets)
        if (comp->IsAlive() && comp->isActiveAndEnabled()) call(*h);
    return !targets.empty();
}

template <class H>
GameObject* GetEventHandler(GameObject* object) {
    for (GameObject* o = object; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        if (o->IsAlive() && detail::HasHandler<H>(*o)) return o;
    return nullptr;
}

template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* object, F&& call) {
    GameObject* target = GetEventHandler<H>(object);
    if (target) ExecuteEvent<H>(target, std::forward<F>(call));
    return target;
}

}  // namespace engine::ui
