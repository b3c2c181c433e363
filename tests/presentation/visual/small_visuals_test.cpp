// The small visual components: dust opacity, heat cooling, texture scrolling, render queues,
// the shock wave's electrified neighbours, team colouring of enemies, the flickering
// projector, the effects setting on lights, and the camera-facing and following props.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "foundation/GameControllers.h"
#include "foundation/StaticVariableHolder.h"
#include "match/Level.h"
#include "presentation/LevelCameraController.h"
#include "presentation/visual/SmallVisuals.h"
#include "tests/presentation/BodyUnit.h"
#include "tests/presentation/visual/VisualFixture.h"

namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// Sets up each small visual component in a scene built by hand and checks what it left on
// renderers, transforms, lights or particle systems. Most objects are created inactive, given
// their component and its fields, and only then activated, so that start-up code meets a finished
// set-up. Frames then steps the game by a chosen time, and the test reads the result. Where a
// component changes a material, the shared one is often checked too, since other renderers could
// use it and it has to stay as it was.
class SmallVisualsTest : public VisualTest {};

// Each call makes a new material, so two with the same name are still different pointers. The
// tests compare materials by pointer, and the name only helps when reading a failure.
std::shared_ptr<engine::Material> Named(const char* name) {
    auto m = std::make_shared<engine::Material>();
    m->name = name;
    return m;
}

TEST_F(SmallVisualsTest, DustShowsAStandingUnitFaintlyAndIsSampledEveryTenthOfASecond) {
    engine::GameObject* unitObject = engine::GameObject::Create("Unit");
    unitObject->AddComponent<engine::NavMeshAgent>();  // off any mesh: it never moves
    auto* unit = unitObject->AddComponent<BodyUnit>();
    // Disabled so that the unit's own per-frame work stays out of the test; the dust only needs it
    // as its owner.
    unit->SetEnabled(false);
    engine::GameObject* o = Inactive("Dust");
    auto* ps = o->AddComponent<engine::ParticleSystem>();
    o->AddComponent<Dust>()->UnitOwner = unit;
    o->SetActive(true);
    Frames(1, 0.02f);
    EXPECT_FLOAT_EQ(ps->main.startColor.a, 0.25f);
    // Red is a marker: it stays until the next sample writes the colour again, so the test can
    // tell in which frames a sample was taken.
    ps->main.startColor = engine::Color::red;
    Frames(4, 0.02f);  // 0.1 s not yet passed since the sample
    EXPECT_EQ(ps->main.startColor, engine::Color::red);
    // Seven frames of 0.02 s make 0.14 s since the sample. That is well past 0.1 s, so float
    // rounding in the sum can't decide the result.
    Frames(3, 0.02f);
    // The whole colour is compared: a sample writes white with the alpha, not the alpha alone, or
    // the red would still show.
    EXPECT_EQ(ps->main.startColor, engine::Color(1.0f, 1.0f, 1.0f, 0.25f));
}

