// The blob shadow's offset by the light's angle, the projector shadow kept under its unit
// without its turn, and the pool of hit ripples.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "presentation/visual/Shadows.h"
#include "tests/presentation/visual/VisualFixture.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;

// Checks three separate effects by placing objects at known poses, running frames and reading back
// transforms, material values and active flags. The blob shadow turns the light's axes into a
// material offset and, if allowed, a small shift of position. The projector's controller copies a
// position each frame but cancels the unit's turn, and reports missing references through the
// fixture's problems list. The ripples form a fixed pool in which a hit takes a free entry that
// hides itself again after a second, so those checks depend on exact elapsed time.
class ShadowsTest : public VisualTest {};

TEST_F(ShadowsTest, TheBlobOffsetFollowsTheLightsAngle) {
    // The shadow is given no reference to this light, so the light has to exist before the
    // shadow's object is activated.
    engine::GameObject* lightObject = engine::GameObject::Create("Light");
    lightObject->AddComponent<engine::Light>();
    struct Case {
        Quaternion light;  // the shadow stays unturned: its right is +x
        bool move;
        Vector4 offset;
    };
    // Each offset is half a dot product with the shadow's right: x uses the light's up and y uses
    // the light's right. At 60 degrees about up, y is 0.5 * cos(60) = 0.25 and x stays 0.
    const Case cases[] = {
        // Light unturned: its up is perpendicular to the shadow's right, its right along it.
        {Quaternion::identity, false, Vector4(0.0f, 0.5f, 0.0f, 0.0f)},
        // Rolled 90 degrees: its up lies along -x, its right along +y.
        {Quaternion::Euler(0.0f, 0.0f, 90.0f), true, Vector4(-0.5f, 0.0f, 0.0f, 0.0f)},
        // Turned 60 degrees about up: the right is 60 degrees off.
        {Quaternion::Euler(0.0f, 60.0f, 0.0f), true, Vector4(0.0f, 0.25f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        lightObject->transform().SetRotation(c.light);
        engine::GameObject* o = Inactive("Blob");
        o->transform().SetLocalPosition(Vector3(1.0f, 0.0f, 2.0f));
        auto* renderer = o->AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Quad);
        const auto shared = std::make_shared<engine::Material>();
        renderer->SetSharedMaterial(shared);
        auto* shadow = o->AddComponent<Shadow>();
        shadow->CanShadowMove = c.move;
        o->SetActive(true);
        Frames(1);
        ASSERT_TRUE(shadow->Mat());
        // The offset goes into the shadow's own copy of the material. Written to the shared one,
        // it would shift each renderer that uses that material.
        EXPECT_NE(shadow->Mat(), shared);
        EXPECT_FALSE(shared->HasProperty("_Offset"));
        const Vector4 offset = shadow->Mat()->GetVector("_Offset");
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(offset[i], c.offset[i], 1e-5f);
        // A moving shadow shifts by a tenth of its offset, with the offset's y applied along z:
        // the rolled light gives (0.95, 0, 2) and the 60-degree one (1, 0, 2.025).
        const Vector3 expected =
            c.move ? Vector3(1.0f + 0.1f * c.offset.x, 0.0f, 2.0f + 0.1f * c.offset.y) : Vector3(1.0f, 0.0f, 2.0f);
        EXPECT_VEC3_NEAR(o->transform().localPosition(), expected, 1e-5f);
        engine::Object::Destroy(o);
        Frames(1);
    }
}

TEST_F(ShadowsTest, TheProjectorStaysUnderTheUnitWithoutItsTurn) {
    engine::GameObject* unit = engine::GameObject::Create("Unit");
    unit->transform().SetPosition(Vector3(4.0f, 0.0f, 6.0f));
    unit->transform().SetRotation(Quaternion::Euler(0.0f, 30.0f, 0.0f));
    engine::GameObject* follow = engine::GameObject::Create("ShadowPos");
    follow->transform().SetParent(&unit->transform(), false);
    follow->transform().SetLocalPosition(Vector3(0.0f, 0.0f, 1.0f));
    // The folder is not a child of the unit, so it neither moves nor turns with it by itself; the
    // controller has to carry the position over.
    engine::GameObject* folder = engine::GameObject::Create("ShadowFolder");
    engine::GameObject* projector = engine::GameObject::Create("Projector");
    projector->transform().SetParent(&folder->transform(), false);
    projector->transform().SetLocalEulerAngles(Vector3(60.0f, 15.0f, 0.0f));
    projector->AddComponent<engine::Projector>();
    auto* controller = unit->AddComponent<ShadowUnitController>();
    controller->SetShadowPos(&follow->transform());
    controller->SetShadowFolder(&folder->transform());
    Frames(1);
    // The unit's 30-degree turn swings the follow point to about (4.5, 0, 6.87), so copying the
    // unit's own position would fail here.
    EXPECT_VEC3_NEAR(folder->transform().position(), follow->transform().position(), 1e-5f);
    const Vector3 e = projector->transform().localEulerAngles();
    EXPECT_NEAR(e.x, 60.0f, 1e-3f);
    EXPECT_NEAR(e.y, 15.0f, 1e-3f);
    // The projector's z angle must be the unit's turn negated. It may read as -30 or 330, and
    // adding 30 + 360 brings either one to a multiple of 360.
    EXPECT_NEAR(std::fmod(e.z + 30.0f + 360.0f, 360.0f), 0.0f, 1e-2f);
    EXPECT_EQ(controller->ShadowProjector(), &projector->transform());
    EXPECT_TRUE(problems.empty());

    // Hiding works on the whole folder, which takes the projector below it along.
    controller->ShowShadow(false);
    EXPECT_FALSE(folder->activeSelf());
}

TEST_F(ShadowsTest, AMissingFolderIsReportedAndNothingMoves) {
    engine::GameObject* unit = engine::GameObject::Create("Unit");
    engine::GameObject* follow = engine::GameObject::Create("ShadowPos");
    follow->transform().SetPosition(Vector3(1.0f, 0.0f, 0.0f));
    auto* controller = unit->AddComponent<ShadowUnitController>();
    controller->SetShadowPos(&follow->transform());
    Frames(1);
    ASSERT_FALSE(problems.empty());
    // Searches the list instead of comparing it whole, because one frame can report several
    // missing references.
    EXPECT_TRUE(std::find(problems.begin(), problems.end(), ShadowUnitController::NoFolderError) != problems.end());
    // Cleared so that the second half can only pass on new messages. It now has a folder, but no
    // follow point and no projector inside the folder, and both must be reported in the same
    // frame.
    problems.clear();
    engine::GameObject* folder = engine::GameObject::Create("EmptyFolder");
    controller->SetShadowFolder(&folder->transform());
    controller->SetShadowPos(nullptr);
    Frames(1);
    EXPECT_TRUE(std::find(problems.begin(), problems.end(), ShadowUnitController::NoPosError) != problems.end());
    EXPECT_TRUE(std::find(problems.begin(), problems.end(), ShadowUnitController::NoProjectorError) != problems.end());
    EXPECT_EQ(folder->transform().position(), Vector3::zero);
}

class ShieldTest : public ShadowsTest {
protected:
    // Registers an inactive ripple template and sets it before the unit is activated, because the
    // pool is filled from it at start-up. The frame that follows lets that happen, so callers get
    // a full pool with nothing showing.
    ShieldAnimation* Unit() {
        engine::Resources::RegisterTemplate("Test/ShieldRipple", [](engine::GameObject& root) {
            root.SetActive(false);
            root.AddComponent<ShieldObject>();
        });
        engine::GameObject* o = Inactive("Unit");
        auto* shield = o->AddComponent<ShieldAnimation>();
        shield->Shield = engine::Resources::LoadTemplate("Test/ShieldRipple");
        o->SetActive(true);
        Frames(1);
        return shield;
    }
    // Counts active ripples; an inactive object is what marks a pool entry as free.
    static int Showing(const ShieldAnimation& s) {
        return static_cast<int>(std::count_if(s.Shields().begin(), s.Shields().end(),
                                              [](const auto& r) { return r->gameObject().activeSelf(); }));
    }
};

TEST_F(ShieldTest, FiveRipplesShowAndASixthHitInTheSameSecondShowsNothing) {
    ShieldAnimation* shield = Unit();
    ASSERT_EQ(shield->Shields().size(), 5u);
    for (const auto& r : shield->Shields()) EXPECT_EQ(r->transform().parent(), &shield->transform());
    EXPECT_EQ(Showing(*shield), 0);

    shield->Hit(Vector3(1.0f, 0.0f, 0.0f));
    // The hit direction is scaled to a distance of 5 from the unit, which stands at the origin
    // here.
    EXPECT_EQ(shield->Shields()[0]->HitPoint(), Vector3(5.0f, 0.0f, 0.0f));
    // With the hit above, this makes six. Those at 0.1 to 0.4 s take ripples 1 to 4, and the one
    // at 0.5 s finds the pool full and is dropped, so ripple 0 keeps its first hit point.
    for (int i = 0; i < 5; ++i) {
        Frames(1, 0.1f);
        shield->Hit(Vector3(0.0f, 0.0f, 1.0f));
    }
    EXPECT_EQ(Showing(*shield), 5);
    // A ripple faces its hit point.
    Frames(1, 0.02f);
    EXPECT_VEC3_NEAR(shield->Shields()[0]->transform().forward(), Vector3(1.0f, 0.0f, 0.0f), 1e-4f);

    // A second after it showed, the first ripple is free again and takes the next hit.
    Frames(5, 0.1f);
    EXPECT_TRUE(shield->Shields()[1]->gameObject().activeSelf());
    EXPECT_FALSE(shield->Shields()[0]->gameObject().activeSelf());
    shield->Hit(Vector3(-1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(shield->Shields()[0]->gameObject().activeSelf());
    EXPECT_EQ(shield->Shields()[0]->HitPoint(), Vector3(-5.0f, 0.0f, 0.0f));
    // Two more seconds outlast even the ripple just reused, so the pool must be entirely free
    // again.
    Frames(20, 0.1f);
    EXPECT_EQ(Showing(*shield), 0);
}

}  // namespace
