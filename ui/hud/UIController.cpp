/*
 * Keeps the match HUD in step with the local player's unit. A start-up coroutine waits for that
 * unit, subscribes to its health events and measures the bars. From then on, events and a
 * per-frame poll both redraw them, and each redraw flashes an overlay that Update fades out again.
 * Ammo, player count, kills and the participants-left banner are polled, with the last shown value
 * remembered where a change must trigger something. The HUD also publishes its canvas and scale
 * through a presentation hook.
 */
#include "ui/hud/UIController.h"

#include <cmath>
#include <string>

#include "bots/BotPlayer.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/GameControllers.h"
#include "presentation/PresentationHooks.h"
#include "ui/hud/HudUnit.h"
#include "ui/hud/KillStreaks.h"
#include "ui/hud/TimedPopups.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/Module.h"
#include "units/combat/ModuleController.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

using engine::Color;
using engine::Vector2;

namespace {
// Both colours are white and differ only in alpha, so blending between them changes nothing but
// the overlay's opacity.
const Color kFlash(1.0f, 1.0f, 1.0f, 1.0f);
const Color kFlashGone(1.0f, 1.0f, 1.0f, 0.0f);
}  // namespace

// ---------------------------------------------------------------- bars

void UIController::HealthBarUIOverlay::Start() {
    if (auto* fill = Fill.Get()) {
        FillTransform = &fill->rectTransform();
        StartSize = FillTransform->sizeDelta();
        StartPos = FillTransform->anchoredPosition();
    }
    if (auto* bright = FillBright.Get()) {
        FillBrightTransform = &bright->rectTransform();
        if (auto* fill = FillTransform.Get()) {
            FillBrightTransform->SetSizeDelta(fill->sizeDelta());
            FillBrightTransform->SetAnchoredPosition(fill->anchoredPosition());
        }
    }
}

void UIController::HealthBarUIOverlay::UpdateBar(float CurrentHealth, float MaxHealth) {
    // The fill is resized first because the last call copies its new geometry to the overlay.
    UpdateFillTransform(CurrentHealth, MaxHealth);
    HealthBarBrightDamage();
    UpdateHealthBarBrightTransform();
}

void UIController::HealthBarUIOverlay::UpdateFillTransform(float CurrentHealth, float MaxHealth) {
    auto* fill = FillTransform.Get();
    // A bar without a range draws empty rather than dividing by zero.
    if (!fill) return;
    const float width = MaxHealth > 0.0f ? StartSize.x / MaxHealth * CurrentHealth : 0.0f;
    fill->SetSizeDelta(Vector2(width, StartSize.y));
    // Shifts the centre so the left edge stays put. With a full width of 200 and half health, the
    // width is 100 and x is 50 - 100 = -50, which keeps the left edge at -100.
    fill->SetAnchoredPosition(Vector2(width * 0.5f - StartSize.x * 0.5f, StartPos.y));
}

void UIController::HealthBarUIOverlay::HealthBarBrightDamage() {
    // A 0.005 s frame moves the colour half way to full white, so one call is enough for a visible
    // flash.
    if (auto* bright = FillBright.Get())
        bright->SetColor(Color::Lerp(bright->color(), kFlash, engine::Time::deltaTime() * 100.0f));
}

void UIController::HealthBarUIOverlay::UpdateHealthBarBrightTransform() {
    auto* fill = FillTransform.Get();
    auto* bright = FillBrightTransform.Get();
    if (!fill || !bright) return;
    bright->SetSizeDelta(fill->sizeDelta());
    bright->SetAnchoredPosition(fill->anchoredPosition());
}

void UIController::HealthBarUIOverlay::UpdateHealthBarForDamage() {
    // Called every frame, and much slower than the flash: a 0.01 s frame removes 5% of what is
    // left.
    if (auto* bright = FillBright.Get())
        bright->SetColor(Color::Lerp(bright->color(), kFlashGone, engine::Time::deltaTime() * 5.0f));
}

// ---------------------------------------------------------------- text helpers

int UIController::AmmoShown(int actionAmount, float additiveAmmoCount, int bigAmmo) {
    // The spare stock shrinks by 1 / bigAmmo a shot; float steps leave it a hair under a whole
    // round, which a plain floor would show as one round too few.
    const float rounds = additiveAmmoCount * static_cast<float>(bigAmmo);
    // With bigAmmo 30 and a stock of 0.9 that comes out as 26.99999 rounds, the small addition
    // lets the floor give 27. An actionAmount of 5 then shows 32.
    return actionAmount + static_cast<int>(std::floor(rounds + 1e-3f));
}