TEST_F(SmallVisualsTest, AHotSurfaceCoolsOverTenSeconds) {
    engine::GameObject* o = Inactive("Hot");
    auto* renderer = o->AddComponent<engine::MeshRenderer>();
    const auto shared = Named("Metal");
    // A value other than 0 on the shared material shows two things later: that the component
    // resets its own copy at the start, and that it leaves the shared one alone.
    shared->SetFloat("_Fresnel", 0.7f);
    renderer->SetSharedMaterial(shared);
    auto* hot = o->AddComponent<HotSurface>();
    o->SetActive(true);
    Frames(1, 0.1f);
    ASSERT_TRUE(hot->Mat());
    EXPECT_FLOAT_EQ(hot->Mat()->GetFloat("_Fresnel"), 0.0f);
    EXPECT_FLOAT_EQ(shared->GetFloat("_Fresnel"), 0.7f);
    hot->SetHot(1.0f);
    Frames(1, 0.1f);
    // The first frame after SetHot still shows the full heat. The loss shows one frame later: 0.1
    // s out of ten seconds is 0.01, so 1.0 becomes 0.99.
    EXPECT_FLOAT_EQ(hot->Mat()->GetFloat("_Fresnel"), 1.0f);
    Frames(1, 0.1f);
    EXPECT_NEAR(hot->Mat()->GetFloat("_Fresnel"), 0.99f, 1e-5f);
    // Another ten seconds is slightly more than the heat left needs, so this also checks that
    // cooling stops at 0 and doesn't run below it.
    Frames(100, 0.1f);
    EXPECT_NEAR(hot->Mat()->GetFloat("_Fresnel"), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(hot->Hot(), 0.0f);
}

TEST_F(SmallVisualsTest, TexturesScrollWithGameTime) {
    // The scroll speed given to the component, and the texture offset expected once game time
    // stands at two seconds.
    struct Case {
        Vector2 xy;
        Vector2 at2s;
    };
    // A speed of zero doesn't mean a still texture: the component then scrolls at 0.5 a second
    // along x, which gives (1, 0) at two seconds. A speed that is set is used as it is: (0.1, 0.2)
    // for two seconds gives (0.2, 0.4).
    for (const Case& c : {Case{Vector2::zero, Vector2(1.0f, 0.0f)}, Case{Vector2(0.1f, 0.2f), Vector2(0.2f, 0.4f)}}) {
        engine::GameObject* o = Inactive("Scroll");
        auto* renderer = o->AddComponent<engine::MeshRenderer>();
        const auto shared = Named("Water");
        renderer->SetSharedMaterial(shared);
        o->AddComponent<AddOffsetToUV>()->_scrollSpeedXY = c.xy;
        o->SetActive(true);
        // The loop below runs for two more seconds of game time from here. Its slack of 1e-4 keeps
        // rounding in the summed 0.05 s steps from adding one frame too many.
        const float start = engine::Time::time();
        while (engine::Time::time() < start + 2.0f - 1e-4f) Frames(1, 0.05f);
        // The offset follows the game time itself, not the time since the object was activated. If
        // the second case ends at four seconds, its expected offset is (0.2, 0.4) * 2 = (0.4,
        // 0.8).
        const Vector2 expected = c.at2s * (engine::Time::time() / 2.0f);
        EXPECT_NEAR(renderer->material()->mainTextureOffset().x, expected.x, 1e-4f);
        EXPECT_NEAR(renderer->material()->mainTextureOffset().y, expected.y, 1e-4f);
        // The scroll belongs to this renderer's own material instance. Written to the shared one,
        // it would move every surface that uses it.
        EXPECT_EQ(shared->mainTextureOffset(), Vector2::zero);
    }
}

TEST_F(SmallVisualsTest, RenderQueuesGoToTheFirstMaterialsInOrder) {
    // The number of material slots, the queues given to the component, and the queue expected on
    // each slot afterwards.
    struct Case {
        int materials;
        std::vector<int> queues;
        std::vector<int> expected;
    };
    // Queues are matched to slots by index and the shorter list ends the work. With two slots and
    // one queue the second slot keeps the default 2000; with one slot and two queues the 2500 has
    // no slot and is dropped.
    const Case cases[] = {{2, {3000}, {3000, 2000}}, {1, {3000, 2500}, {3000}}, {3, {3100, 3200}, {3100, 3200, 2000}}};
    for (const Case& c : cases) {
        engine::GameObject* o = Inactive("Queued");
        auto* renderer = o->AddComponent<engine::MeshRenderer>();
        std::vector<std::shared_ptr<engine::Material>> shared;
        for (int i = 0; i < c.materials; ++i) shared.push_back(Named("M"));
        renderer->SetSharedMaterials(shared);
        o->AddComponent<SetRenderQueue>()->m_queues = c.queues;
        o->SetActive(true);
        std::vector<int> got;
        for (const auto& m : renderer->materials()) got.push_back(m->renderQueue());
        EXPECT_EQ(got, c.expected);
        for (const auto& m : shared) EXPECT_EQ(m->renderQueue(), 2000);  // own instances only
    }
}

TEST_F(SmallVisualsTest, TheShockWaveElectrifiesEachNeighbourOncePerObjectOnEveryPlay) {
    engine::PhysicsWorld::Of(engine);
    constexpr int kLayer = 8;
    const auto electric = Named("Electric");
    // One neighbour of the wave: where it stands, its layer, how many materials it starts with,
    // and how many it should have once the wave has played.
    struct Target {
        const char* name;
        Vector3 at;
        int layer;
        int materials;  // -1: no renderer
        std::size_t afterPlay;
    };
    // The first three are in reach on the right layer and gain one material each. Bare is in reach
    // but has no renderer, which must do no harm. Far is out of reach, and OtherLayer is the
    // nearest of all but on a layer outside the mask, so both keep their single material.
    const Target targets[] = {
        {"One", Vector3(1.0f, 0.0f, 0.0f), kLayer, 1, 2},   {"Two", Vector3(-1.0f, 0.0f, 0.0f), kLayer, 2, 3},
        {"Three", Vector3(0.0f, 0.0f, 1.5f), kLayer, 3, 4}, {"Bare", Vector3(0.0f, 0.0f, -1.0f), kLayer, -1, 0},
        {"Far", Vector3(5.0f, 0.0f, 0.0f), kLayer, 1, 1},   {"OtherLayer", Vector3(0.5f, 0.0f, 0.0f), 0, 1, 1},
    };
    std::vector<engine::MeshRenderer*> renderers;
    for (const Target& t : targets) {
        engine::GameObject* o = engine::GameObject::Create(t.name);
        o->transform().SetPosition(t.at);
        o->SetLayer(t.layer);
        o->AddComponent<engine::SphereCollider>(0.3f);
        engine::MeshRenderer* r = nullptr;
        if (t.materials >= 0) {
            r = o->AddComponent<engine::MeshRenderer>();
            std::vector<std::shared_ptr<engine::Material>> ms;
            for (int i = 0; i < t.materials; ++i) ms.push_back(Named("Base"));
            r->SetSharedMaterials(ms);
        }
        // Null is stored as well for a target without a renderer, so that renderers[i] and
        // targets[i] keep meaning the same object.
        renderers.push_back(r);
    }
    engine::GameObject* wave = Inactive("Wave");
    auto* ps = wave->AddComponent<engine::ParticleSystem>();
    // The system must not start by itself: the test sets the playback time by hand, and that time
    // is what the wave reacts to.
    ps->main.playOnAwake = false;
    auto* shock = wave->AddComponent<OnShockWaveColision>();
    // A layer mask with one bit per layer: 1 << 8 is 256, so layer 8 alone is searched.
    shock->e = 1 << kLayer;
    shock->electricMat = electric;
    wave->SetActive(true);
    Frames(2, engine::Time::fixedDeltaTime());

    // Checks both the size of each list and how often the electric material is in it. One goes
    // from 1 to 2 materials, so the count must be 1; Far stays at 1, so it must be 0. The search
    // is by pointer, so a copy of the material would not be counted.
    auto check = [&](const char* when) {
        for (std::size_t i = 0; i < renderers.size(); ++i) {
            if (!renderers[i]) continue;
            const auto& ms = renderers[i]->sharedMaterials();
            EXPECT_EQ(ms.size(), targets[i].afterPlay) << targets[i].name << " " << when;
            EXPECT_EQ(
                std::count(ms.begin(), ms.end(), electric),
                targets[i].afterPlay > 1 && targets[i].materials + 1 == static_cast<int>(targets[i].afterPlay) ? 1 : 0)
                << targets[i].name << " " << when;
        }
    };
    // Exactly on the limit: the wave acts only once the time is above 0.2 s, so nothing may change
    // in this frame.
    ps->SetTime(0.2f);
    Frames(1);
    EXPECT_EQ(renderers[0]->sharedMaterials().size(), 1u);  // not past 0.2 s yet
    ps->SetTime(0.25f);
    Frames(1);
    check("first play");
    // The time is past the limit in these frames too. The wave has already acted in this play and
    // must not add the material again.
    Frames(3);
    check("same play");
    // Played again: ready once the time is back at 0.2 s or less, and nothing doubles.
    ps->SetTime(0.0f);
    // This frame is needed. The component looks at the playback time once a frame, so without it
    // the time would seem to go from above 0.2 s straight to 0.3 s and the wave would never be
    // ready again.
    Frames(1);
    ps->SetTime(0.3f);
    Frames(1);
    // The same sizes as after the first play: a renderer that already has the electric material
    // doesn't get a second one.
    check("second play");
}

TEST_F(SmallVisualsTest, EnemyUnitsAreColouredAndReshapedByTheirName) {
    const auto red = Named("Red");
    const auto newMesh = std::make_shared<engine::Mesh>(engine::PrimitiveShape::Sphere, "EnemyHead");
    const auto newSkinned = std::make_shared<engine::Mesh>(engine::PrimitiveShape::Cylinder, "EnemyBody");
    const auto enemyTexture = std::make_shared<engine::Texture2D>(2, 2);
    // The object's name and whether that name makes it an enemy.
    struct Case {
        const char* name;
        bool enemy;
    };
    // The name has to begin with the enemy word: Bot_Enemy contains it further on and is treated
    // like Player.
    for (const Case& c : {Case{"Enemy_Bot3", true}, Case{"Player", false}, Case{"Bot_Enemy", false}}) {
        engine::GameObject* o = Inactive(c.name);
        auto* body = o->AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Box);
        const auto own = Named("Own");
        body->SetSharedMaterial(own);
        auto* byMaterial = o->AddComponent<ChangeUnitMaterialByTeamSide>();
        // The empty entry checks that a list slot left unassigned is passed over and doesn't stop
        // the others.
        byMaterial->_renderersToChangeMaterial = {body, nullptr};
        byMaterial->RedColorMaterial = red;
        engine::GameObject* head = engine::GameObject::Create("Head");
        head->transform().SetParent(&o->transform(), false);
        // The head has a renderer besides its mesh filter because the two must change together, as
        // checked below.
        auto* headRenderer = head->AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Box);
        auto* filter = head->AddComponent<engine::MeshFilter>();
        engine::GameObject* skin = engine::GameObject::Create("Skin");
        skin->transform().SetParent(&o->transform(), false);
        auto* skinned = skin->AddComponent<engine::SkinnedMeshRenderer>(engine::PrimitiveShape::Box);
        auto* byMesh = o->AddComponent<ChangeUnitMeshesByTeamSide>();
        byMesh->RenderersToChangeMaterial = {filter, nullptr};
        byMesh->NewMeshes = {newMesh};  // shorter than the list: the rest are left
        byMesh->SkinnedRenderersToChangeMaterial = {skinned};
        byMesh->NewSkinnedMeshes = {newSkinned};
        o->SetActive(true);
        Frames(1);
        // Comparing the result with the flag tests both directions at once: an enemy must get the
        // red material, and anyone else must keep their own.
        EXPECT_EQ(body->sharedMaterial() == red, c.enemy) << c.name;
        EXPECT_EQ(filter->sharedMesh() == newMesh, c.enemy) << c.name;
        // Swapping the mesh alone is not enough: the renderer on the same object has its own
        // shape, which must go from Box to the Sphere of the new mesh.
        EXPECT_EQ(headRenderer->shape == engine::PrimitiveShape::Sphere, c.enemy) << c.name;
        EXPECT_EQ(skinned->sharedMesh() == newSkinned, c.enemy) << c.name;
        EXPECT_EQ(skinned->shape == engine::PrimitiveShape::Cylinder, c.enemy) << c.name;
    }

    // The texture goes by the name of the unit's parent.
    for (const Case& c : {Case{"Enemy_x", true}, Case{"Players", false}}) {
        // Only this parent has a name that tells the side. The unit below is always called Unit,
        // so a component reading the unit's own name would fail the enemy case.
        engine::GameObject* team = engine::GameObject::Create(c.name);
        engine::GameObject* unitObject = engine::GameObject::Create("Unit");
        unitObject->transform().SetParent(&team->transform(), false);
        unitObject->AddComponent<BodyUnit>()->SetEnabled(false);
        // Kept inactive until it hangs under the unit, so that the chain from model to unit to
        // team is complete when the component starts.
        engine::GameObject* model = Inactive("Model");
        model->transform().SetParent(&unitObject->transform(), false);
        auto* renderer = model->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterial(Named("Skin"));
        // The list is indexed by side, with the enemy texture in slot 1. The other side's slot is
        // left empty here.
        model->AddComponent<ChangeTexture>()->texture = {nullptr, enemyTexture};
        model->SetActive(true);
        Frames(1);
        EXPECT_EQ(renderer->sharedMaterial()->mainTexture() == enemyTexture, c.enemy) << c.name;
    }
}

