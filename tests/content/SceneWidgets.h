#pragma once
// What a loaded scene's interface is, as the UI and event systems see it: the graphics that lie
// under no canvas or that a drawn canvas leaves out, and the controls on the screen that a
// pointer resting on their drawn place does not reach.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

namespace contenttest {

inline std::string PathOf(const engine::GameObject& object) {
    std::string path = object.name();
    for (const engine::Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

inline bool IsUnder(const engine::GameObject& object, const engine::GameObject& ancestor) {
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

// The nearest canvas component on the object or above it, and whether every canvas on the way
// up is enabled (a canvas switched off hides its subtree on purpose).
struct CanvasAbove {
    engine::ui::Canvas* canvas = nullptr;
    bool allEnabled = true;
};
inline CanvasAbove FindCanvasAbove(const engine::GameObject& object) {
    CanvasAbove found;
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<engine::ui::Canvas>()) {
            if (!found.canvas) found.canvas = c;
            found.allEnabled = found.allEnabled && c->enabled();
        }
    return found;
}

// Every graphic of the live objects (inactive ones too) that lies under no canvas, or that is
// active under enabled canvases and still not among what the UI system draws. One line each.
inline std::vector<std::string> UndrawnGraphics() {
    std::set<const engine::ui::Graphic*> drawn;
    if (auto* ui = engine::ui::UISystem::Get())
        for (const auto& entry : ui->CollectGraphics()) drawn.insert(entry.graphic);
    std::vector<std::string> faults;
    for (engine::ui::Graphic* g : engine::FindObjectsOfType<engine::ui::Graphic>(true)) {
        const CanvasAbove above = FindCanvasAbove(g->gameObject());
        if (!above.canvas)
            faults.push_back(g->TypeName() + " under no canvas: " + PathOf(g->gameObject()));
        else if (g->isActiveAndEnabled() && above.allEnabled && !drawn.count(g))
            faults.push_back(g->TypeName() + " left out by its canvas: " + PathOf(g->gameObject()));
    }
    return faults;
}

// A control a player is meant to press now: an interactable selectable, or any other component
// that takes a press or a drag, active, on a canvas group that lets the pointer in, its middle on
// the screen and inside its scroll views. Where it is drawn: its target graphic's rectangle, else
// its own. Where a pointer is tried on it: its middle; an area larger than a quarter of the screen
// (a stick's half of the screen) takes a finger anywhere, and is tried at its quarter points too.
struct Control {
    engine::Ref<engine::GameObject> object;
    std::string what;  // type and path
    std::vector<engine::Vector2> at;
};
inline std::vector<Control> ControlsOnScreen(engine::Vector2 screen) {
    std::vector<Control> out;
    for (engine::Component* c : engine::FindObjectsOfType<engine::Component>()) {
        if (!c->isActiveAndEnabled()) continue;
        const auto* selectable = dynamic_cast<engine::ui::Selectable*>(c);
        const bool presses = selectable || dynamic_cast<engine::ui::IPointerClickHandler*>(c) ||
                             dynamic_cast<engine::ui::IPointerDownHandler*>(c) ||
                             dynamic_cast<engine::ui::IBeginDragHandler*>(c);
        if (!presses || !c->gameObject().GetComponent<engine::ui::RectTransform>()) continue;
        if (selectable && !selectable->IsInteractable()) continue;
        const engine::ui::GroupState group = engine::ui::GroupStateOf(c->gameObject());
        if (!group.blocksRaycasts || !group.interactable || group.alpha <= 0.0f) continue;
        // Nothing drawn there that a pointer could hit: nothing to press.
        const auto graphics = c->gameObject().GetComponentsInChildren<engine::ui::Graphic>();
        if (std::none_of(graphics.begin(), graphics.end(),
                         [](const engine::ui::Graphic* g) { return g->enabled() && g->raycastTarget(); }))
            continue;
        const engine::ui::Graphic* target = selectable ? selectable->targetGraphic() : nullptr;
        const engine::Rect rect =
            (target ? target->rectTransform() : engine::ui::RequireRectTransform(c->gameObject())).screenRect();
        const engine::Vector2 mid = rect.center();
        if (rect.width <= 0.0f || rect.height <= 0.0f) continue;
        if (mid.x < 0.0f || mid.y < 0.0f || mid.x >= screen.x || mid.y >= screen.y) continue;
        // Scrolled out of its view: not drawn there.
        bool clipped = false;
        for (const engine::Transform* t = c->transform().parent(); t && !clipped; t = t->parent())
            if (t->gameObject().GetComponent<engine::ui::RectMask2D>())
                clipped = !engine::ui::RequireRectTransform(t->gameObject()).screenRect().Contains(mid);
        if (clipped) continue;
        Control control{engine::Ref<engine::GameObject>(&c->gameObject()),
                        c->TypeName() + " " + PathOf(c->gameObject()),
                        {mid}};
        if (rect.width * rect.height > screen.x * screen.y * 0.25f)
            for (float fx : {0.25f, 0.75f})
                for (float fy : {0.25f, 0.75f})
                    control.at.push_back(engine::Vector2(rect.x + rect.width * fx, rect.y + rect.height * fy));
        out.push_back(std::move(control));
    }
    return out;
}

// Whether the object is (or lies under) a control spanning the whole screen: a modal page that
// takes the pointer over everything beneath it while it is up (the large map, say).
inline bool IsUnderFullScreenControl(const engine::GameObject& object, engine::Vector2 screen) {
    for (const engine::Transform* t = &object.transform(); t; t = t->parent()) {
        const engine::GameObject& o = t->gameObject();
        const auto* rect = o.GetComponent<engine::ui::RectTransform>();
        if (!rect) continue;
        const engine::Rect r = rect->screenRect();
        if (r.xMin() > 0.5f || r.yMin() > 0.5f || r.xMax() < screen.x - 0.5f || r.yMax() < screen.y - 0.5f) continue;
        for (engine::Component* c : o.GetComponents<engine::Component>())
            if (dynamic_cast<engine::ui::IPointerClickHandler*>(c) || dynamic_cast<engine::ui::IPointerDownHandler*>(c))
                return true;
    }
    return false;
}

// Rests one pointer (not pressed) on each place tried of each control for one frame of `step`,
// through the event system's input, and lists the controls that none of their pointers reach.
template <class StepFn>
std::vector<std::string> UnreachableControls(engine::ui::ManualInputSource& source, engine::Vector2 screen,
                                             StepFn step) {
    const std::vector<Control> controls = ControlsOnScreen(screen);
    constexpr int firstId = 100;
    int id = firstId;
    for (const Control& control : controls)
        for (engine::Vector2 at : control.at) source.Move(id++, at);
    step();
    std::vector<std::string> faults;
    engine::ui::EventSystem* events = engine::ui::EventSystem::current();
    id = firstId;
    for (const Control& control : controls) {
        bool reached = false;
        std::string coveredBy = "nothing";
        for (std::size_t k = 0; k < control.at.size(); ++k, ++id) {
            const engine::ui::PointerEventData* p = events ? events->pointer(id) : nullptr;
            const engine::GameObject* hit = p ? p->pointerCurrentRaycast.gameObject : nullptr;
            const engine::GameObject* object = control.object.Get();
            source.RemovePointer(id);
            // The control may have gone with the frame (a panel closing on its own).
            if (!object || !object->activeInHierarchy() || (hit && IsUnder(*hit, *object)) ||
                (hit && IsUnderFullScreenControl(*hit, screen)))
                reached = true;
            else if (k == 0 && hit) coveredBy = PathOf(*hit);
        }
        if (!reached) faults.push_back(control.what + " is covered by " + coveredBy);
    }
    step();
    return faults;
}

}  // namespace contenttest
