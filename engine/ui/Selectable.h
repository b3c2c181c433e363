#pragma once
// Interactive widgets: the selectable base (interactable flag, colour tint of its target
// graphic by state), Button, Toggle, Slider, Scrollbar and InputField.
//
// A selectable is interactable when its own flag is set and every canvas group above it allows
// interaction; a non-interactable one ignores the pointer but still blocks it.
#include <string>

#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace engine::ui {

struct ColorBlock {
    Color normalColor = Color::white;
    Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1.0f};
    Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1.0f};
    Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1.0f};
    Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.5f};
    float colorMultiplier = 1.0f;
};

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable() const { return _interactable; }
    void SetInteractable(bool v) { _interactable = v; }
    bool IsInteractable() const;
    bool IsActive() const { return isActiveAndEnabled(); }

    // Defaults to the graphic on the same object.
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* g) {
        _target = Ref<Graphic>(g);
        _targetSet = true;
    }
    Transition transition() const { return _transition; }
    void SetTransition(Transition t) { _transition = t; }
    const ColorBlock& colors() const { return _colors; }
    void SetColors(const ColorBlock& c) { _colors = c; }

    SelectionState currentSelectionState() const;
    bool isPointerInside() const { return _pointerInside; }
    bool isPointerDown() const { return _pointerDown; }

    RectTransform& rectTransform() const { return RequireRectTransform(gameObject()); }

    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnSelect() override { _selected = true; }
    void OnDeselect() override { _selected = false; }

    void LateUpdate() override { ApplyTransition(); }
    void OnDisable() override;

protected:
    Selectable() = default;
    void ApplyTransition();

private:
    bool _interactable = true;
    Transition _transition = Transition::ColorTint;
    ColorBlock _colors;
    mutable Ref<Graphic> _target;
    mutable bool _targetSet = false;
    bool _pointerInside = false;
    bool _pointerDown = false;
    bool _selected = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    EventList<> onClick;
    void OnPointerClick(PointerEventData& data) override;
    // Clicks it as the pointer would (when active and interactable).
    void Press();
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool isOn() const { return _isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    // The check mark: shown while on.
    Graphic* graphic() const { return _graphic.Get(); }
    void SetGraphic(Graphic* g);
    EventList<bool> onValueChanged;

    void OnPointerClick(PointerEventData& data) override;

private:
    void UpdateMark();
    bool _isOn = true;
    Ref<Graphic> _graphic;
};

class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue() const { return _min; }
    void SetMinValue(float v);
    float maxValue() const { return _max; }
    void SetMaxValue(float v);
    bool wholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool v);
    float value() const { return _value; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float v);
    Direction direction() const { return _direction; }
    void SetDirection(Direction d);
    // The fill stretches from the start to the value; the handle sits at the value.
    RectTransform* fillRect() const { return _fill.Get(); }
    void SetFillRect(RectTransform* r);
    RectTransform* handleRect() const { return _handle.Get(); }
    void SetHandleRect(RectTransform* r);
    EventList<float> onValueChanged;

    void OnPointerDown(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override { data.useDragThreshold = false; }
    void OnDrag(PointerEventData& data) override;

private:
    void Set(float v, bool notify);
    float ClampValue(float v) const;
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& data);
    int axis() const { return (_direction == Direction::LeftToRight || _direction == Direction::RightToLeft) ? 0 : 1; }
    bool reverse() const { return _direction == Direction::RightToLeft || _direction == Direction::TopToBottom; }

    float _min = 0.0f;
    float _max = 1.0f;
    bool _wholeNumbers = false;
    float _value = 0.0f;
    Direction _direction = Direction::LeftToRight;
    Ref<RectTransform> _fill;
    Ref<RectTransform> _handle;
};

class Scrollbar : public Selectable,
                  public IInitializePotentialDragHandler,
                  public IBeginDragHandler,
                  public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    // Position of the handle, 0..1.
    float value() const;
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // Handle length as a fraction of the track, 0..1.
    float size() const { return _size; }
    void SetSize(float s);
    // 0 or 1: continuous; otherwise the value snaps to that many steps.
    int numberOfSteps() const { return _steps; }
    void SetNumberOfSteps(int n);
    Direction direction() const { return _direction; }
    void SetDirection(Direction d);
    RectTransform* handleRect() const { return _handle.Get(); }
    void SetHandleRect(RectTransform* r);
    EventList<float> onValueChanged;

    void OnPointerDown(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override { data.useDragThreshold = false; }
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    RectTransform* track() const;
    int axis() const { return (_direction == Direction::LeftToRight || _direction == Direction::RightToLeft) ? 0 : 1; }
    bool reverse() const { return _direction == Direction::RightToLeft || _direction == Direction::TopToBottom; }

    float _value = 0.0f;
    float _size = 0.2f;
    int _steps = 0;
    Direction _direction = Direction::LeftToRight;
    Ref<RectTransform> _handle;
    Vector2 _offset;  // the press point inside the handle
};

// A one-line text entry. Typed text and keys reach it while it is the selected object.
class InputField : public Selectable, public IPointerClickHandler, public ITextInputHandler {
public:
    enum class ContentType { Standard, Password };

    const std::string& text() const { return _text; }
    // Cut to the character limit; raises onValueChanged when it changes.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    // Characters (not bytes); 0 means no limit.
    int characterLimit() const { return _limit; }
    void SetCharacterLimit(int n);
    ContentType contentType() const { return _contentType; }
    void SetContentType(ContentType t) {
        _contentType = t;
        Refresh();
    }
    // Shows the text (never parsed as markup); the placeholder shows while it is empty.
    TextBase* textComponent() const { return _textComponent.Get(); }
    void SetTextComponent(TextBase* t);
    Graphic* placeholder() const { return _placeholder.Get(); }
    void SetPlaceholder(Graphic* g) {
        _placeholder = Ref<Graphic>(g);
        Refresh();
    }

    bool isFocused() const { return _focused; }
    void ActivateInputField();
    void DeactivateInputField();

    EventList<const std::string&> onValueChanged;
    // Return: submit, then end of editing. Losing focus: end of editing.
    EventList<const std::string&> onSubmit;
    EventList<const std::string&> onEndEdit;

    void OnPointerClick(PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnTextInput(const std::string& utf8) override;
    void OnKey(UIKey key) override;

private:
    void Set(std::string text, bool notify);
    void Refresh();
    std::string _text;
    int _limit = 0;
    ContentType _contentType = ContentType::Standard;
    Ref<TextBase> _textComponent;
    Ref<Graphic> _placeholder;
    bool _focused = false;
};

// Counts UTF-8 code points; invalid bytes count as one each.
std::size_t Utf8Length(std::string_view s);
// The first n code points.
std::string Utf8Prefix(std::string_view s, std::size_t n);

}  // namespace engine::ui