TEST_F(SmallVisualsTest, TheProjectorFlipsEveryPeriod) {
    engine::GameObject* o = Inactive("Flicker");
    auto* projector = o->AddComponent<engine::Projector>();
    projector->material = Named("Glow");
    o->AddComponent<WFX_LightProjectorFlicker>();
    o->SetActive(true);
    Frames(1, 0.01f);
    EXPECT_FALSE(projector->enabled());  // toggled at the start
    std::vector<bool> states;
    // The first frame, which switched the projector off, counts towards the period. So four more
    // frames stay off, the next five are on, five are off again, and the fifteenth is on.
    for (int i = 0; i < 15; ++i) {
        Frames(1, 0.01f);
        states.push_back(projector->enabled());
    }
    // 0.05 s at 0.01 s a frame: a flip every fifth frame.
    const std::vector<bool> expected{false, false, false, false, true,  true,  true, true,
                                     true,  false, false, false, false, false, true};
    EXPECT_EQ(states, expected);
}

TEST_F(SmallVisualsTest, LightsFollowTheEffectsSetting) {
    // The setting is static and outlives the objects of a pass, so each pass sets it before its
    // objects are activated. The loop ends with the effects switched on.
    for (bool on : {false, true}) {
        StaticVariableHolder::SetEffectsSettings(on);
        engine::GameObject* withLight = Inactive("Fire");
        auto* light = withLight->AddComponent<engine::Light>();
        withLight->AddComponent<FireLightSettings>()->Light = light;
        withLight->SetActive(true);
        // Without a light assigned the component switches its whole object instead. With one
        // assigned, only the light goes off and the object stays active.
        engine::GameObject* bare = Inactive("Glow");
        bare->AddComponent<FireLightSettings>();
        bare->SetActive(true);
        Frames(1);
        EXPECT_EQ(light->enabled(), on);
        EXPECT_TRUE(withLight->activeSelf());
        EXPECT_EQ(bare->activeSelf(), on);
    }
}

