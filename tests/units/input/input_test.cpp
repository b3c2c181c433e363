#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "tests/support/StickWidgets.h"
#include "tests/units/UnitsFixture.h"
#include "units/input/MouseAim.h"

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

// The sticks' radius in canvas units; the screen is half the canvas, so a pixel is two units.
constexpr float kRadius = 70.7107f;
constexpr float kRadiusPixels = kRadius / 2.0f;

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

// Sticks on a 1000 x 500 pixel screen over a 2000 x 1000 canvas (scale factor 0.5), fed by
// a hand-held pointer source through the interface's event system.
class Sticks : public UnitWorld {
protected:
    void SetUp() override {
        UnitWorld::SetUp();
        widgets.emplace(engine, testsupport::StickLayout{}, &pointers);
        move = widgets->Make("Move", false);
        aim = widgets->Make("Aim", true);
        Step();
    }
    // A press, then each move a frame later.
    void Press(int id, Vector2 at) {
        pointers.Press(id, at);
        Step();
    }
    void MoveTo(int id, Vector2 at) {
        pointers.Move(id, at);
        Step();
    }
    void Release(int id) {
        pointers.Release(id);
        Step();
    }

    ui::ManualInputSource pointers;
    std::optional<testsupport::StickWidgets> widgets;
    Joystick* move = nullptr;
    Joystick* aim = nullptr;
};

TEST_F(Sticks, PressLandsTheBaseInCanvasUnitsOnItsHalf) {
    struct Row {
        float x;
        int move, aim;
    };
    for (const Row& r : {Row{499, 1, 2}, Row{500, 2, 2}, Row{501, 2, 0}}) {
        EXPECT_EQ(move->CheckSide(Vector2(r.x, 10), 1.0f), r.move) << r.x;
        EXPECT_EQ(aim->CheckSide(Vector2(r.x, 10), 1.0f), r.aim) << r.x;
    }
    // The screen is half the canvas: a press at (100, 40) is canvas point (200, 80).
    Press(0, Vector2(100, 40));
    EXPECT_TRUE(move->IsDragging());
    EXPECT_FALSE(aim->IsDragging()) << "the press lands on the move stick's area only";
    EXPECT_EQ(move->JoystickFolder->anchoredPosition(), Vector2(200, 80));
    Press(1, Vector2(300, 60));
    EXPECT_EQ(move->JoystickFolder->anchoredPosition(), Vector2(200, 80)) << "a second finger is ignored";
    Press(2, Vector2(900, 40));
    EXPECT_TRUE(aim->IsDragging());
    EXPECT_EQ(aim->JoystickFolder->anchoredPosition(), Vector2(1800 - 1000, 80))
        << "right half: shifted by half a canvas";

    // The screen grows to 2000 x 1000: the canvas keeps its size, a pixel is now one unit.
    for (int id : {0, 1, 2}) Release(id);
    ui::UISystem::Get()->SetScreenSize(Vector2(2000, 1000));
    Step();
    Press(3, Vector2(300, 60));
    EXPECT_EQ(move->JoystickFolder->anchoredPosition(), Vector2(300, 60));
}

TEST_F(Sticks, DragFollowsThePointerInCanvasUnitsUpToTheRadiusAndReleaseResets) {
    Press(0, Vector2(100, 100));
    MoveTo(0, Vector2(100 + kRadiusPixels * 0.5f, 100));
    EXPECT_NEAR(move->Axis.x, 0.5f, 1e-4f);
    EXPECT_NEAR(move->Axis.y, 0.0f, 1e-4f);
    MoveTo(0, Vector2(100 + kRadiusPixels * 0.5f, 150));
    EXPECT_NEAR(move->Axis.magnitude(), 1.0f, 1e-4f) << "the dot stops at the radius";
    EXPECT_NEAR(move->JoystickDot->anchoredPosition().magnitude(), kRadius, 1e-2f);
    EXPECT_EQ(aim->Axis, Vector2::zero);

    Release(0);
    EXPECT_EQ(move->Axis, Vector2::zero);
    EXPECT_EQ(move->JoystickDot->anchoredPosition(), Vector2::zero);
    EXPECT_EQ(move->JoystickFolder->anchoredPosition(), Vector2(150, 150));
    EXPECT_FALSE(move->IsDragging());
    MoveTo(0, Vector2(300, 300));
    EXPECT_EQ(move->Axis, Vector2::zero) << "a released pointer no longer drags";
}

TEST_F(Sticks, AnotherFingerNeitherDragsNorReleasesAHeldStick) {
    Press(0, Vector2(100, 100));
    MoveTo(0, Vector2(100 + kRadiusPixels * 0.5f, 100));
    Press(1, Vector2(300, 300));
    MoveTo(1, Vector2(300, 400));
    EXPECT_NEAR(move->Axis.x, 0.5f, 1e-4f);
    EXPECT_NEAR(move->Axis.y, 0.0f, 1e-4f) << "the second finger's drag is not this stick's";
    Release(1);
    EXPECT_TRUE(move->IsDragging()) << "nor is its release";
    MoveTo(0, Vector2(100 + kRadiusPixels * 0.5f, 100 + kRadiusPixels * 0.5f));
    EXPECT_NEAR(move->Axis.x, 0.5f, 1e-4f);
    EXPECT_NEAR(move->Axis.y, 0.5f, 1e-4f) << "the first finger still drags";
}