// Only these exact counts have a banner. Callers test the first character of the result and skip
// the rest.
const char* UIController::HowMuchLeftText(int count) {
    switch (count) {
        case 20: return "20 LEFT";
        case 10: return "10 LEFT";
        case 5: return "5 LEFT";
        case 2: return "1 VS 1";
        default: return "";
    }
}

// ---------------------------------------------------------------- life

void UIController::Awake() {
    Utilities::Patterns::Singleton<UIController>::Awake();
    // The touch service reads the HUD's canvas while this HUD lives.
    PresentationHooks::Current().Hud = [self = engine::Ref<UIController>(this)]() -> std::optional<HudCanvas> {
        // The lambda holds a Ref instead of a bare pointer, so a call made after the HUD is gone
        // reports no canvas.
        UIController* hud = self.Get();
        if (!hud) return std::nullopt;
        HudCanvas canvas;
        canvas.CanvasTemp = hud->CanvasTemp();
        if (engine::GameObject* main = hud->MainCanvas())
            canvas.MainCanvasScaler = main->GetComponent<engine::ui::CanvasScaler>();
        canvas.ScaleFactor = hud->ScaleFactor();
        return canvas;
    };
}

void UIController::Start() { StartCoroutine(StartUp()); }

// Waits for the local unit because the events subscribed to below belong to its health controller.
// Without a UI canvas it stops before subscribing or measuring the bars.
engine::Task UIController::StartUp() {
    ArmorBar.UpdateBar(0.0f, 100.0f);
    while (!Active()) co_await engine::NextFrame{};
    engine::GameObject* canvasObject = _uICanvas.Get();
    if (!canvasObject) co_return;
    _canvasTemp = canvasObject->GetComponent<engine::ui::Canvas>();
    if (auto* ammo = AmmoCount.Get()) ammo->SetText("0");
    if (HealthUnitController* health = ActiveHealth()) {
        health->OnArmorDamage.Subscribe(*this, [this](const engine::Vector3& p) { OnArmorDamage(p); });
        health->OnHealthDamage.Subscribe(*this, [this](const engine::Vector3& p) { OnHealthDamage(p); });
        // The change events carry no position. The handlers ignore theirs and read current values,
        // so zero serves.
        health->OnHealthChanged.Subscribe(*this, [this] { OnHealthDamage(engine::Vector3::zero); });
        health->OnArmorChanged.Subscribe(*this, [this] { OnArmorDamage(engine::Vector3::zero); });
    }
    HealthBar.Start();
    ArmorBar.Start();
    // Repeated because the call at the top ran before Start had measured the bar.
    ArmorBar.UpdateBar(0.0f, 100.0f);
}

void UIController::OnArmorDamage(const engine::Vector3&) {
    if (HealthUnitController* health = ActiveHealth()) ArmorBar.UpdateBar(health->CurrentArmor(), health->MaxArmor());
}

void UIController::OnHealthDamage(const engine::Vector3&) {
    if (HealthUnitController* health = ActiveHealth())
        HealthBar.UpdateBar(health->CurrentHealth(), health->MaxHealth());
}

// ---------------------------------------------------------------- per frame

UnitBase* UIController::Active() const { return HudActiveUnit(); }

// Looked up afresh on each call, so a change of active unit is picked up without further work. The
// result is null when there is no unit or its health is of another type.
HealthUnitController* UIController::ActiveHealth() const {
    UnitBase* unit = Active();
    return unit ? dynamic_cast<HealthUnitController*>(unit->Health()) : nullptr;
}

Modules::Core::ModuleController* UIController::ActiveSlot() const {
    UnitBase* unit = Active();
    return unit ? dynamic_cast<Modules::Core::ModuleController*>(unit->ModuleController.Get()) : nullptr;
}

void UIController::Update() {
    // Touch buttons size their hit area with this factor, so it follows the canvas when the
    // resolution changes.
    if (auto* canvas = _canvasTemp.Get(); canvas && canvas->scaleFactor() != _scaleFactor)
        _scaleFactor = canvas->scaleFactor();
    // Fading comes before PollBars, so a flash raised by the poll is not dimmed until the next
    // frame.
    HealthBar.UpdateHealthBarForDamage();
    ArmorBar.UpdateHealthBarForDamage();
    UpdateModuleAndAmmo();
    UpdatePlayersCount();
    UpdateKills();
    CheckHowMuchLeft();
    PollBars();
}

