// Grass stealth: states for a character entering, inside and leaving grass, the reveal, and
// the bots' target filter.
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "tests/units/UnitsFixture.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/Module.h"
#include "units/combat/ModuleController.h"
#include "units/combat/WeaponBackHolder.h"
#include "units/visual/CharacterAnimation.h"
#include "units/visual/VisionState.h"

using engine::Vector3;
using Modules::Core::Module;
using Modules::Core::ModuleController;

namespace {

// A character whose skin model carries the stealth component, with a weapon in its hand, one
// on its back and a name label; a patch of grass 10 m away.
class Grass : public unitstest::UnitWorld {
protected:
    // Plain pointers into one built character, so that tests can look at its parts. The scene owns
    // the objects; the struct can be copied freely but must not outlive them.
    struct Character {
        CharacterUnit* unit = nullptr;
        VisionState* vision = nullptr;
        HealthUnitController* health = nullptr;
        ModuleController* slot = nullptr;
        Module* module = nullptr;
        std::vector<engine::MeshRenderer*> skin;
        // Belongs to the same model as the skin but must stay shown in the grass, which makes it
        // the counter-check for the choice of skin parts.
        engine::MeshRenderer* eyes = nullptr;
        engine::MeshRenderer* back = nullptr;
        engine::MeshRenderer* weapon = nullptr;
        TextLabel* label = nullptr;
        engine::GameObject* model = nullptr;
    };

    void SetUp() override {
        UnitWorld::SetUp();
        engine::GameObject* grass = engine::GameObject::Create("Grass");
        grass->SetTag("Grass");
        grass->transform().SetPosition(kGrass);
        // A trigger reports contact without blocking, so characters can be placed in the patch.
        grass->AddComponent<engine::BoxCollider>(Vector3(4.0f, 2.0f, 4.0f))->SetIsTrigger(true);
        // Four separate materials, because the tests tell by pointer which one a renderer is
        // using.
        for (auto* m : {&skinNormal, &skinTransparent, &weaponNormal, &weaponTransparent})
            *m = std::make_shared<engine::Material>();
    }

    // Builds the character at `at`, then runs one step before returning it. Unit, label, weapon
    // and model are siblings under one root, so hiding one of them does not hide the others
    // through the hierarchy.
    Character Make(UnitOwner owner, const Vector3& at) {
        Character c;
        engine::BuildObject("CharacterRoot", [&](engine::GameObject& root) {
            root.transform().SetPosition(at);
            engine::GameObject* body = engine::GameObject::Create("Unit");
            body->transform().SetParent(&root.transform(), false);
            c.health = body->AddComponent<HealthUnitController>();
            c.slot = body->AddComponent<ModuleController>();
            // The slot and the module below are disabled components. The tests raise their events
            // by hand, so no real shooting is needed.
            c.slot->SetEnabled(false);
            c.unit = body->AddComponent<CharacterUnit>();
            c.unit->SetIsPlayer(owner);
            c.unit->PlayerName = "unit";
            c.unit->ModuleController = c.slot;
            c.slot->Unit = c.unit;

            engine::GameObject* labelObject = engine::GameObject::Create("Label");
            labelObject->transform().SetParent(&root.transform(), false);
            c.label = labelObject->AddComponent<TextLabel>();
            c.unit->NickNameText = c.label;

            engine::GameObject* weaponObject = engine::GameObject::Create("Weapon");
            weaponObject->transform().SetParent(&root.transform(), false);
            c.module = weaponObject->AddComponent<Module>();
            c.module->SetEnabled(false);
            c.weapon = weaponObject->AddComponent<engine::MeshRenderer>();
            c.slot->ActiveModule = c.module;

            c.model = engine::GameObject::Create("Skin");
            c.model->transform().SetParent(&root.transform(), false);
            // The model has its own body and capsule, so it is the model and not the root that
            // touches the grass. With a height of 1.8 and the centre at 0.9, the capsule starts at
            // the model's origin.
            c.model->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
            c.model->AddComponent<engine::CapsuleCollider>(0.4f, 1.8f, 1, Vector3(0.0f, 0.9f, 0.0f));
            auto* animation = c.model->AddComponent<CharacterAnimation>();
            animation->Unit = c.unit;
            animation->ModuleController = c.slot;
            // VisionState is handed nothing but materials here. The unit and the slot are set on
            // the CharacterAnimation beside it on the same object.
            c.vision = c.model->AddComponent<VisionState>();
            c.vision->SkinNormalMaterial = skinNormal;
            c.vision->SkinTransparentMaterial = skinTransparent;
            c.vision->WeaponNormalMaterial = weaponNormal;
            c.vision->WeaponTransparentMaterial = weaponTransparent;
            // These names matter: the skin renderers are picked by name, so renaming a part would
            // leave it visible in the grass.
            for (const char* name : {"polySurface12", "astronaut_body"}) {
                engine::GameObject* part = engine::GameObject::Create(name);
                part->transform().SetParent(&c.model->transform(), false);
                c.skin.push_back(part->AddComponent<engine::MeshRenderer>());
            }
            engine::GameObject* eyes = engine::GameObject::Create("Eyes");
            eyes->transform().SetParent(&c.model->transform(), false);
            c.eyes = eyes->AddComponent<engine::MeshRenderer>();
            engine::GameObject* holder = engine::GameObject::Create("Back");
            holder->transform().SetParent(&c.model->transform(), false);
            // The rifle's renderer sits on a child of the holder, so the component must look below
            // the holder to hide what hangs on the back.
            holder->AddComponent<Modules::Core::WeaponBackHolder>();
            engine::GameObject* backModel = engine::GameObject::Create("BackRifle");
            backModel->transform().SetParent(&holder->transform(), false);
            c.back = backModel->AddComponent<engine::MeshRenderer>();
            c.unit->Visual = c.model;
        });
        Step();
        return c;
    }

