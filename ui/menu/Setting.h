#pragma once
// One toggle button of the settings screen: flips its player setting in the settings store
// and shows the picture for on or off.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

namespace MainMenu {

enum class SettingsType : int { Sound = 0, Music = 1, Shadows = 2, Effects = 3 };

class Setting : public engine::Component {
public:
    std::shared_ptr<engine::Sprite> NormalSprite;    // on
    std::shared_ptr<engine::Sprite> DisabledSprite;  // off
    SettingsType Type = SettingsType::Sound;

    // Bound to the button's click.
    void ToggleSettings();

protected:
    void Start() override;

private:
    void ShowPicture();
    engine::Ref<engine::ui::Image> imageComponent;
};

}  // namespace MainMenu
