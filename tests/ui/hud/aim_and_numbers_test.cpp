// The aim line following the aim stick, and the floating damage numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/LineRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/units/combat/CombatFixture.h"
#include "ui/hud/DamageTextBehaviour.h"
#include "ui/hud/FirePathVisualize.h"

namespace {

using namespace combattest;
using engine::Vector2;
using engine::Vector3;

// Checks two pieces of the HUD that are drawn from state set elsewhere: the aim line and the
// floating damage number. The aim tests push the stick, step the world and read back the line's
// points, with a slot's weapon giving the length and the active unit deciding which of two
// renderers draws. The damage tests step a number through its one-second life with a fixed frame
// time and compare position, scale and alpha with the curve at known moments. In both, a change
// shows only after a frame has run.
class AimLine : public CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        engine::GameObject* root = engine::GameObject::Create("FirePathVisualize");
        aim = root->AddComponent<FirePathVisualize>();
        character = engine::GameObject::Create("LineCharacter")->AddComponent<engine::LineRenderer>();
        vehicle = engine::GameObject::Create("LineVehicle")->AddComponent<engine::LineRenderer>();
        aim->LineCharacter = character;
        aim->LineVehicle = vehicle;
        content.rifle->Range = 8.0f;
    }
    // The world end of the line drawn.
    Vector3 End(engine::LineRenderer* line) const { return line->transform().TransformPoint(line->GetPosition(1)); }

    FirePathVisualize* aim = nullptr;
    engine::LineRenderer* character = nullptr;
    engine::LineRenderer* vehicle = nullptr;
};

TEST_F(AimLine, ShowsPastATenthOfAPushAndRunsTheWeaponsRangeAlongTheStick) {
    TestUnit player = Player(Vector3(2.0f, 0.0f, 3.0f));
    player.slot->SpawnModule(ObjectType::Rifle);
    Step();
    struct Case {
        Vector2 axis;
        int points;
    };
    // The threshold itself does not count as a push: 0.1 draws nothing and 0.1001 draws both
    // points. It is the length of the push that matters, so straight down works as well as right.
    for (const Case& c :
         {Case{{0.0f, 0.0f}, 0}, Case{{0.1f, 0.0f}, 0}, Case{{0.1001f, 0.0f}, 2}, Case{{0.0f, -1.0f}, 2}}) {
        aimStick->Axis = c.axis;
        Step();
        EXPECT_EQ(character->positionCount(), c.points) << c.axis.x << ", " << c.axis.y;
    }
    // Stick right is the camera's right: the world's (1, 0, 1) diagonal; 8 units from the slot,
    // whatever stands between.
    aimStick->Axis = Vector2(1.0f, 0.0f);
    Step();
    // The line starts 0.15 above the slot, so lengths and angles are measured from there and not
    // from the slot's own position.
    const Vector3 origin = player.slot->transform().position() + Vector3::up * 0.15f;
    const Vector3 end = End(character);
    EXPECT_NEAR(Vector3::Distance(end, origin), 8.0f, 1e-3f);
    EXPECT_NEAR(Vector3::Angle(end - origin, kAimRight), 0.0f, 0.05f);
    // The line follows the stick each frame.
    aimStick->Axis = Vector2(0.0f, 1.0f);
    Step();
    EXPECT_NEAR(Vector3::Angle(End(character) - origin, Vector3(-1.0f, 0.0f, 1.0f)), 0.0f, 0.05f);
}

TEST_F(AimLine, AVehicleDrawsItsOwnLineAndWithoutAWeaponThereIsNone) {
    TestUnit player = Player();
    Step();
    aimStick->Axis = Vector2(1.0f, 0.0f);
    Step();
    // The stick is fully pushed here, so the missing weapon is the only reason for an empty line.
    EXPECT_EQ(character->positionCount(), 0);  // bare hands
    player.slot->SpawnModule(ObjectType::Rifle);
    Step(2);
    EXPECT_EQ(character->positionCount(), 2);

    TestUnit flyer = content.MakeUnit<FlyingUnit>("Flyer", Vector3::zero, UnitOwner::Player);
    flyer.slot->SpawnModule(ObjectType::Rifle);
    // The stick is still held to the right. Changing the active unit must both empty the
    // character's line and fill the vehicle's, or two lines would show at once.
    registry->SetActiveUnit(flyer.unit);
    Step();
    EXPECT_EQ(character->positionCount(), 0);
    EXPECT_EQ(vehicle->positionCount(), 2);
    EXPECT_EQ(aim->line(), vehicle);
}