TEST_F(SmallVisualsTest, PropsFaceAndFollowTheCameraAndTheLevel) {
    auto* hub = engine::GameObject::Create("GameControllers")->AddComponent<GameControllers>();
    engine::GameObject* levelObject = engine::GameObject::Create("Level");
    auto* level = levelObject->AddComponent<Level>();
    level->LevelHeight = engine::GameObject::Create("LevelHeight");
    level->LevelHeight->transform().SetPosition(Vector3(0.0f, 2.0f, 0.0f));
    // The components under test are not handed the level directly, so it has to be set on the hub
    // before they run.
    hub->Level = level;
    engine::GameObject* rigObject = engine::GameObject::Create("Rig");
    // The rig is turned differently from the camera, so that the billboard's rotation shows which
    // of the two it copies.
    rigObject->transform().SetRotation(Quaternion::Euler(60.0f, 45.0f, 0.0f));
    auto* rig = rigObject->AddComponent<LevelCameraController>();
    // Disabled so that the controller doesn't steer the rig and the rotation set above stays.
    rig->SetEnabled(false);
    engine::GameObject* camObject = engine::GameObject::Create("Camera");
    camObject->SetTag("MainCamera");
    camObject->transform().SetRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));  // looks along +x
    auto* cam = camObject->AddComponent<engine::Camera>();
    (void)cam;

    // In front of its target towards the camera.
    engine::GameObject* target = engine::GameObject::Create("Target");
    target->transform().SetPosition(Vector3(3.0f, 0.0f, 0.0f));
    engine::GameObject* offsetObject = Inactive("Offset");
    auto* offset = offsetObject->AddComponent<OffsetByCameraZ>();
    offset->target = target;
    offset->offset = 2.0f;
    // Makes the component work out the position again as the target moves; the second half of the
    // test depends on it.
    offset->UpdateValue = true;
    offsetObject->SetActive(true);
    // A projectile light over the ground; a billboard turned as the rig.
    engine::GameObject* light = engine::GameObject::Create("ProjectileLight");
    light->transform().SetPosition(Vector3(5.0f, 9.0f, 1.0f));
    light->AddComponent<ProjectileLight>();
    engine::GameObject* board = Inactive("Board");
    board->AddComponent<LookAtCamera>();
    board->SetActive(true);
    // A follower keeping its offset; particles bouncing off the level.
    engine::GameObject* follower = Inactive("Follower");
    follower->transform().SetPosition(Vector3(3.0f, 1.0f, 1.0f));
    // The offset to keep comes from the starting positions: (3, 1, 1) - (3, 0, 0) = (0, 1, 1).
    // With the target later at (3, 0, 4) the follower belongs at (3, 1, 5).
    follower->AddComponent<PointFollowTargetForCamera>()->target = target;
    follower->SetActive(true);
    engine::GameObject* sparks = Inactive("Sparks");
    auto* ps = sparks->AddComponent<engine::ParticleSystem>();
    sparks->AddComponent<AssignLevelFloorToParticle>()->FillVariables();
    sparks->SetActive(true);
    // A glow facing the camera with world up.
    engine::GameObject* glowObject = Inactive("Glow");
    glowObject->AddComponent<ProjectileGlow>();
    glowObject->SetActive(true);

    Frames(1, engine::Time::fixedDeltaTime());
    // The camera looks along +x, so two units towards it means two units back along x: 3 - 2 = 1.
    EXPECT_VEC3_NEAR(offsetObject->transform().position(), Vector3(1.0f, 0.0f, 0.0f), 1e-5f);
    // Only the height changes, to 0.1 above the level height of 2. The x and z of the projectile
    // are kept.
    EXPECT_VEC3_NEAR(light->transform().position(), Vector3(5.0f, 2.1f, 1.0f), 1e-5f);
    EXPECT_LT(Quaternion::Angle(board->transform().rotation(), rigObject->transform().rotation()), 0.01f);
    // The step of five units goes along the world's -z and doesn't turn with the rig, whose
    // rotation the board has just taken.
    EXPECT_VEC3_NEAR(board->transform().position(), Vector3(0.0f, 0.0f, -5.0f), 1e-5f);
    EXPECT_EQ(ps->collision.GetPlane(0), &levelObject->transform());
    // Glow and camera are both left at the origin, so the direction can't come from their
    // positions: it is the camera's view direction reversed.
    EXPECT_VEC3_NEAR(glowObject->transform().forward(), Vector3(-1.0f, 0.0f, 0.0f), 1e-5f);

    target->transform().SetPosition(Vector3(3.0f, 0.0f, 4.0f));
    Frames(1, engine::Time::fixedDeltaTime());
    EXPECT_VEC3_NEAR(offsetObject->transform().position(), Vector3(1.0f, 0.0f, 4.0f), 1e-5f);
    EXPECT_VEC3_NEAR(follower->transform().position(), Vector3(3.0f, 1.0f, 5.0f), 1e-5f);
}

