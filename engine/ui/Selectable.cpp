/*
 * Runs the on-screen controls: pointer, drag, select, text and key events change a control's
 * state, which then shows as graphic tints, rect anchors or text. Most setters funnel into a
 * private Set that limits the value, stores it, refreshes the visuals and only then raises
 * onValueChanged, so listeners read a control that is already up to date. The shared base tracks
 * pointer and selection flags and turns them into one state and tint. Handlers that change a value
 * first require the left button or focus, and an interactable control. The UTF-8 helpers let text
 * limits and deletion work on code points instead of bytes.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0.
std::size_t ValidSequence(std::string_view s, std::size_t i, std::uint32_t& cp) {
    // Needs i < s.size(). The lead byte gives the length and the first payload bits; 0xC0, 0xC1
    // and 0xF5 upwards can never start a valid sequence, and a stray continuation byte is refused
    // here too.
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    if (c < 0x80)
        len = 1, cp = c;
    else if (c >= 0xC2 && c < 0xE0)
        len = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c < 0xF0)
        len = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c < 0xF5)
        len = 4, cp = c & 0x07;
    else
        return 0;
    // Must come before the loop, which reads len - 1 further bytes. A sequence cut off by the end
    // of the string counts as invalid.
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts with 3, then (3 << 6) | 0x29 gives
        // 0xE9.
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Refuses code points written longer than necessary (E0 80 80 decodes to 0), values above the
    // Unicode range and UTF-16 surrogates. cp has already been written by then, so callers may use
    // it only when the result is not 0.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

std::size_t SequenceLength(std::string_view s, std::size_t i) {
    std::uint32_t cp = 0;
    const std::size_t n = ValidSequence(s, i, cp);
    // An invalid byte is stepped over as one unit, so the loops below always advance and
    // terminate.
    return n == 0 ? 1 : n;
}

}  // namespace

std::size_t Utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += SequenceLength(s, i)) ++n;
    return n;
}

std::string Utf8Prefix(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    // Moves by whole sequences, so the cut never splits a character. An n beyond the end returns
    // the whole string.
    for (std::size_t k = 0; k < n && i < s.size(); ++k) i += SequenceLength(s, i);
    return std::string(s.substr(0, i));
}

// ---------------------------------------------------------------- selectable

bool Selectable::IsInteractable() const { return _interactable && GroupStateOf(gameObject()).interactable; }

Graphic* Selectable::targetGraphic() const {
    // The flag separates "never set" from "set to null": after an explicit null there is no
    // fallback to the object's own graphic, and nothing is tinted.
    if (_targetSet) return _target.Get();
    return gameObject().GetComponent<Graphic>();
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    // The order is the priority. Disabled beats everything, and Pressed is tested without
    // _pointerInside, so a held control stays pressed when the pointer slides off it.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (_pointerDown) return SelectionState::Pressed;
    if (_selected) return SelectionState::Selected;
    if (_pointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::ApplyTransition() {
    if (_transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic();
    if (!g) return;
    Color c = _colors.normalColor;
    switch (currentSelectionState()) {
        case SelectionState::Normal: c = _colors.normalColor; break;
        case SelectionState::Highlighted: c = _colors.highlightedColor; break;
        case SelectionState::Pressed: c = _colors.pressedColor; break;
        case SelectionState::Selected: c = _colors.selectedColor; break;
        case SelectionState::Disabled: c = _colors.disabledColor; break;
    }
    // Replaces the whole tint, alpha included. This also runs from LateUpdate, which is how
    // changes to the colours, the interactable flag or a canvas group reach the graphic without
    // their own refresh.
    g->SetTint(c * _colors.colorMultiplier);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    _pointerInside = true;
    ApplyTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
    _pointerInside = false;
    ApplyTransition();
}

void Selectable::OnPointerDown(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left) return;
    if (IsInteractable()) _pointerDown = true;
    ApplyTransition();
}

void Selectable::OnPointerUp(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left) return;
    // Cleared without asking IsInteractable, so a control that was disabled while held does not
    // remain pressed.
    _pointerDown = false;
    ApplyTransition();
}

void Selectable::OnDisable() {
    // Forgets the pointer and selection flags, so the control does not come back highlighted or
    // pressed from before it was disabled.
    _pointerInside = false;
    _pointerDown = false;
    _selected = false;
    ApplyTransition();
}

// ---------------------------------------------------------------- button

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left) return;
    Press();
}

void Button::Press() {
    if (!IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

// ---------------------------------------------------------------- toggle

void Toggle::SetIsOn(bool on) {
    // Setting the same value is silent, which also ends the recursion when a listener writes the
    // value back.
    if (_isOn == on) return;
    _isOn = on;
    UpdateMark();
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    _isOn = on;
    UpdateMark();
}

void Toggle::SetGraphic(Graphic* g) {
    _graphic = Ref<Graphic>(g);
    UpdateMark();
}

void Toggle::UpdateMark() {
    if (Graphic* g = _graphic.Get()) {
        // Only alpha changes, so the mark keeps its tint colour. The mark hides by becoming
        // transparent; its object stays enabled.
        Color t = g->tint();
        t.a = _isOn ? 1.0f : 0.0f;
        g->SetTint(t);
    }
}

void Toggle::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left) return;
    if (!IsActive() || !IsInteractable()) return;
    SetIsOn(!_isOn);
}

// ---------------------------------------------------------------- slider

float Slider::ClampValue(float v) const {
    v = Mathf::Clamp(v, _min, _max);
    if (_wholeNumbers) v = Mathf::Round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    v = ClampValue(v);
    // The visuals are refreshed even when the value is unchanged, because the range may have
    // moved: 5 in 0..10 sits at 0.5, but at 0.25 once the maximum is 20.
    if (_value == v) {
        UpdateVisuals();
        return;
    }
    _value = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(v);
}

void Slider::SetMinValue(float v) {
    _min = v;
    // Passes the current value through the new limit: raising the minimum to 5 with the value at 3
    // moves it to 5 and notifies.
    Set(_value, true);
}

void Slider::SetMaxValue(float v) {
    _max = v;
    Set(_value, true);
}

void Slider::SetWholeNumbers(bool v) {
    _wholeNumbers = v;
    Set(_value, true);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
    // An empty range has no meaningful position, so it reads as the start.
    if (Mathf::Approximately(_min, _max)) return 0.0f;
    return Mathf::InverseLerp(_min, _max, _value);
}

void Slider::SetNormalizedValue(float v) { SetValue(Mathf::Lerp(_min, _max, v)); }

void Slider::SetDirection(Direction d) {
    _direction = d;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* r) {
    _fill = Ref<RectTransform>(r);
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* r) {
    _handle = Ref<RectTransform>(r);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const int a = axis();
    if (RectTransform* fill = _fill.Get()) {
        Vector2 min = Vector2::zero, max = Vector2::one;
        // At n = 0.25 the fill spans anchors 0 to 0.25, or 0.75 to 1 when reversed. The other axis
        // keeps its full stretch.
        if (reverse())
            min[a] = 1.0f - n;
        else
            max[a] = n;
        fill->SetAnchors(min, max);
    }
    if (RectTransform* handle = _handle.Get()) {
        Vector2 min = Vector2::zero, max = Vector2::one;
        // Both anchors meet at one point on the axis, so the handle's length there comes from its
        // own size delta, not from the parent.
        min[a] = max[a] = reverse() ? 1.0f - n : n;
        handle->SetAnchors(min, max);
    }
}

void Slider::UpdateDrag(const PointerEventData& data) {
    RectTransform* area = nullptr;
    // Measures in the rect the anchors refer to: the handle's parent, else the fill's parent, else
    // the slider itself.
    if (RectTransform* h = _handle.Get()) area = h->parentRect();
    if (!area)
        if (RectTransform* f = _fill.Get()) area = f->parentRect();
    if (!area) area = &rectTransform();
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, data.position, local)) return;
    const Rect r = area->rect();
    const int a = axis();
    if (r.size()[a] <= 0.0f) return;
    // On an area from -100 to 100, a local 50 gives 150 / 200 = 0.75, or 0.25 when reversed. The
    // size check above prevents a division by zero.
    const float t = Mathf::Clamp01((local[a] - r.min()[a]) / r.size()[a]);
    SetNormalizedValue(reverse() ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (data.button != PointerEventData::InputButton::Left || !IsActive() || !IsInteractable()) return;
    UpdateDrag(data);
}

void Slider::OnDrag(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left || !IsActive() || !IsInteractable()) return;
    UpdateDrag(data);
}

// ---------------------------------------------------------------- scrollbar

float Scrollbar::value() const {
    // _value stays unrounded and snapping happens on reading: with 5 steps, 0.6 * 4 = 2.4 rounds
    // to 2 and reads as 0.5.
    if (_steps > 1) return Mathf::Round(_value * (_steps - 1)) / (_steps - 1);
    return _value;
}

void Scrollbar::Set(float v, bool notify) {
    const float old = value();
    _value = Mathf::Clamp01(v);
    UpdateVisuals();
    // Compares snapped values, so movement within one step stores the new position without
    // notifying.
    if (notify && value() != old) onValueChanged.Invoke(value());
}

void Scrollbar::SetValue(float v) { Set(v, true); }
void Scrollbar::SetValueWithoutNotify(float v) { Set(v, false); }

void Scrollbar::SetSize(float s) {
    _size = Mathf::Clamp01(s);
    UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int n) {
    _steps = n < 0 ? 0 : n;
    Set(_value, true);
}

void Scrollbar::SetDirection(Direction d) {
    _direction = d;
    UpdateVisuals();
}

void Scrollbar::SetHandleRect(RectTransform* r) {
    _handle = Ref<RectTransform>(r);
    UpdateVisuals();
}

RectTransform* Scrollbar::track() const {
    if (RectTransform* h = _handle.Get())
        if (RectTransform* p = h->parentRect()) return p;
    return &rectTransform();
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = _handle.Get();
    if (!handle) return;
    const int a = axis();
    // The handle can travel only the track length it does not fill. With size 0.2 and value 0.25
    // the movement is 0.05 short of the value, 0.2, giving anchors 0.2 to 0.4, or 0.6 to 0.8 when
    // reversed.
    const float movement = Mathf::Clamp01(value()) * (1.0f - _size);
    Vector2 min = Vector2::zero, max = Vector2::one;
    if (reverse()) {
        min[a] = 1.0f - movement - _size;
        max[a] = 1.0f - movement;
    } else {
        min[a] = movement;
        max[a] = movement + _size;
    }
    handle->SetAnchors(min, max);
}

void Scrollbar::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (data.button != PointerEventData::InputButton::Left || !IsActive() || !IsInteractable()) return;
    RectTransform* handle = _handle.Get();
    if (!handle || RectTransformUtility::RectangleContainsScreenPoint(*handle, data.position)) return;
    // A press on the track beside the handle moves one handle length towards the pointer.
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, data.position, local)) return;
    const float coordinate = local[axis()];
    // In reversed directions the value falls as the coordinate grows, hence the second sign. Set
    // clamps the result, so a press near an end stops there.
    const float sign = (coordinate < handle->rect().min()[axis()] ? -1.0f : 1.0f) * (reverse() ? -1.0f : 1.0f);
    SetValue(_value + sign * _size);
}

void Scrollbar::OnBeginDrag(PointerEventData& data) {
    _offset = Vector2::zero;
    RectTransform* handle = _handle.Get();
    if (!handle) return;
    Vector2 local;
    // Uses the press position, since the pointer may have moved before the drag began. Keeping its
    // distance from the handle's centre stops the handle from jumping to centre itself under the
    // pointer.
    if (RectTransformUtility::RectangleContainsScreenPoint(*handle, data.pressPosition) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, data.pressPosition, local))
        _offset = local - handle->rect().center();
}

void Scrollbar::OnDrag(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left || !IsActive() || !IsInteractable()) return;
    RectTransform* handle = _handle.Get();
    if (!handle) return;
    RectTransform* container = track();
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*container, data.position, local)) return;
    const Rect cr = container->rect();
    const Vector2 centreFromCorner = local - _offset - cr.min();
    // Goes from the handle's centre to the corner of its anchored span, leaving out sizeDelta. On
    // a 200-unit track with size 0.2, a 40-unit handle and no sizeDelta, a centre at 100 gives
    // corner 80, and 80 / 160 = 0.5.
    const Vector2 handleCorner = centreFromCorner - (handle->rect().size() - handle->sizeDelta()) * 0.5f;
    const int a = axis();
    const float remaining = cr.size()[a] * (1.0f - _size);
    // A handle that fills the track has nowhere to go; this also guards the division.
    if (remaining <= 0.0f) return;
    const float t = Mathf::Clamp01(handleCorner[a] / remaining);
    SetValue(reverse() ? 1.0f - t : t);
}

// ---------------------------------------------------------------- input field

void InputField::SetCharacterLimit(int n) {
    _limit = n < 0 ? 0 : n;
    // Applies the new limit to the text already held, notifying if that shortens it.
    Set(_text, true);
}

void InputField::SetText(std::string text) { Set(std::move(text), true); }
void InputField::SetTextWithoutNotify(std::string text) { Set(std::move(text), false); }

void InputField::Set(std::string text, bool notify) {
    if (_limit > 0 && Utf8Length(text) > static_cast<std::size_t>(_limit)) text = Utf8Prefix(text, _limit);
    if (text == _text) {
        Refresh();
        return;
    }
    _text = std::move(text);
    Refresh();
    if (notify) onValueChanged.Invoke(_text);
}

void InputField::SetTextComponent(TextBase* t) {
    _textComponent = Ref<TextBase>(t);
    // What the player typed is shown as typed.
    if (t) t->SetSupportRichText(false);
    Refresh();
}

void InputField::Refresh() {
    if (TextBase* t = _textComponent.Get())
        t->SetText(_contentType == ContentType::Password ? std::string(Utf8Length(_text), '*') : _text);
    if (Graphic* p = _placeholder.Get()) p->SetEnabled(_text.empty());
}

void InputField::ActivateInputField() {
    if (!IsActive() || !IsInteractable()) return;
    if (EventSystem* es = EventSystem::current()) {
        es->SetSelectedGameObject(&gameObject());
        // Covers the case where selecting did not already set the focus through OnSelect.
        if (!_focused) _focused = true;
    } else {
        _focused = true;
    }
}

void InputField::DeactivateInputField() {
    if (!_focused) return;
    // Cleared before deselecting, so if that leads back into OnDeselect it returns early and
    // onEndEdit is raised once.
    _focused = false;
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == &gameObject())
        es->SetSelectedGameObject(nullptr);
    onEndEdit.Invoke(_text);
}

void InputField::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left) return;
    ActivateInputField();
}

void InputField::OnSelect() {
    Selectable::OnSelect();
    if (IsActive() && IsInteractable()) _focused = true;
}

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    if (!_focused) return;
    _focused = false;
    onEndEdit.Invoke(_text);
}

void InputField::OnTextInput(const std::string& utf8) {
    if (!_focused || !IsInteractable()) return;
    std::string next = _text;
    std::size_t length = Utf8Length(next);
    for (std::size_t i = 0; i < utf8.size();) {
        std::uint32_t cp = 0;
        const std::size_t n = ValidSequence(utf8, i, cp);
        if (n == 0) {
            ++i;  // malformed bytes are dropped
            continue;
        }
        const bool control = cp < 0x20 || cp == 0x7F;
        // Each code point is checked against the limit, so a long paste fills the remaining room
        // and the rest is dropped. Control characters such as tab and newline never enter the
        // text.
        if (!control && (_limit == 0 || length < static_cast<std::size_t>(_limit))) {
            next.append(utf8, i, n);
            ++length;
        }
        i += n;
    }
    // One Set for the whole batch, so onValueChanged is raised at most once per input.
    Set(std::move(next), true);
}

void InputField::OnKey(UIKey key) {
    if (!_focused) return;
    switch (key) {
        case UIKey::Backspace:
            // Removes one code point, not one byte; a letter followed by a combining accent loses
            // only the accent.
            if (!_text.empty()) Set(Utf8Prefix(_text, Utf8Length(_text) - 1), true);
            break;
        case UIKey::Return: {
            // A copy, so the submitted string stays fixed even if a listener changes the text, for
            // example by clearing the field. onEndEdit then receives the text as it stands
            // afterwards.
            const std::string submitted = _text;
            onSubmit.Invoke(submitted);
            DeactivateInputField();
            break;
        }
        case UIKey::Escape: DeactivateInputField(); break;
        default: break;  // the caret stays at the end
    }
}

}  // namespace engine::ui