TEST_F(AimLine, AutoAimBendsTheLineTowardsAUnitInFront) {
    aim->AutoAim = true;
    TestUnit player = Player();
    player.slot->SpawnModule(ObjectType::Rifle);
    // A unit on the physics layer the auto-aim looks at, ahead and off the stick's line.
    TestUnit target = Enemy("Target", Vector3(-3.0f, 0.0f, 5.0f));
    target.unit->gameObject().SetLayer(engine::LayerMask::NameToLayer("Default"));
    Step();
    EXPECT_EQ(aim->GetTargetForAim(8.0f), &target.unit->transform());
    // Right is (1, 0, 1) and up is (-1, 0, 1) in the world, so the two together give (0, 0, 2),
    // straight along z.
    aimStick->Axis = Vector2(1.0f, 1.0f);  // along the world's z axis
    Step(60);
    const Vector3 origin = player.slot->transform().position() + Vector3::up * 0.15f;
    const Vector3 dir = End(character) - origin;
    // The target lies about 31 degrees off the z axis, since atan(3 / 5) is 30.96. The line has to
    // leave the axis by more than 5 degrees and end nearer the target than the axis is; the exact
    // bend is left open.
    const float toTarget = Vector3::Angle(dir, target.unit->transform().position() - origin);
    EXPECT_GT(Vector3::Angle(dir, Vector3::forward), 5.0f);
    EXPECT_LT(toTarget, Vector3::Angle(Vector3::forward, target.unit->transform().position() - origin));
    // Behind the player nothing is aimed at.
    target.unit->transform().SetPosition(Vector3(0.0f, 0.0f, -5.0f));
    Step();
    EXPECT_EQ(aim->GetTargetForAim(8.0f), nullptr);
}

// ---------------------------------------------------------------- damage numbers

class DamageNumbers : public EngineTest {
protected:
    // The behaviour is added before its image and text exist and is not handed either one, so it
    // has to find them among its children later. Each call points image and text at the newest
    // number. The root stands away from the origin so that rise and drift are seen to start from
    // where it was placed.
    DamageTextBehaviour* Make() {
        engine::GameObject* root = engine::GameObject::Create("DamageText");
        root->transform().SetPosition(Vector3(1.0f, 2.0f, 3.0f));
        auto* behaviour = root->AddComponent<DamageTextBehaviour>();
        engine::GameObject* backdrop = engine::GameObject::Create("Backdrop");
        backdrop->transform().SetParent(&root->transform(), false);
        image = backdrop->AddComponent<engine::ui::Image>();
        engine::GameObject* number = engine::GameObject::Create("Number");
        number->transform().SetParent(&root->transform(), false);
        text = number->AddComponent<engine::ui::Text>();
        return behaviour;
    }
    engine::ui::Image* image = nullptr;
    engine::ui::Text* text = nullptr;
};

TEST_F(DamageNumbers, FontSizesDrawHalfAgainAsLargeWithinTwentyAndForty) {
    struct Case {
        float size;
        int drawn;
    };
    // Size times 1.5, then held between 20 and 40: 30 gives 45 and is cut to 40, 10 gives 15 and
    // is raised to 20, and 15 gives 22.5, drawn as 22.
    for (const Case& c : {Case{20, 30}, Case{30, 40}, Case{10, 20}, Case{42, 40}, Case{15, 22}})
        EXPECT_EQ(DamageTextBehaviour::DrawnFontSize(c.size), c.drawn) << c.size;
}

