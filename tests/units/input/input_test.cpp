#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "tests/units/UnitsFixture.h"

#if __has_include("engine/input/InputSystem.h")
#include "engine/input/InputSystem.h"
#define UNITS_TEST_KEYBOARD 1
#endif

using namespace engine;
using namespace unitstest;

namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

// A stick with its widget state: area 200 x 200 canvas units, dot 100 wide, so its radius is
// |(200, 200)| / (2 * 200 / 100) = 70.71.
Joystick* DottedStick(const std::string& name, bool right) {
    auto* stick = GameObject::Create(name)->AddComponent<Joystick>();
    stick->IsRight = right;
    stick->ScreenSize = Vector2(1000.0f, 500.0f);
    stick->CanvasSize = Vector2(2000.0f, 1000.0f);
    stick->JoystickFolder = Joystick::StickRect{Vector2(150.0f, 150.0f), Vector2(200.0f, 200.0f)};
    stick->JoystickDot = Joystick::StickRect{Vector2::zero, Vector2(100.0f, 100.0f)};
    stick->Area = Joystick::StickRect{Vector2::zero, Vector2(200.0f, 200.0f)};
    return stick;
}

constexpr float kRadius = 70.7107f;

}  // namespace

using InputMapping = UnitWorld;

// Both sticks at the row's value. The results must not depend on where the controller's own
// object stands (it is moved far off), and the aim is a direction from the unit for every kind.
TEST_F(InputMapping, SticksMapToWorldThroughMinus45Degrees) {
    struct Row {
        Vector2 stick;
        Vector3 inputDir, moveDir, aim;
    };
    const Row rows[] = {
        {{1, 0}, {1, 0, 0}, {1.0607f, 0, 1.0607f}, {0.7071f, 0, 0.7071f}},
        {{0, 1}, {0, 0, 1}, {-1.0607f, 0, 1.0607f}, {-0.7071f, 0, 0.7071f}},
        {{-1, 0}, {-1, 0, 0}, {-1.0607f, 0, -1.0607f}, {-0.7071f, 0, -0.7071f}},
        {{0, -1}, {0, 0, -1}, {1.0607f, 0, -1.0607f}, {0.7071f, 0, -0.7071f}},
        // Normalised before scaling: a barely pushed move stick gives the full 1.5 m; an aim
        // of 0.05 or exactly 0.1 counts as released.
        {{0, 0.05f}, {0, 0, 0.05f}, {-1.0607f, 0, 1.0607f}, {0, 0, 0}},
        {{0.1f, 0}, {0.1f, 0, 0}, {1.0607f, 0, 1.0607f}, {0, 0, 0}},
        {{0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    input->transform().SetPosition(Vector3(50.0f, 3.0f, 50.0f));

    CharacterUnit* walker = MakeUnit<CharacterUnit>({Vector3(7, 0, -3), UnitOwner::Player, false, true});
    CharacterUnit* navWalker = MakeUnit<CharacterUnit>({Vector3(10, 0, 5), UnitOwner::Player, true, false});
    FlyingUnit* flyer = MakeUnit<FlyingUnit>({Vector3(-4, 0, 2), UnitOwner::Player, false, true});
    struct Case {
        UnitBase* unit;
        Vector3 base;  // MoveDir's base point
        const char* what;
    };
    for (const Case& c :
         {Case{walker, Vector3::zero, "physics character"}, Case{navWalker, Vector3(10, 0, 5), "navigation character"},
          Case{flyer, Vector3::zero, "physics flying unit"}}) {
        registry->SetActiveUnit(c.unit);
        for (const Row& row : rows) {
            moveStick->Axis = row.stick;
            aimStick->Axis = row.stick;
            Step();
            const std::string what = std::string(c.what) + " stick (" + std::to_string(row.stick.x) + ", " +
                                     std::to_string(row.stick.y) + ")";
            ExpectNear(input->InputDir, row.inputDir, what + " InputDir");
            ExpectNear(input->MoveDir, c.base + row.moveDir, what + " MoveDir");
            ExpectNear(input->RotationDir, row.aim, what + " RotationDir");
        }
    }
}

TEST_F(InputMapping, LocalPlayerCopiesInputUntilTheMatchIsFinished) {
    CharacterUnit* player = MakeUnit<CharacterUnit>({Vector3::zero, UnitOwner::Player, false, false});
    CharacterUnit* other = MakeUnit<CharacterUnit>({Vector3::zero, UnitOwner::Enemy, false, false});
    registry->SetActiveUnit(player);
    moveStick->Axis = Vector2(1, 0);
    aimStick->Axis = Vector2(0, 1);
    Step(2);
    ExpectNear(player->InputDir, Vector3(1, 0, 0), "InputDir");
    ExpectNear(player->InputMoveDir, Vector3(1.0607f, 0, 1.0607f), "InputMoveDir");
    ExpectNear(player->InputRotationDir, Vector3(-0.7071f, 0, 0.7071f), "InputRotationDir");
    EXPECT_EQ(player->PositionStickAxis, Vector2(1, 0));
    EXPECT_EQ(player->RotationStickAxis, Vector2(0, 1));
    EXPECT_EQ(other->InputDir, Vector3::zero) << "only the local player's unit copies the controller";

    finished = true;
    Step();
    EXPECT_EQ(player->InputDir, Vector3::zero);
    EXPECT_EQ(player->InputMoveDir, Vector3::zero);
    EXPECT_EQ(player->InputRotationDir, Vector3::zero);
    EXPECT_EQ(player->PositionStickAxis, Vector2::zero);
    EXPECT_EQ(player->RotationStickAxis, Vector2::zero);

    // No end-of-match manager at all reads the same as a finished match.
    finished = false;
    Step();
    EXPECT_EQ(player->InputDir, Vector3(1, 0, 0));
    UnitHooks::Current().EndGameIsFinish = nullptr;
    Step();
    EXPECT_EQ(player->InputDir, Vector3::zero);
}

TEST_F(InputMapping, WithoutAnActiveUnitTheControllerKeepsItsValues) {
    moveStick->Axis = Vector2(1, 0);
    Step();
    EXPECT_EQ(input->InputDir, Vector3::zero);
    EXPECT_EQ(input->MoveDir, Vector3::zero);
}

TEST_F(InputMapping, GameEndHidesBothSticksAndEmotesGoThroughTheHook) {
    CharacterUnit* player = MakeUnit<CharacterUnit>({Vector3::zero, UnitOwner::Player});
    registry->SetActiveUnit(player);
    std::vector<std::string> shown;
    UnitHooks::Current().ShowEmotion = [&](GameObject& root, const std::string& emote) {
        EXPECT_EQ(&root, &player->transform().root().gameObject());
        shown.push_back(emote);
    };
    for (const char* name : {"Peace", "peace", "HaHa", "haha", "Wave", "PEACE"}) input->ShowEmotion(name);
    EXPECT_EQ(shown, (std::vector<std::string>{"Peace", "Peace", "HaHa", "HaHa"}));

    Step();
    UnitHooks::Current().GameEndedEvent.Invoke();
    EXPECT_FALSE(moveStick->gameObject().activeSelf());
    EXPECT_FALSE(aimStick->gameObject().activeSelf());
}

using Sticks = UnitWorld;

TEST_F(Sticks, PressSidesWithAScreenOf1000Pixels) {
    Joystick* move = DottedStick("Move", false);
    Joystick* aim = DottedStick("Aim", true);
    struct Row {
        float x;
        int move, aim;
    };
    for (const Row& r : {Row{499, 1, 2}, Row{500, 2, 2}, Row{501, 2, 0}}) {
        EXPECT_EQ(move->CheckSide(Vector2(r.x, 10), 1.0f), r.move) << r.x;
        EXPECT_EQ(aim->CheckSide(Vector2(r.x, 10), 1.0f), r.aim) << r.x;
    }
    // The screen is half the canvas: a press at (100, 40) is canvas point (200, 80).
    move->OnPointerDown(Vector2(600, 40));
    EXPECT_FALSE(move->IsDragging()) << "a press on the wrong half is not taken";
    move->OnPointerDown(Vector2(100, 40));
    EXPECT_TRUE(move->IsDragging());
    EXPECT_EQ(move->JoystickFolder->anchoredPosition, Vector2(200, 80));
    move->OnPointerDown(Vector2(300, 60));
    EXPECT_EQ(move->JoystickFolder->anchoredPosition, Vector2(200, 80)) << "a second finger is ignored";
    aim->OnPointerDown(Vector2(900, 40));
    EXPECT_EQ(aim->JoystickFolder->anchoredPosition, Vector2(1800 - 1000, 80))
        << "right half: shifted by half a canvas";
}

TEST_F(Sticks, DragIsClampedToTheRadiusAndReleaseResets) {
    Joystick* stick = DottedStick("Move", false);
    Step();
    stick->OnPointerDown(Vector2(100, 100));
    stick->OnDrag(Vector2(kRadius * 0.5f, 0));
    Step();
    EXPECT_NEAR(stick->Axis.x, 0.5f, 1e-4f);
    EXPECT_NEAR(stick->Axis.y, 0.0f, 1e-4f);
    stick->OnDrag(Vector2(0, 100));
    Step();
    EXPECT_NEAR(stick->Axis.magnitude(), 1.0f, 1e-4f) << "the dot stops at the radius";
    EXPECT_NEAR(stick->JoystickDot->anchoredPosition.magnitude(), kRadius, 1e-2f);

    stick->OnPointerUp();
    Step();
    EXPECT_EQ(stick->Axis, Vector2::zero);
    EXPECT_EQ(stick->JoystickDot->anchoredPosition, Vector2::zero);
    EXPECT_EQ(stick->JoystickFolder->anchoredPosition, Vector2(150, 150));
    EXPECT_FALSE(stick->IsDragging());
}

TEST_F(Sticks, ClampedDragStepsAndTheCentreFilter) {
    Joystick* stick = DottedStick("Move", false);
    stick->ClampMagnitude = true;
    Step();
    stick->OnPointerDown(Vector2(100, 100));
    stick->OnDrag(Vector2(50, 0));  // capped to 5 units
    Step();
    EXPECT_NEAR(stick->Axis.x, 5.0f / kRadius, 1e-4f);

    Joystick* filtered = DottedStick("Filtered", false);
    filtered->MinDragDistance = 1.0f;
    Step();
    filtered->OnPointerDown(Vector2(100, 100));
    filtered->OnDrag(Vector2(0.1f * kRadius, 0));  // |a| = 0.1: threshold 0.3 * (1 - 0.2025) = 0.239
    Step();
    EXPECT_EQ(filtered->Axis, Vector2::zero);
    filtered->OnDrag(Vector2(0.15f * kRadius, 0));  // |a| = 0.25: threshold 0, every change passes
    Step();
    EXPECT_NEAR(filtered->Axis.x, 0.25f, 1e-4f);
}

#ifdef UNITS_TEST_KEYBOARD
TEST_F(Sticks, KeyboardAxesOverrideTheMoveStickWhileHeld) {
    auto* keys = engine.AddSystem<InputSystem>();
    Joystick* stick = DottedStick("Move", false);
    input->PositionStick = stick;
    registry->SetActiveUnit(MakeUnit<CharacterUnit>({Vector3::zero, UnitOwner::Player}));
    Step();
    stick->OnPointerDown(Vector2(100, 100));
    stick->OnDrag(Vector2(0, kRadius));
    Step();
    EXPECT_NEAR(stick->Axis.y, 1.0f, 1e-4f);

    keys->script().HoldKey(KeyCode::D, Time::frameCount() + 1, 20);
    Step(10);
    EXPECT_FALSE(stick->enabled()) << "the stick's own frame is off while a key is held";
    EXPECT_GT(stick->Axis.x, 0.0f);
    EXPECT_EQ(stick->Axis.y, 0.0f) << "the stick holds the keyboard values, not the drag";
    ExpectNear(input->InputDir, Vector3(stick->Axis.x, 0, 0), "InputDir from the keyboard");

    Step(60);  // released, and the smoothed axis back at rest
    EXPECT_TRUE(stick->enabled());
    EXPECT_NEAR(stick->Axis.y, 1.0f, 1e-4f) << "the drag takes over again";
}
#endif
