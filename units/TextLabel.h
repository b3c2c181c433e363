#pragma once
// A text in the world or on the HUD as the units drive it: its string, its colour and its
// enabled flag. The interface layer draws it; the units only keep its state.
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

class TextLabel : public engine::Component {
public:
    const std::string& text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    const engine::Color& color() const { return _color; }
    void SetColor(const engine::Color& color) { _color = color; }

private:
    std::string _text;
    engine::Color _color = engine::Color::white;
};