TEST_F(DamageNumbers, TheNumberPopsInRisesDriftsAndFadesThenRests) {
    DamageTextBehaviour* number = Make();
    number->SetDamageText("+");
    number->SetTextColor(engine::Color(0, 1, 0, 1));
    number->SetFontSize(20.0f);
    const float dt = 0.01f;
    // The frame counts below add up to p: 1, 10, 50, 80 and 100 frames of 0.01 s. Changing one of
    // them shifts every later check.
    Frames(1, dt);
    EXPECT_NE(number->RandomX(), 0.0f);
    EXPECT_NE(number->RandomZ(), 0.0f);
    EXPECT_EQ(text->text(), "+");
    EXPECT_EQ(text->fontSize(), 30);
    EXPECT_LT(text->transform().localScale().x, 0.2f);  // popping in from nothing
    // p = 0.1: alpha 2 sin(0.35).
    Frames(9, dt);
    EXPECT_NEAR(text->color().a, 2.0f * std::sin(0.35f), 0.01f);
    // The backdrop follows the same curve at a tenth of the text's strength.
    EXPECT_NEAR(image->color().a, 0.2f * std::sin(0.35f), 0.01f);
    Frames(40, dt);  // p = 0.5: opaque, risen half a unit
    EXPECT_GE(text->color().a, 1.0f);
    EXPECT_NEAR(number->transform().localPosition().y, 2.5f, 1e-4f);
    EXPECT_NEAR(text->transform().localScale().x, 1.0f, 0.01f);
    Frames(30, dt);  // p = 0.8
    EXPECT_NEAR(text->color().a, 2.0f * std::sin(2.8f), 0.01f);
    Frames(20, dt);  // p = 1
    // The curve 2 sin(3.5p) would be about -0.7 at p = 1, but the alpha expected here is exactly
    // 0.
    EXPECT_FLOAT_EQ(text->color().a, 0.0f);
    // The rise is complete by p = 0.5 and goes no higher, so y rests at 2 + 0.5, while x and z end
    // a full drift away from the starting 1 and 3.
    const Vector3 rest = Vector3(1.0f + number->RandomX(), 2.5f, 3.0f + number->RandomZ());
    EXPECT_NEAR(Vector3::Distance(number->transform().localPosition(), rest), 0.0f, 1e-4f);
    // Half a second past the end the number is still there to be read and has not moved: it
    // neither drifts on nor removes itself.
    Frames(50, dt);
    EXPECT_NEAR(Vector3::Distance(number->transform().localPosition(), rest), 0.0f, 1e-4f);
}

TEST_F(DamageNumbers, TheDriftIsHalfAUnitEitherWayOnBothAxes) {
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
        // Seeded before the number is made, so each round's draw can be repeated from the seed
        // printed on failure. The sign may go either way, but the size must be exactly 0.5.
        engine::Random::InitState(seed);
        DamageTextBehaviour* number = Make();
        Frames(1, 0.01f);
        EXPECT_EQ(std::fabs(number->RandomX()), 0.5f) << seed;
        EXPECT_EQ(std::fabs(number->RandomZ()), 0.5f) << seed;
    }
}

TEST_F(DamageNumbers, TheHealthComponentsTemplateGetsItsNumberThroughTheSeam) {
    // The content is registered before the template is looked up by its path.
    content::RegisterAll();
    const engine::Template* source = engine::Resources::LoadTemplate(content::DamageTextPath);
    ASSERT_NE(source, nullptr);
    engine::GameObject* made = engine::Instantiate(*source, Vector3::zero, engine::Quaternion::identity);
    // Found by the interface and not by the concrete class, the way a caller that knows only
    // IDamageText reaches it.
    IDamageText* seam = made->GetComponentInChildren<IDamageText>(true);
    ASSERT_NE(seam, nullptr);
    seam->SetDamageText("12.5");
    seam->SetFontSize(30.0f);
    // At 0.3 s the number is still within its one-second life. The text comes through unchanged,
    // while size 30 becomes 45 and is capped at 40.
    Frames(30, 0.01f);
    auto* shown = made->GetComponentInChildren<engine::ui::Text>(true);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), "12.5");
    EXPECT_EQ(shown->fontSize(), 40);
}

}  // namespace
