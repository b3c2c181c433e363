/*
 * Ties a settings button to the stored player settings. Read and Write map a SettingsType to its
 * getter and setter; a click reads the stored value, writes the opposite and redraws the picture.
 * The component keeps no on/off state of its own, so the picture follows what the store returns.
 */
#include "ui/menu/Setting.h"

#include <optional>

#include "engine/core/GameObject.h"
#include "foundation/StaticVariableHolder.h"

namespace MainMenu {

namespace {

// The stored value of the type, or nothing for a type outside the four.
std::optional<bool> Read(SettingsType type) {
    switch (type) {
        case SettingsType::Sound: return StaticVariableHolder::SoundSetting();
        case SettingsType::Music: return StaticVariableHolder::MusicSettings();
        case SettingsType::Shadows: return StaticVariableHolder::ShadowSettings();
        case SettingsType::Effects: return StaticVariableHolder::EffectsSettings();
    }
    return std::nullopt;
}

void Write(SettingsType type, bool on) {
    switch (type) {
        case SettingsType::Sound: StaticVariableHolder::SetSoundSetting(on); break;
        case SettingsType::Music: StaticVariableHolder::SetMusicSettings(on); break;
        case SettingsType::Shadows: StaticVariableHolder::SetShadowSettings(on); break;
        case SettingsType::Effects: StaticVariableHolder::SetEffectsSettings(on); break;
    }
}

}  // namespace

void Setting::Start() {
    imageComponent = GetComponent<engine::ui::Image>();
    ShowPicture();
}

void Setting::ToggleSettings() {
    const std::optional<bool> on = Read(Type);
    // A Type outside the enum has no stored value to invert, so nothing is written.
    if (!on) return;
    Write(Type, !*on);
    ShowPicture();
}

void Setting::ShowPicture() {
    const std::optional<bool> on = Read(Type);
    // Without an Image the setting still flips; only the picture is skipped.
    if (!on || !imageComponent) return;
    imageComponent->SetSprite(*on ? NormalSprite : DisabledSprite);
}

}  // namespace MainMenu