TEST_F(Sticks, ClampedDragStepsAndTheCentreFilter) {
    move->ClampMagnitude = true;
    Press(0, Vector2(100, 100));
    MoveTo(0, Vector2(150, 100));  // 50 pixels capped to 5, 10 canvas units
    EXPECT_NEAR(move->Axis.x, 10.0f / kRadius, 1e-4f);
    Release(0);

    aim->MinDragDistance = 1.0f;
    Press(1, Vector2(800, 100));
    // The event system starts a drag 10 pixels from the press; the filter then sees each step.
    MoveTo(1, Vector2(800 + 0.3f * kRadiusPixels, 100));  // |a| = 0.3: every change passes
    EXPECT_NEAR(aim->Axis.x, 0.3f, 1e-4f);
    MoveTo(1, Vector2(800 + 0.05f * kRadiusPixels, 100));  // |a| = 0.05: threshold 0.3 * (1 - 0.05) = 0.285
    EXPECT_NEAR(aim->Axis.x, 0.3f, 1e-4f) << "a small wobble near the centre is held back";
    MoveTo(1, Vector2(800 - 0.3f * kRadiusPixels, 100));
    EXPECT_NEAR(aim->Axis.x, -0.3f, 1e-4f);
}

#ifdef UNITS_TEST_KEYBOARD
TEST_F(Sticks, KeyboardAxesOverrideTheMoveStickWhileHeld) {
    auto* keys = engine.AddSystem<InputSystem>();
    input->PositionStick = move;
    registry->SetActiveUnit(MakeUnit<CharacterUnit>({Vector3::zero, UnitOwner::Player}));
    Press(0, Vector2(100, 100));
    MoveTo(0, Vector2(100, 100 + kRadiusPixels));
    EXPECT_NEAR(move->Axis.y, 1.0f, 1e-4f);

    keys->script().HoldKey(KeyCode::D, Time::frameCount() + 1, 20);
    Step(10);
    EXPECT_FALSE(move->enabled()) << "the stick's own frame is off while a key is held";
    EXPECT_GT(move->Axis.x, 0.0f);
    EXPECT_EQ(move->Axis.y, 0.0f) << "the stick holds the keyboard values, not the drag";
    ExpectNear(input->InputDir, Vector3(move->Axis.x, 0, 0), "InputDir from the keyboard");

    Step(60);  // released, and the smoothed axis back at rest
    EXPECT_TRUE(move->enabled());
    EXPECT_NEAR(move->Axis.y, 1.0f, 1e-4f) << "the drag takes over again";

    // The finger lifts while a key holds the stick off: once the key is let go the stick is
    // at rest, not stuck at the old drag.
    keys->script().HoldKey(KeyCode::D, Time::frameCount() + 1, 20);
    Step(10);
    Release(0);
    Step(60);
    EXPECT_TRUE(move->enabled());
    EXPECT_FALSE(move->IsDragging());
    EXPECT_EQ(move->Axis, Vector2::zero);
    EXPECT_EQ(move->JoystickFolder->anchoredPosition(), Vector2(150, 150));
}
#endif

// The desktop aim: a camera looks down on the unit from a corner; with the right mouse button
// (or the space bar) held, the aim direction in the world points at the ground under the
// cursor, and letting go gives the aim stick back.
TEST_F(Sticks, HeldFireButtonAimsAtTheGroundUnderTheCursor) {
    auto* keys = engine.AddSystem<InputSystem>();
    auto* camObject = GameObject::Create("Main Camera");
    camObject->SetTag("MainCamera");
    camObject->transform().SetPosition(Vector3(-12, 25, -12));
    camObject->transform().LookAt(Vector3::zero);
    auto* cam = camObject->AddComponent<Camera>();
    input->RotationStick = aim;
    auto* mouseAim = GameObject::Create("MouseAim")->AddComponent<MouseAim>();
    mouseAim->Stick = aim;
    const Vector3 at(2, 0, 3);
    registry->SetActiveUnit(MakeUnit<CharacterUnit>({at, UnitOwner::Player}));
    Step();

    const Vector3 targets[] = {Vector3(1, 0, 0), Vector3(0, 0, -1), Vector3(-1, 0, 1).normalized(),
                               Vector3(0.6f, 0, 0.8f)};
    bool space = false;
    for (const Vector3& dir : targets) {
        const Vector3 screen = cam->WorldToScreenPoint(at + dir * 6.0f);
        keys->script().MoveMouse(Vector2(screen.x, screen.y), Time::frameCount() + 1);
        if (space)
            keys->script().HoldKey(KeyCode::Space, Time::frameCount() + 1, 4);
        else
            keys->script().PressMouseButton(1, Time::frameCount() + 1);
        Step(3);
        EXPECT_TRUE(mouseAim->IsAiming());
        EXPECT_FALSE(aim->enabled()) << "the stick's own frame is off while the button is held";
        EXPECT_NEAR(aim->Axis.magnitude(), 1.0f, 1e-4f) << "pushed full: the weapon fires";
        ExpectNear(input->RotationDir, dir, space ? "aim by the space bar" : "aim by the mouse");
        if (!space) keys->script().ReleaseMouseButton(1, Time::frameCount() + 1);
        Step(3);
        EXPECT_FALSE(mouseAim->IsAiming());
        EXPECT_TRUE(aim->enabled());
        EXPECT_EQ(aim->Axis, Vector2::zero);
        EXPECT_EQ(input->RotationDir, Vector3::zero) << "letting go stops the aim";
        space = !space;
    }

    // A finger on the aim stick goes first.
    Press(0, Vector2(800, 100));
    MoveTo(0, Vector2(800, 100 + kRadiusPixels));
    keys->script().PressMouseButton(1, Time::frameCount() + 1);
    Step(2);
    EXPECT_FALSE(mouseAim->IsAiming());
    EXPECT_NEAR(aim->Axis.y, 1.0f, 1e-4f);
}
