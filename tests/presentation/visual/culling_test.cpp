// Switches at their distances from the player's unit, left alone without one, and motion
// that runs only while a camera sees the prop.
#include <gtest/gtest.h>

#include "engine/core/ConstantMotion.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Rendering.h"
#include "foundation/GameControllers.h"
#include "presentation/visual/DistanceCulling.h"
#include "tests/presentation/BodyUnit.h"
#include "tests/presentation/visual/VisualFixture.h"
#include "units/registry/UnitsController.h"

namespace {

using engine::Vector3;

// Checks components that turn an object, a renderer or a motion on and off by distance or
// visibility. The fixture builds a hub with a unit registry, and Player() registers a unit whose
// position the distance switches measure from. Cases move the unit or the prop, run frames so the
// components can react, then read the active or enabled state. The visibility case needs no unit,
// but does need rendering installed and a camera.
class CullingTest : public VisualTest {
protected:
    CullingTest() {
        engine::GameObject* hubObject = engine::GameObject::Create("GameControllers");
        auto* hub = hubObject->AddComponent<GameControllers>();
        registry = hubObject->AddComponent<UnitsController>();
        hub->UnitsController = registry;
    }
    // Kept out of the constructor so that a case can start without a unit. The unit component is
    // disabled, yet it still counts as the active unit, with its transform giving the distance.
    void Player() {
        engine::GameObject* o = engine::GameObject::Create("Player");
        unit = o->AddComponent<BodyUnit>();
        unit->SetEnabled(false);
        registry->SetActiveUnit(unit);
    }
    // The frame is as long as one fixed step, so game time and physics time advance by the same
    // amount.
    void Step() { Frames(1, engine::Time::fixedDeltaTime()); }

    UnitsController* registry = nullptr;
    BodyUnit* unit = nullptr;
};

TEST_F(CullingTest, SwitchesAtTheirDistances) {
    Player();
    engine::GameObject* prop = engine::GameObject::Create("Prop");
    engine::GameObject* part = engine::GameObject::Create("Part");
    auto* byObject = prop->AddComponent<EnableGameObjectByDistance>();
    byObject->Obj = part;
    engine::GameObject* mesh = engine::GameObject::Create("Mesh");
    auto* renderer = mesh->AddComponent<engine::MeshRenderer>();
    mesh->AddComponent<EnableRendererByDistance>();

    struct Case {
        float additive;
        float distance;
        bool objectOn;
        bool rendererOn;
    };
    // The object goes off at 10 plus its additive range, the renderer at a fixed 12, and the limit
    // itself already counts as off. At 14.9 with 5 added the object stays on (14.9 < 15) while the
    // renderer is off. State carries from row to row, so the last row also shows both coming back
    // on.
    const Case cases[] = {{0.0f, 9.99f, true, true},   {0.0f, 10.0f, false, true},  {5.0f, 14.9f, true, false},
                          {0.0f, 11.99f, false, true}, {0.0f, 12.0f, false, false}, {0.0f, 30.0f, false, false},
                          {0.0f, 0.0f, true, true}};
    for (const Case& c : cases) {
        byObject->AdditiveRange = c.additive;
        // Prop and mesh both stand at the origin, so the unit's z is its distance to either.
        unit->transform().SetPosition(Vector3(0.0f, 0.0f, c.distance));
        Step();
        EXPECT_EQ(part->activeSelf(), c.objectOn) << c.distance;
        EXPECT_EQ(renderer->enabled(), c.rendererOn) << c.distance;
    }
}

TEST_F(CullingTest, WithoutThePlayersUnitTheLastStateStays) {
    engine::GameObject* part = engine::GameObject::Create("Part");
    // The part starts off and the mesh on. A switch that took a missing unit as near would turn
    // the part on, and one that took it as far would turn the mesh off, so either mistake shows.
    part->SetActive(false);
    engine::GameObject::Create("Prop")->AddComponent<EnableGameObjectByDistance>()->Obj = part;
    engine::GameObject* mesh = engine::GameObject::Create("Mesh");
    auto* renderer = mesh->AddComponent<engine::MeshRenderer>();
    mesh->AddComponent<EnableRendererByDistance>();
    Step();
    EXPECT_FALSE(part->activeSelf());
    EXPECT_TRUE(renderer->enabled());

    Player();
    Step();
    EXPECT_TRUE(part->activeSelf());
    unit->transform().SetPosition(Vector3(50.0f, 0.0f, 0.0f));
    Step();
    EXPECT_FALSE(renderer->enabled());
    // The unit was 50 away, so both are off by now. They must stay off once it is gone; falling
    // back to a distance of zero would switch them on.
    engine::Object::Destroy(&unit->gameObject());
    Step();
    EXPECT_FALSE(part->activeSelf());
    EXPECT_FALSE(renderer->enabled());
}

TEST_F(CullingTest, MotionRunsOnlyWhileACameraSeesTheProp) {
    engine::InstallRendering(engine, true);
    engine::GameObject* camObject = engine::GameObject::Create("Camera");
    camObject->transform().SetPosition(Vector3(0.0f, 0.0f, -10.0f));
    camObject->AddComponent<engine::Camera>();

    engine::GameObject* spinner = engine::GameObject::Create("Spinner");
    auto* motion = spinner->AddComponent<engine::ConstantMotion>();
    motion->rotationSpeed = Vector3(0.0f, 90.0f, 0.0f);
    engine::GameObject* body = engine::GameObject::Create("Body");
    // The renderer sits on a child and the motion on its parent, so visibility has to be passed up
    // the hierarchy. Keeping the local pose puts the body at the spinner's centre.
    body->transform().SetParent(&spinner->transform(), false);
    body->AddComponent<engine::MeshRenderer>();
    auto* visible = body->AddComponent<VisibleRenderer>();
    Frames(1);
    EXPECT_EQ(visible->Motion(), motion);
    // Seen from the first frame: the motion runs.
    Frames(1);
    EXPECT_TRUE(motion->enabled());

    spinner->transform().SetPosition(Vector3(0.0f, 0.0f, -100.0f));  // behind the camera
    // Two frames give the changed visibility time to reach the motion before it is checked.
    Frames(2);
    EXPECT_FALSE(motion->enabled());
    // Read once the motion is off, so ten more frames must leave it unchanged. At 90 degrees a
    // second a running motion would show.
    const float yaw = spinner->transform().eulerAngles().y;
    Frames(10);
    EXPECT_FLOAT_EQ(spinner->transform().eulerAngles().y, yaw);

    spinner->transform().SetPosition(Vector3::zero);
    Frames(2);
    EXPECT_TRUE(motion->enabled());
    Frames(10);
    EXPECT_NE(spinner->transform().eulerAngles().y, yaw);
}

}  // namespace
