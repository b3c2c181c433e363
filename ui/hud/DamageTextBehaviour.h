#pragma once
// One floating damage or healing number above a hit unit: it pops in, rises, drifts
// diagonally and fades. The health component makes it from its template and sets the three
// properties; removing the object is the template's business.
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "units/hooks/CombatHooks.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class DamageTextBehaviour : public engine::Component, public IDamageText {
public:
    const engine::Color& TextColor() const { return _textColor; }
    void SetTextColor(const engine::Color& color) override { _textColor = color; }
    const std::string& DamageText() const { return _damageText; }
    void SetDamageText(const std::string& text) override { _damageText = text; }
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) override { _fontSize = size; }

    // Progress per second.
    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }
    float RandomX() const { return _randomX; }
    float RandomZ() const { return _randomZ; }
    // The size the number is drawn at for a font size (to the nearest whole size, ties to even).
    static int DrawnFontSize(float fontSize);

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::ui::Image> _img;
    float _speed = 1.0f;
    engine::Vector3 _startPos;
    float _timeSin = 0.0f;
    float _timeMod = 0.0f;
    float _timeTowards = 0.0f;
    float _randomX = 0.0f;
    float _randomZ = 0.0f;
    engine::Ref<engine::ui::Text> _txtPro;
    bool _started = false;

    engine::Color _textColor = engine::Color::white;
    std::string _damageText = "0";
    float _fontSize = 42.0f;
};