TEST_F(SmallVisualsTest, TheBackgroundDriftsAgainstTheRigFromWhereItWasFirstSeen) {
    engine::GameObject* rigObject = engine::GameObject::Create("Rig");
    auto* rig = rigObject->AddComponent<LevelCameraController>();
    rig->SetEnabled(false);
    // The z of 20 is there to have no effect: the drift may only use the part along the rig's x
    // axis.
    rig->SetLocalPosition(Vector3(40.0f, 0.0f, 20.0f));
    engine::GameObject* back = Inactive("Background");
    back->transform().SetPosition(Vector3(1.0f, 3.0f, 2.0f));
    back->AddComponent<ParallaxBackground>();
    back->SetActive(true);
    Frames(1, 0.02f);
    // The first frame takes the rig's position as its base: no offset.
    EXPECT_VEC3_NEAR(back->transform().position(), Vector3(1.0f, 3.0f, 2.0f), 1e-5f);
    // Later frames ease a tenth of the rig's position in, against its right (x) axis.
    Frames(200, 0.02f);
    // A tenth of 40 is 4, taken off the starting x of 1, while y and z stay. The 200 frames make
    // four seconds, enough for the easing to come within the tolerance.
    EXPECT_VEC3_NEAR(back->transform().position(), Vector3(1.0f - 4.0f, 3.0f, 2.0f), 1e-3f);
}

}  // namespace
