#pragma once
// The match's heads-up display: the health and armour bars of the local player's body with a
// white damage flash, the active weapon's icon and ammunition, the participants alive, the
// player's kills with a kill popup, and the participants-left banners. It polls the active
// unit every frame; it owns the kill feed and the two banners.
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Texture.h"
#include "foundation/Singleton.h"
#include "units/kinds/UnitTypes.h"

namespace engine::ui {
class Canvas;
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui
class KillStreaks;
class PopupHowMuchLeft;
class PopupKill;
class UnitBase;
class HealthUnitController;
namespace Modules::Core {
class ModuleController;
class Module;
}  // namespace Modules::Core

class UIController : public Utilities::Patterns::Singleton<UIController> {
public:
    struct ActiveModuleIcon {
        std::shared_ptr<engine::Sprite> Icon;
        ObjectType Type = ObjectType::Null;
    };

    // One bar: the fill is narrowed from the right, the flash overlay follows it.
    struct HealthBarUIOverlay {
        engine::Ref<engine::ui::Image> Fill;
        engine::Ref<engine::ui::Image> FillBright;
        engine::Ref<engine::ui::RectTransform> FillTransform;
        engine::Ref<engine::ui::RectTransform> FillBrightTransform;
        // The fill's size and anchored position at start: the full bar.
        engine::Vector2 StartSize;
        engine::Vector2 StartPos;

        void Start();
        void UpdateBar(float CurrentHealth, float MaxHealth);
        // The per-frame fade of the flash.
        void UpdateHealthBarForDamage();
        void UpdateFillTransform(float CurrentHealth, float MaxHealth);
        void HealthBarBrightDamage();
        void UpdateHealthBarBrightTransform();
    };

    std::vector<ActiveModuleIcon> ActiveModuleIcons;
    engine::Ref<engine::ui::Text> AmmoCount;
    engine::Ref<engine::ui::Image> ActiveModule;
    engine::Ref<engine::ui::Text> CountOfPlayers;
    engine::Ref<engine::ui::Text> CountOfDestroyedEnemies;
    HealthBarUIOverlay HealthBar;
    HealthBarUIOverlay ArmorBar;
    engine::Ref<::KillStreaks> KillStreaks;
    engine::Ref<::PopupHowMuchLeft> PopupHowMuchLeft;
    engine::Ref<::PopupKill> PopupKill;

    // Scene data: the HUD canvas object.
    void SetMainCanvas(engine::GameObject* canvas) { _uICanvas = canvas; }
    engine::GameObject* MainCanvas() const { return _uICanvas.Get(); }
    engine::ui::Canvas* CanvasTemp() const { return _canvasTemp.Get(); }
    // Screen pixels per canvas unit.
    float ScaleFactor() const { return _scaleFactor; }

    void ChangeActiveModuleIcon(ObjectType type);
    // Listeners of the first body's hit events; they redraw from the active unit.
    void OnArmorDamage(const engine::Vector3& pos);
    void OnHealthDamage(const engine::Vector3& pos);

    // The ammunition shown: rounds in hand and the spare magazines in whole rounds.
    static int AmmoShown(int actionAmount, float additiveAmmoCount, int bigAmmo);
    // The banner text of a participant count; empty for counts without one.
    static const char* HowMuchLeftText(int count);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Task StartUp();
    UnitBase* Active() const;
    HealthUnitController* ActiveHealth() const;
    Modules::Core::ModuleController* ActiveSlot() const;
    void UpdateModuleAndAmmo();
    void UpdatePlayersCount();
    void UpdateKills();
    void CheckHowMuchLeft();
    void PollBars();

    engine::Ref<engine::GameObject> _uICanvas;
    engine::Ref<engine::ui::Canvas> _canvasTemp;
    float _scaleFactor = 1.0f;
    ObjectType _activeModuleType = ObjectType::Null;
    float _curArmor = 0.0f;
    float _curHealth = 0.0f;
    int _howMuchLeft = 30;
};