void UIController::UpdateModuleAndAmmo() {
    Modules::Core::ModuleController* slot = ActiveSlot();
    if (!slot) return;
    Modules::Core::Module* module = slot->ActiveModule.Get();
    // The icon is touched only when the module type changes, not on every frame.
    if (module && module->ModuleConfig && module->ModuleConfig->ModuleType != _activeModuleType)
        ChangeActiveModuleIcon(module->ModuleConfig->ModuleType);
    auto* ammo = AmmoCount.Get();
    if (!ammo) return;
    if (module && module->ModuleConfig)
        ammo->SetText(std::to_string(
            AmmoShown(module->ActionAmount(), slot->AdditiveAmmoCount(), module->ModuleConfig->BigAmmo)));
    else
        ammo->SetText("0");
}

void UIController::ChangeActiveModuleIcon(ObjectType type) {
    engine::ui::Image* image = ActiveModule.Get();
    if (image) image->SetColor(Color::white);
    // Stored even when there is no image or matching icon, so Update does not repeat the search
    // each frame.
    _activeModuleType = type;
    if (ActiveModuleIcons.empty() || !image) return;
    for (const ActiveModuleIcon& entry : ActiveModuleIcons)
        if (entry.Type == type) image->SetSprite(entry.Icon);
}

void UIController::UpdatePlayersCount() {
    GameControllers* hub = GameControllers::Instance();
    UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
    auto* text = CountOfPlayers.Get();
    // An empty registry leaves the last number on screen instead of showing 0.
    if (!registry || registry->LocalUnitsForCount.empty() || !text) return;
    text->SetText(std::to_string(registry->LocalUnitsForCount.size()));
}

void UIController::UpdateKills() {
    Modules::Core::ModuleController* slot = ActiveSlot();
    auto* text = CountOfDestroyedEnemies.Get();
    if (!slot || !text) return;
    const std::string kills = std::to_string(slot->DestroyedEnemiesCount());
    // The label itself remembers the last count, so the popup is triggered only when the number
    // differs from the text shown.
    if (text->text() == kills) return;
    // The banner gives way to the kill popup. CheckHowMuchLeft runs later in the same frame and
    // can still raise a new one if this kill brought the count to a listed value.
    if (auto* banner = PopupHowMuchLeft.Get(); banner && banner->gameObject().activeSelf())
        banner->gameObject().SetActive(false);
    // Activation is enough, since PopupKill starts its animation when enabled.
    if (auto* popup = PopupKill.Get()) popup->gameObject().SetActive(true);
    text->SetText(kills);
}

void UIController::CheckHowMuchLeft() {
    BotPlayer* bots = BotPlayer::Instance();
    // While bots are still spawning, the rising count could pass through 5 or 10 and raise a false
    // banner.
    if (!bots || !bots->AllSpawned()) return;
    GameControllers* hub = GameControllers::Instance();
    UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
    if (!registry || registry->LocalUnitsForCount.empty()) return;
    const int n = static_cast<int>(registry->LocalUnitsForCount.size());
    // Going from 11 to 10 shows the banner once. Further frames at 10 match _howMuchLeft and stop
    // here, and 9 has no text.
    if (n == _howMuchLeft || *HowMuchLeftText(n) == '\0') return;
    _howMuchLeft = n;
    if (auto* banner = PopupHowMuchLeft.Get()) {
        // The previous run ended by deactivating this object, so it is switched on before the
        // animation restarts.
        banner->gameObject().SetActive(true);
        banner->Show(n);
    }
}

// Catches changes that arrive without an event, including a switch to another unit, whose events
// were not subscribed at start-up. The handlers do not update the remembered values, so a change
// they have drawn is drawn once more here at the same width.
void UIController::PollBars() {
    HealthUnitController* health = ActiveHealth();
    if (!health) return;
    if (health->CurrentArmor() != _curArmor) {
        _curArmor = health->CurrentArmor();
        ArmorBar.UpdateBar(_curArmor, health->MaxArmor());
    }
    if (health->CurrentHealth() != _curHealth) {
        _curHealth = health->CurrentHealth();
        HealthBar.UpdateBar(_curHealth, health->MaxHealth());
    }
}
