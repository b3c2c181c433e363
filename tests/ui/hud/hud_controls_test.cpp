// The HUD content's controls on a headless match: a press where an emote button is drawn shows
// that emote over the player's unit (and not the aim stick beneath it), the buttons go with the
// sticks at the end of the match; the weapon icon is the held weapon's own.
#include "tests/match/flow/MatchFixture.h"

#include <set>

#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "match/SpawnManager.h"
#include "ui/hud/UIController.h"
#include "units/combat/Module.h"
#include "units/combat/ModuleController.h"
#include "units/input/Joystick.h"
#include "units/visual/ShowEmotion.h"

namespace matchtest {
namespace {

class HudControls : public OfflineMatch {
protected:
    void SetUp() override {
        OfflineMatch::SetUp();
        engine::Screen::SetResolution(1920, 1080, false);
        engine::ui::EventSystem::Ensure(eng).SetInputSource(&pointers);
        LoadMatch();
    }
    void Click(const std::string& button) {
        engine::GameObject* object = engine::FindGameObject(button);
        ASSERT_NE(object, nullptr) << button;
        const engine::Vector2 at = engine::ui::RequireRectTransform(*object).screenRect().center();
        pointers.Press(0, at);
        Step();
        pointers.Release(0);
        Step();
    }
    engine::ui::ManualInputSource pointers;
};

TEST_F(HudControls, APressShowsItsEmoteOverThePlayersUnitAndNotAnAim) {
    // Both through the spawner, as the match makes them: it files every unit under its object.
    SpawnManager* spawner = scene.hub->SpawnManager.Get();
    ASSERT_NE(spawner, nullptr);
    engine::GameObject* bot = spawner->SpawnBotUnit(engine::Vector3(-3, 0, 2));
    engine::GameObject* player = spawner->SpawnPlayerUnit(engine::Vector3(3, 0, 2));
    ASSERT_TRUE(bot && player);
    Step(2);
    ShowEmotion* emotion = player->GetComponentInChildren<ShowEmotion>(true);
    ShowEmotion* botEmotion = bot->GetComponentInChildren<ShowEmotion>(true);
    ASSERT_NE(botEmotion, nullptr);
    ASSERT_NE(emotion, nullptr);
    ASSERT_FALSE(emotion->UIPeace->activeSelf());
    ASSERT_FALSE(emotion->UIHaHa->activeSelf());
    const engine::Vector2 restOfAim = scene.input->RotationStick->JoystickFolder->anchoredPosition();

    struct Case {
        const char* button;
        engine::GameObject* shown;
    };
    for (const Case& c : {Case{"EmotePeace", emotion->UIPeace.Get()}, Case{"EmoteHaHa", emotion->UIHaHa.Get()}}) {
        SCOPED_TRACE(c.button);
        Click(c.button);
        EXPECT_TRUE(c.shown->activeSelf());
        EXPECT_EQ(c.shown->transform().position(), emotion->Tr->transform().position());
        EXPECT_FALSE(botEmotion->UIPeace->activeSelf() || botEmotion->UIHaHa->activeSelf()) << "shown on a bot";
        // The aim stick lies under the buttons: it never took the press.
        EXPECT_EQ(scene.input->RotationStick->JoystickFolder->anchoredPosition(), restOfAim);
    }
    // Each badge takes itself down a while later.
    StepSeconds(3.0f);
    EXPECT_FALSE(emotion->UIPeace->activeSelf());
    EXPECT_FALSE(emotion->UIHaHa->activeSelf());

    // At the end of the match the buttons go with the sticks.
    const engine::Ref<engine::GameObject> buttons(engine::FindGameObject("EmoteButtons"));
    ASSERT_TRUE(buttons);
    Kill(Unit{player->GetComponentInChildren<UnitBase>(true), player->GetComponentInChildren<HealthUnitController>(true),
              player},
         nullptr);
    StepSeconds(4.0f);
    ASSERT_TRUE(buttons);
    EXPECT_FALSE(buttons->activeInHierarchy());
}

TEST_F(HudControls, TheWeaponIconIsTheHeldWeaponsOwn) {
    Unit player = scene.Spawn(content::CharacterPlayerUnitPath, engine::Vector3(0, 0, 0), UnitOwner::Player);
    auto* slot = player.unit->gameObject().GetComponent<Modules::Core::ModuleController>();
    UIController* hud = UIController::Instance();
    ASSERT_NE(hud, nullptr);
    Step(2);
    const std::shared_ptr<engine::Sprite> hands = hud->ActiveModule->sprite();
    ASSERT_NE(hands, nullptr) << "the bare hands have an icon of their own";

    // The middle of the icon's barrel is drawn in the colour of the weapon's loot model.
    const std::vector<content::WeaponTuning>& weapons = content::CurrentTuning().Weapons;
    std::set<const engine::Sprite*> seen{hands.get()};
    for (ObjectType type : {ObjectType::Rifle, ObjectType::RocketLauncher}) {
        SCOPED_TRACE(static_cast<int>(type));
        InFrame([&] { slot->SpawnModule(type); });
        Step();
        ASSERT_NE(slot->ActiveModule.Get(), nullptr);
        const std::shared_ptr<engine::Sprite> icon = hud->ActiveModule->sprite();
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(seen.insert(icon.get()).second) << "each weapon has its own icon";
        std::size_t index = 0;
        while (index < weapons.size() && weapons[index].Config->ModuleType != type) ++index;
        ASSERT_LT(index, weapons.size());
        const engine::Color drawn = icon->texture->GetPixel(32, 32);
        const engine::Color model = content::WeaponColour(index);
        EXPECT_NEAR(drawn.r, model.r, 0.01f);
        EXPECT_NEAR(drawn.g, model.g, 0.01f);
        EXPECT_NEAR(drawn.b, model.b, 0.01f);
        EXPECT_EQ(hud->ActiveModule->color(), engine::Color::white);
    }
}

}  // namespace
}  // namespace matchtest
