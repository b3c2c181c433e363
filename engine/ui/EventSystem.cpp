/*
 * Turns polled pointer samples, text and keys into events on UI objects. Process runs each sample
 * through ProcessPointer, which raycasts, compares the new pressed flag with the stored one, and
 * from that sends enter and exit, press, release or drag events. The state kept per pointer id
 * links these steps: the press records its targets, and later drags and the release read them.
 * Pointers missing from a poll are released and then forgotten. Text and keys go to the selected
 * object, which a press changes.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <set>

#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

namespace {

GameObject* ParentOf(GameObject* o) {
    Transform* p = o ? o->transform().parent() : nullptr;
    return p ? &p->gameObject() : nullptr;
}

// Returns null if either object is null or they share no ancestor; HandleEnterExit then walks both
// chains up to the top.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    for (GameObject* t = a; t; t = ParentOf(t))
        if (b && b->transform().IsChildOf(t->transform())) return t;
    return nullptr;
}

constexpr float kDoubleClickSeconds = 0.3f;

}  // namespace

// ---------------------------------------------------------------- manual source

void ManualInputSource::SetPointer(int id, Vector2 position, bool pressed) {
    _pointers[id] = PointerSample{id, position, pressed};
}

// Keeps the pressed flag, so moving a held pointer can drag. An unknown id is added as not
// pressed.
void ManualInputSource::Move(int id, Vector2 position) {
    auto it = _pointers.find(id);
    const bool pressed = it != _pointers.end() && it->second.pressed;
    SetPointer(id, position, pressed);
}

void ManualInputSource::Press(int id, Vector2 position) { SetPointer(id, position, true); }

// The pointer stays in the map at its last position, so it is still polled and can hover;
// RemovePointer is what makes it vanish.
void ManualInputSource::Release(int id) {
    auto it = _pointers.find(id);
    if (it != _pointers.end()) it->second.pressed = false;
}

void ManualInputSource::RemovePointer(int id) { _pointers.erase(id); }

void ManualInputSource::PollPointers(std::vector<PointerSample>& out) {
    for (const auto& [id, sample] : _pointers) out.push_back(sample);
}

// The exchange empties the buffer, so text is handed out once, whereas pointer samples are
// repeated at each poll until changed.
std::string ManualInputSource::TakeTextInput() { return std::exchange(_text, {}); }

std::vector<UIKey> ManualInputSource::TakeKeys() { return std::exchange(_keys, {}); }

// ---------------------------------------------------------------- event system

EventSystem* EventSystem::current() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<EventSystem>() : nullptr;
}

EventSystem& EventSystem::Ensure(Engine& engine) {
    // RaycastAll finds nothing without a UISystem, so that one is ensured first.
    UISystem::Ensure(engine);
    if (auto* e = engine.GetSystem<EventSystem>()) return *e;
    return *engine.AddSystem<EventSystem>();
}

void EventSystem::SetInputSource(IUIInputSource* source) {
    // Without a source there will be no more samples, so held pointers get their release and exit
    // events now.
    if (!source && _source) ReleaseAll();
    _source = source;
    // Passing the raw pointer of the source already owned keeps it alive; any other value drops
    // the owned one.
    if (_ownedSource && _ownedSource.get() != source) _ownedSource.reset();
}

void EventSystem::SetInputSource(std::unique_ptr<IUIInputSource> source) {
    IUIInputSource* raw = source.get();
    // Switches to the new source first; this call also destroys the previously owned one, before
    // ownership of the new one is stored.
    SetInputSource(raw);
    _ownedSource = std::move(source);
}

// Points into the stored state, which Process erases once the pointer vanishes, so don't hold it
// across frames.
const PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = _pointers.find(pointerId);
    return it == _pointers.end() ? nullptr : &it->second.data;
}

// Results run from topmost to lowest, and ProcessPointer takes the front one as its target.
// Graphics whose groups don't block raycasts are skipped, so what lies beneath them can come
// first.
std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) const {
    std::vector<RaycastResult> results;
    UISystem* ui = UISystem::Get();
    if (!ui) return results;
    const std::vector<UIGraphicEntry> entries = ui->CollectGraphics();
    // Draw order reversed: what is drawn last lies on top.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const UIGraphicEntry& e = *it;
        Graphic* g = e.graphic;
        if (!g->raycastTarget() || !e.group.blocksRaycasts) continue;
        if (e.clip && !e.clip->Contains(screenPoint)) continue;
        if (!g->Raycast(screenPoint)) continue;
        RaycastResult r;
        r.gameObject = &g->gameObject();
        r.graphic = g;
        r.canvas = e.canvas;
        r.screenPosition = screenPoint;
        r.sortingOrder = e.canvas ? e.canvas->sortingOrder() : 0;
        r.depth = e.depth;
        results.push_back(r);
    }
    return results;
}

bool EventSystem::IsPointerOverUI(Vector2 screenPoint) const { return !RaycastAll(screenPoint).empty(); }

bool EventSystem::IsPointerOverUI(int pointerId) const {
    const PointerEventData* p = pointer(pointerId);
    return p && p->pointerEnter.Get() != nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    GameObject* old = _selected.Get();
    // Selecting the same object again sends no events, which also stops a handler that reselects
    // it from recursing.
    if (old == object) return;
    // Stored before the handlers run, so OnDeselect already sees the new selection and a nested
    // call can replace it.
    _selected = Ref<GameObject>(object);
    if (old) ExecuteEvent<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    // A deselect handler may have chosen another object.
    if (object && _selected.Get() == object)
        ExecuteEvent<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::Process() {
    if (!_source) {
        if (!_pointers.empty()) ReleaseAll();
        return;
    }
    _samples.clear();
    _source->PollPointers(_samples);
    std::set<int> seen;
    for (const PointerSample& s : _samples) {
        seen.insert(s.id);
        auto [it, inserted] = _pointers.try_emplace(s.id);
        if (inserted) {
            it->second.data.pointerId = s.id;
            // Starting at the sample's own position makes the first delta zero instead of a jump
            // from the default position.
            it->second.data.position = s.position;
        }
        ProcessPointer(it->second, s, true);
    }
    for (auto it = _pointers.begin(); it != _pointers.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        // Sent as not present and not pressed, so a held pointer gets its release, and hovered
        // objects their exits, before the entry is erased.
        ProcessPointer(it->second, PointerSample{it->first, it->second.data.position, false}, false);
        it = _pointers.erase(it);
    }

    // Taken even when nothing is selected, so old input does not wait for the next selection.
    const std::string text = _source->TakeTextInput();
    const std::vector<UIKey> keys = _source->TakeKeys();
    if (!text.empty())
        if (GameObject* sel = _selected.Get())
            ExecuteEvent<ITextInputHandler>(sel, [&](ITextInputHandler& h) { h.OnTextInput(text); });
    // The selection is looked up again for each key, because handling one key may move it and the
    // next should follow.
    for (UIKey key : keys)
        if (GameObject* sel = _selected.Get())
            ExecuteEvent<ITextInputHandler>(sel, [&](ITextInputHandler& h) { h.OnKey(key); });
}

void EventSystem::ReleaseAll() {
    for (auto& [id, state] : _pointers) ProcessPointer(state, PointerSample{id, state.data.position, false}, false);
    _pointers.clear();
}

// Compares the sample with state.pressed, which keeps its old value until the drag check is done.
// A press therefore cannot drag in its own frame, and movement in the release frame sends no
// OnDrag.
void EventSystem::ProcessPointer(PointerState& state, const PointerSample& sample, bool present) {
    PointerEventData& d = state.data;
    d.Reset();
    d.delta = sample.position - d.position;
    d.position = sample.position;
    // A pointer that vanished is released where it was last seen.
    const std::vector<RaycastResult> hits = RaycastAll(d.position);
    d.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    d.pointerCurrentRaycast.screenPosition = d.position;
    GameObject* current = d.pointerCurrentRaycast.gameObject;

    const bool pressed = present && sample.pressed;
    // The mouse hovers; a touch is over something only while it is down.
    const bool hovering = present && (sample.id < 0 || pressed);
    if (pressed && !state.pressed) {
        // Enter events go out before the press, so a touch, which has not hovered, enters its
        // target before OnPointerDown.
        HandleEnterExit(d, current);
        ProcessPress(d, current);
    } else if (!pressed && state.pressed) {
        ProcessRelease(d, current);
    }
    if (pressed && state.pressed) ProcessDrag(d);
    state.pressed = pressed;
    // Comes last, so a lifted touch gets its up and click events before its exit.
    HandleEnterExit(d, hovering ? current : nullptr);
}

// Sends events just for the part of the hierarchy that changed: moving between two siblings exits
// one and enters the other, while their shared parent hears nothing. If either side is null,
// everything in the hovered list is exited instead.
void EventSystem::HandleEnterExit(PointerEventData& d, GameObject* newEnter) {
    auto exit = [&d](IPointerExitHandler& h) { h.OnPointerExit(d); };
    auto enter = [&d](IPointerEnterHandler& h) { h.OnPointerEnter(d); };
    if (!newEnter || !d.pointerEnter) {
        // Iterates over a copy, so a change to d.hovered during the handlers cannot upset the
        // loop.
        const auto hovered = d.hovered;
        for (const auto& h : hovered) ExecuteEvent<IPointerExitHandler>(h.Get(), exit);
        d.hovered.clear();
        if (!newEnter) {
            d.pointerEnter.Reset();
            return;
        }
    }
    if (d.pointerEnter.Get() == newEnter) return;
    GameObject* old = d.pointerEnter.Get();
    GameObject* common = CommonRoot(old, newEnter);
    for (GameObject* t = old; t && t != common; t = ParentOf(t)) {
        ExecuteEvent<IPointerExitHandler>(t, exit);
        // Also drops references that no longer resolve.
        std::erase_if(d.hovered, [t](const Ref<GameObject>& r) { return r.Get() == t || !r; });
    }
    d.pointerEnter = Ref<GameObject>(newEnter);
    for (GameObject* t = newEnter; t && t != common; t = ParentOf(t)) {
        ExecuteEvent<IPointerEnterHandler>(t, enter);
        d.hovered.push_back(Ref<GameObject>(t));
    }
}

void EventSystem::ProcessPress(PointerEventData& d, GameObject* current) {
    d.eligibleForClick = true;
    d.delta = Vector2::zero;
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;

    // A press selects what it lands on, or clears the selection.
    SetSelectedGameObject(GetEventHandler<ISelectHandler>(current));

    GameObject* pressed =
        ExecuteHierarchy<IPointerDownHandler>(current, [&d](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // An object that handles clicks but not pointer-down still becomes the press target, which
    // ProcessRelease needs for its click.
    if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(current);

    const float now = Time::unscaledTime();
    if (pressed && pressed == d.pointerPress.Get() && now - d.clickTime < kDoubleClickSeconds)
        ++d.clickCount;
    else
        d.clickCount = 1;
    d.clickTime = now;

    d.pointerPress = Ref<GameObject>(pressed);
    d.rawPointerPress = Ref<GameObject>(current);
    d.pointerDrag = Ref<GameObject>(GetEventHandler<IDragHandler>(current));
    if (GameObject* drag = d.pointerDrag.Get())
        ExecuteEvent<IInitializePotentialDragHandler>(
            drag, [&d](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

// The order is up, click, end drag. A click needs the object under the pointer to resolve to the
// same handler as the press, so sliding off a button before letting go gives none.
void EventSystem::ProcessRelease(PointerEventData& d, GameObject* current) {
    ExecuteEvent<IPointerUpHandler>(d.pointerPress.Get(), [&d](IPointerUpHandler& h) { h.OnPointerUp(d); });
    GameObject* clickTarget = GetEventHandler<IPointerClickHandler>(current);
    GameObject* press = d.pointerPress.Get();
    if (press && press == clickTarget && d.eligibleForClick)
        ExecuteEvent<IPointerClickHandler>(press, [&d](IPointerClickHandler& h) { h.OnPointerClick(d); });
    if (GameObject* drag = d.pointerDrag.Get(); drag && d.dragging)
        ExecuteEvent<IEndDragHandler>(drag, [&d](IEndDragHandler& h) { h.OnEndDrag(d); });
    // Cleared after the handlers, so OnEndDrag still sees dragging set and the recorded targets.
    d.eligibleForClick = false;
    d.dragging = false;
    d.pointerPress.Reset();
    d.rawPointerPress.Reset();
    d.pointerDrag.Reset();
}

void EventSystem::ProcessDrag(PointerEventData& d) {
    GameObject* drag = d.pointerDrag.Get();
    if (!drag || !d.IsPointerMoving()) return;
    if (!d.dragging) {
        const float threshold = static_cast<float>(_dragThreshold);
        // Measured from the press position, not the last frame, so slow movement adds up. With a
        // threshold of 10, an offset of (6, 8) gives 100, which is not below 100, and the drag
        // begins.
        if (d.useDragThreshold && (d.pressPosition - d.position).sqrMagnitude() < threshold * threshold) return;
        ExecuteEvent<IBeginDragHandler>(drag, [&d](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        d.dragging = true;
    }
    // A drag taken by another object than the press ends the press without a click.
    if (GameObject* press = d.pointerPress.Get(); press && press != drag) {
        ExecuteEvent<IPointerUpHandler>(press, [&d](IPointerUpHandler& h) { h.OnPointerUp(d); });
        d.eligibleForClick = false;
        // Forgetting the press here keeps ProcessRelease from sending a second OnPointerUp.
        d.pointerPress.Reset();
        d.rawPointerPress.Reset();
    }
    // Read again, since the handlers above may have changed or removed the drag target.
    if (GameObject* target = d.pointerDrag.Get())
        ExecuteEvent<IDragHandler>(target, [&d](IDragHandler& h) { h.OnDrag(d); });
}

}  // namespace engine::ui