    // Moves the model alone and leaves the root and the unit's object where they were. Two steps
    // follow so that entering or leaving the trigger has taken effect before the caller checks.
    void MoveTo(const Character& c, const Vector3& p) {
        c.model->transform().SetPosition(p);
        Step(2);
    }

    bool SkinShown(const Character& c) const {
        // all_of is true for an empty list, so the result means something only because Make adds
        // two skin parts.
        return std::all_of(c.skin.begin(), c.skin.end(), [](auto* r) { return r->enabled(); });
    }

    static inline const Vector3 kGrass{10.0f, 0.0f, 0.0f};
    std::shared_ptr<engine::Material> skinNormal, skinTransparent, weaponNormal, weaponTransparent;
};

}  // namespace

TEST_F(Grass, AnotherCharacterVanishesInsideAndReturnsOutside) {
    Character c = Make(UnitOwner::Bot, Vector3::zero);
    EXPECT_EQ(c.vision->CurrentVisibleState(), VisibleState::Visible);
    EXPECT_EQ(c.vision->skinRenderersList.size(), 2u);  // by name: not the eyes

    MoveTo(c, kGrass);
    EXPECT_TRUE(c.vision->inGrass);
    EXPECT_EQ(c.vision->CurrentVisibleState(), VisibleState::Invisible);
    EXPECT_FALSE(SkinShown(c));
    // Vanishing switches off chosen renderers and not the whole model: skin, back weapon, held
    // weapon and label go, the eyes stay.
    EXPECT_TRUE(c.eyes->enabled());
    EXPECT_FALSE(c.back->enabled());
    EXPECT_FALSE(c.weapon->enabled());
    EXPECT_FALSE(c.label->gameObject().activeSelf());
    EXPECT_NE(c.skin[0]->sharedMaterial(), skinTransparent);  // materials are the local player's concern

    Step(50);  // staying inside changes nothing
    EXPECT_EQ(c.vision->CurrentVisibleState(), VisibleState::Invisible);

    MoveTo(c, Vector3::zero);
    EXPECT_FALSE(c.vision->inGrass);
    EXPECT_EQ(c.vision->CurrentVisibleState(), VisibleState::Visible);
    EXPECT_TRUE(SkinShown(c));
    EXPECT_TRUE(c.back->enabled());
    EXPECT_TRUE(c.weapon->enabled());
    EXPECT_TRUE(c.label->gameObject().activeSelf());
}

TEST_F(Grass, TheLocalPlayerTurnsHalfTransparentAndKeepsItsLabel) {
    Character c = Make(UnitOwner::Player, Vector3::zero);
    MoveTo(c, kGrass);
    // The local player's own character stays drawn in the grass. It changes materials where others
    // have their renderers switched off, and the state is HalfVisible instead of Invisible.
    EXPECT_EQ(c.vision->CurrentVisibleState(), VisibleState::HalfVisible);
    EXPECT_TRUE(SkinShown(c));
    EXPECT_TRUE(c.label->gameObject().activeSelf());
    for (auto* r : c.skin) EXPECT_EQ(r->sharedMaterial(), skinTransparent);
    EXPECT_EQ(c.back->sharedMaterial(), weaponTransparent);
    EXPECT_EQ(c.weapon->sharedMaterial(), weaponTransparent);
    MoveTo(c, Vector3::zero);
    EXPECT_EQ(c.vision->CurrentVisibleState(), VisibleState::Visible);
    for (auto* r : c.skin) EXPECT_EQ(r->sharedMaterial(), skinNormal);
    EXPECT_EQ(c.weapon->sharedMaterial(), weaponNormal);
}

TEST_F(Grass, ShotsRevealForThreeSecondsAfterTheLast) {
    Character c = Make(UnitOwner::Bot, kGrass);
    Step(2);
    ASSERT_EQ(c.vision->CurrentVisibleState(), VisibleState::Invisible);
    for (int shot = 0; shot < 3; ++shot) {  // at 0, 1 and 2 s
        if (shot > 0) Step(50);
        // The state is checked with no step in between, so the reveal must happen inside the event
        // call itself.
        c.module->OnEveryShoot.Invoke(0);
        EXPECT_EQ(c.vision->CurrentVisibleState(), VisibleState::Visible);
    }
    // 145 steps are 2.9 s. A reveal counted from the first shot would have ended at 3 s, so being
    // visible at 4.9 s shows that each shot starts the three seconds again.
    Step(145);  // 4.9 s: 2.9 s after the last shot
    EXPECT_EQ(c.vision->CurrentVisibleState(), VisibleState::Visible);
    EXPECT_TRUE(SkinShown(c));
    Step(10);  // 5.1 s
    EXPECT_EQ(c.vision->CurrentVisibleState(), VisibleState::Invisible);
    EXPECT_FALSE(SkinShown(c));
}

TEST_F(Grass, HitsAndHandStrikesRevealToo) {
    Character c = Make(UnitOwner::Bot, kGrass);
    Step(2);
    c.health->OnApplyDamageNoNetwork.Invoke();
    EXPECT_EQ(c.vision->CurrentVisibleState(), VisibleState::Visible);
    // 155 steps are 3.1 s, just past the reveal, so the hand strike below starts from a hidden
    // character.
    Step(155);
    EXPECT_EQ(c.vision->CurrentVisibleState(), VisibleState::Invisible);
    c.slot->FightHandAction.Invoke();
    EXPECT_EQ(c.vision->CurrentVisibleState(), VisibleState::Visible);
    // Out of the grass a reveal starts nothing.
    MoveTo(c, Vector3::zero);
    // 3.2 s let the hide still pending from the hand strike run out. Without this the check after
    // the shot could not tell an old pending state from a new one.
    Step(160);
    ASSERT_FALSE(c.vision->HasPendingState());
    c.module->OnEveryShoot.Invoke(1);
    EXPECT_FALSE(c.vision->HasPendingState());
    EXPECT_EQ(c.vision->CurrentVisibleState(), VisibleState::Visible);
}

TEST_F(Grass, LeavingDuringTheRevealStaysVisible) {
    for (UnitOwner owner : {UnitOwner::Bot, UnitOwner::Player}) {
        // The two owners get places on either side of the patch centre, at z = -1 and z = 1, both
        // still in the grass.
        Character c = Make(owner, kGrass + Vector3(0.0f, 0.0f, owner == UnitOwner::Bot ? -1.0f : 1.0f));
        Step(2);
        c.module->OnEveryShoot.Invoke(0);
        Step(25);
        MoveTo(c, Vector3(-20.0f, 0.0f, 0.0f));
        // The shot's 3 s run out during this wait: 25 + 2 + 150 steps are 3.54 s. The hidden state
        // falls due with the character already outside and must not be applied.
        Step(150);  // the pending hidden state fires out of the grass
        EXPECT_EQ(c.vision->CurrentVisibleState(), VisibleState::Visible) << static_cast<int>(owner);
        EXPECT_TRUE(SkinShown(c));
        // Materials are checked for the player alone, since other characters never swap theirs.
        if (owner == UnitOwner::Player) {
            EXPECT_EQ(c.skin[0]->sharedMaterial(), skinNormal);
        }
        EXPECT_TRUE(VisionState::IsVisibleTarget(*c.unit));
    }
}

TEST_F(Grass, BotsIgnoreTargetsThatAreNotFullyVisible) {
    Character visible = Make(UnitOwner::Enemy, Vector3::zero);
    Character hidden = Make(UnitOwner::Enemy, kGrass);
    Character half = Make(UnitOwner::Player, kGrass + Vector3(0.0f, 0.0f, 1.0f));
    // A unit without the stealth component has no state to ask for, and the filter must keep it as
    // a target.
    UnitBase* plain = MakeUnit<CharacterUnit>({Vector3(3.0f, 0.0f, 0.0f), UnitOwner::Bot});  // no stealth component
    Step(2);
    ASSERT_EQ(half.vision->CurrentVisibleState(), VisibleState::HalfVisible);
    std::vector<engine::Ref<UnitBase>> targets{visible.unit, hidden.unit, half.unit, plain};
    // Filters the list in place. The half-visible player is dropped along with the hidden one,
    // although it is still drawn on its own screen, and the two that remain keep their order.
    VisionState::RemoveFromTargetIfInvisible(targets);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0], visible.unit);
    EXPECT_EQ(targets[1], plain);
}
