// Skins worn from the account or at random and replicated, emotes shown to other clients, the
// character animator driven by movement and weapons.
#include <gtest/gtest.h>

#include <set>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/math/Random.h"
#include "engine/render/ParticleSystem.h"
#include "tests/units/UnitsFixture.h"
#include "tests/units/replication/ReplicationScene.h"
#include "units/combat/ModuleController.h"
#include "units/visual/ChangeSkin.h"
#include "units/visual/CharacterAnimation.h"
#include "units/visual/DropUnitAnimation.h"
#include "units/visual/ShowEmotion.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Sits on each skin model so that the skin set-up has a follower to find. It only keeps the
// transform it is given, which a test compares with the unit's own.
class FollowProbe : public engine::Component, public ISmoothFollow {
public:
    engine::Transform* target = nullptr;
    void SetFollowTarget(engine::Transform* t) override { target = t; }
};

// Put into AIControlLogicByDistance before the first step, it keeps the model it is told about, so
// a test can see that the worn skin was reported there.
class VisualHolderProbe : public engine::Component, public IUnitVisualHolder {
public:
    engine::GameObject* visual = nullptr;
    void SetVisual(engine::GameObject* v) override { visual = v; }
};

// The order counts: each path's place here becomes its index in ChangeSkin::Skins, so 0 is
// Default, 1 Red, 2 Blue, and 3 is the first index out of range.
const char* kSkinPaths[] = {"Skins/Test/Default", "Skins/Test/Red", "Skins/Test/Blue"};
const char* kSkinnedPath = "Prefabs/Test/Replication/SkinnedCharacter";

// Registers the three skins and the character that wears them. The character's builder loads the
// skins by path, so this has to run before anything spawns kSkinnedPath.
void RegisterSkins() {
    for (const char* path : kSkinPaths)
        engine::Resources::RegisterTemplate(path, [path](engine::GameObject& root) {
            // The path doubles as the model's name, which is how the tests tell one worn skin from
            // another.
            root.SetName(path);
            root.AddComponent<FollowProbe>();
            auto* animation = root.AddComponent<CharacterAnimation>();
            // The hand becomes the model's ModulePoint. Each model has its own, so a test can
            // check that the weapon slot was pointed at the hand of the skin being worn.
            engine::GameObject* hand = engine::GameObject::Create("Hand");
            hand->transform().SetParent(&root.transform(), false);
            animation->ModulePoint = hand;
        });
    // A character with its skin switcher and emotes, as the spawner creates it.
    engine::Resources::RegisterTemplate(kSkinnedPath, [](engine::GameObject& root) {
        root.SetName("SkinnedRoot");
        engine::GameObject* body = unitrep::MakeChild(root, "Unit");
        auto* slot = body->AddComponent<Modules::Core::ModuleController>();
        // Disabled, so that its own frame code stays out of these tests; it is here to receive the
        // references that the skin set-up fills in.
        slot->SetEnabled(false);
        auto* unit = body->AddComponent<CharacterUnit>();
        unit->PlayerName = "skinned";
        unit->ModuleController = slot;
        // The switcher sits beside the unit, not under it, so it needs an explicit reference to
        // the unit, and SkinOf has to search from the root.
        engine::GameObject* skinObject = unitrep::MakeChild(root, "Skin");
        auto* skin = skinObject->AddComponent<ChangeSkin>();
        skin->CharacterUnit = unit;
        for (const char* path : kSkinPaths) skin->Skins.push_back(engine::Resources::LoadTemplate(path));
        auto* emotion = root.AddComponent<ShowEmotion>();
        emotion->UIPeace = unitrep::MakeChild(root, "Peace");
        emotion->UIHaHa = unitrep::MakeChild(root, "HaHa");
        // The anchor is 2.5 above the root. A shown badge is expected at exactly this position.
        emotion->Tr = unitrep::MakeChild(root, "Above");
        emotion->Tr->transform().SetLocalPosition(Vector3(0.0f, 2.5f, 0.0f));
        // Both badges start hidden, so an active one can only have been shown by an emote.
        emotion->UIPeace->SetActive(false);
        emotion->UIHaHa->SetActive(false);
    });
    // Match::Spawn creates the character over the network by this same path, so the local
    // registration alone would not serve the tests between clients.
    GameSparks::NetworkFramework::Managers::NetworkManager::RegisterNetworkTemplate(kSkinnedPath);
}

// Climbs to the root first, because the switcher is on a sibling of the unit; the search takes in
// inactive objects too.
ChangeSkin* SkinOf(UnitBase* unit) {
    return unit->transform().root().gameObject().GetComponentInChildren<ChangeSkin>(true);
}
ShowEmotion* EmotionOf(UnitBase* unit) {
    return unit->transform().root().gameObject().GetComponentInChildren<ShowEmotion>(true);
}
// Counts the models under the skin object. One that is already being destroyed may still be
// attached, so it is left out; otherwise a swap of skins could read as two models.
int Models(UnitBase* unit) {
    int n = 0;
    for (engine::Transform* child : SkinOf(unit)->transform().children())
        if (child->gameObject().IsAlive() && !child->gameObject().IsDestroying()) ++n;
    return n;
}

// ---------------------------------------------------------------- offline

class Skins : public unitstest::UnitWorld {
protected:
    void SetUp() override {
        UnitWorld::SetUp();
        RegisterSkins();
        // A fixed seed makes the bots' draws the same on each run, so the check for more than one
        // drawn skin cannot fail by chance.
        engine::Random::InitState(7);
    }

    // Sets the owner before any frame has run and leaves the stepping to the caller, so a test can
    // still add or wire components before the skin is looked at.
    UnitBase* Spawn(UnitOwner owner) {
        engine::GameObject* root = engine::Instantiate(*engine::Resources::LoadTemplate(kSkinnedPath),
                                                       Vector3(2.0f, 0.0f, 1.0f), engine::Quaternion::identity);
        UnitBase* unit = root->GetComponentInChildren<UnitBase>(true);
        unit->SetIsPlayer(owner);
        return unit;
    }
};

}  // namespace

// The account's index 2 must select Blue. The rest checks the links between unit, model, weapon
// slot, follower and holder, each of which would otherwise fail silently.
TEST_F(Skins, TheAccountsSkinIsWornAndSetUp) {
    VisualHooks::Current().AccountSkinIndex = [] { return std::optional<int>(2); };
    UnitBase* unit = Spawn(UnitOwner::Player);
    auto* holder = unit->gameObject().AddComponent<VisualHolderProbe>();
    // Wired between Spawn and Step: the holder has to be in place before the frame in which the
    // model is made and reported.
    SkinOf(unit)->AIControlLogicByDistance = holder;
    Step();
    ChangeSkin* skin = SkinOf(unit);
    EXPECT_EQ(skin->RndSkin(), 2);
    engine::GameObject* model = skin->Model();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name(), "Skins/Test/Blue");
    EXPECT_EQ(unit->Visual.Get(), model);
    EXPECT_EQ(model->transform().parent(), &skin->transform());
    EXPECT_EQ(model->transform().position(), unit->transform().position());
    auto* animation = model->GetComponent<CharacterAnimation>();
    auto* slot = unit->GetComponent<Modules::Core::ModuleController>();
    EXPECT_EQ(animation->Unit.Get(), unit);
    EXPECT_EQ(animation->ModuleController.Get(), slot);
    // Weapons hang from the hand and shots start there, so both references must lead to the worn
    // model's ModulePoint.
    EXPECT_EQ(slot->ModuleParent, animation->ModulePoint);
    EXPECT_EQ(slot->SpawnPoint, animation->ModulePoint);
    EXPECT_EQ(model->GetComponent<FollowProbe>()->target, &unit->transform());
    EXPECT_EQ(holder->visual, model);
}

TEST_F(Skins, AnIndexOutOfRangeWearsTheDefault) {
    // 99 is far beyond the end, 3 is the first index past the three skins, and -1 is below the
    // start. Each gets a new unit, so no earlier choice carries over.
    for (int index : {99, 3, -1}) {
        VisualHooks::Current().AccountSkinIndex = [index] { return std::optional<int>(index); };
        UnitBase* unit = Spawn(UnitOwner::Player);
        Step();
        EXPECT_EQ(SkinOf(unit)->RndSkin(), ChangeSkin::DefaultSkin) << index;
        ASSERT_TRUE(SkinOf(unit)->Model()) << index;
        EXPECT_EQ(SkinOf(unit)->Model()->name(), "Skins/Test/Default");
    }
}

TEST_F(Skins, BotsDrawTheirOwnSkinAndASkinIsSetUpOnce) {
    // If bots used the account's index, 99 would put each of them in the default skin and the set
    // below would hold a single value.
    VisualHooks::Current().AccountSkinIndex = [] { return std::optional<int>(99); };
    std::set<int> drawn;
    for (int i = 0; i < 12; ++i) {
        UnitBase* bot = Spawn(UnitOwner::Bot);
        Step();
        const int skin = SkinOf(bot)->RndSkin();
        EXPECT_GE(skin, 0);
        EXPECT_LT(skin, 3);
        drawn.insert(skin);
        SkinOf(bot)->Setup(skin);  // the same skin again: no second model
        // Gives a wrongly made second model, or a pending destruction, a frame to take effect
        // before the count.
        Step();
        EXPECT_EQ(Models(bot), 1);
    }
    // Two different values among the twelve draws are enough to show that each bot draws for
    // itself.
    EXPECT_GT(drawn.size(), 1u);
}

// ---------------------------------------------------------------- between clients

TEST(SkinsBetweenClients, TheOwnersDrawIsWornEverywhereOnce) {
    // Client 0 owns the bot and client 1 holds the copy. The match is built before the templates
    // are registered, and both come before the spawn.
    unitrep::Match match(2);
    ASSERT_TRUE(match.ok);
    RegisterSkins();
    unitrep::Spawned bot = match.Spawn(0, kSkinnedPath, Vector3(1.0f, 0.0f, 1.0f), UnitOwner::Bot);
    ASSERT_TRUE(bot[0] && bot[1]);
    match.Step(3);
    // Read after three steps, which leave time for the draw to be made and its message to arrive.
    // The value itself is random; only its equality on both clients matters.
    const int drawn = SkinOf(bot[0])->RndSkin();
    ASSERT_TRUE(SkinOf(bot[1])->Model());
    EXPECT_EQ(SkinOf(bot[1])->RndSkin(), drawn);
    EXPECT_EQ(SkinOf(bot[1])->Model()->name(), SkinOf(bot[0])->Model()->name());
    EXPECT_EQ(match.tap.Count(1, SkinOf(bot[0])->InstanceId(), ChangeSkin::Skin), 1u);
    EXPECT_EQ(match.tap.Count(0, SkinOf(bot[0])->InstanceId(), ChangeSkin::Skin), 0u);  // the copy says nothing

    // The same message twice, then one with an index beyond the skins.
    auto deliver = [&](int index) {
        // Builds a skin message by hand and passes it straight to client 1's manager as if client
        // 0 had sent it. Field 1 holds the kind of message and field 2 the skin index. The record
        // is moved into the packet, so it must not be used after SetData.
        match[1].In([&] {
            backend::PooledRecord record = backend::RelayRecordPool::Shared().Take();
            record->SetInt(1, ChangeSkin::Skin);
            record->SetInt(2, index);
            backend::RelayPacket packet(SkinOf(bot[1])->InstanceId(), match[0].peer, backend::DeliveryIntent::Reliable);
            packet.SetData(std::move(record));
            match[1].manager->OnPacket(packet);
            return 0;
        });
        match.Step();
    };
    // The copy already wears this skin, so a repeated message must not add a second model.
    deliver(drawn);
    EXPECT_EQ(Models(bot[1]), 1);
    // An index from the network gets the same range check as one from the account: 99 falls back
    // to the default. The count stays at one and the unit's Visual must follow to the model now
    // worn.
    deliver(99);
    EXPECT_EQ(SkinOf(bot[1])->RndSkin(), ChangeSkin::DefaultSkin);
    EXPECT_EQ(SkinOf(bot[1])->Model()->name(), "Skins/Test/Default");
    EXPECT_EQ(Models(bot[1]), 1);
    EXPECT_EQ(bot[1]->Visual.Get(), SkinOf(bot[1])->Model());
}

TEST(EmotesBetweenClients, TheOwnersEmoteIsShownOnTheOtherClient) {
    unitrep::Match match(2);
    ASSERT_TRUE(match.ok);
    RegisterSkins();
    unitrep::Spawned player = match.Spawn(0, kSkinnedPath, Vector3(1.0f, 0.0f, 1.0f), UnitOwner::Player);
    ASSERT_TRUE(player[0] && player[1]);
    match.Step(3);
    // Both counts below use the owner's instance id, because the messages are addressed by it.
    const int op = EmotionOf(player[0])->InstanceId();
    // The emote button reaches the active unit's emote through the input controller.
    match[0].In([&] {
        // The name is given in lower case here, and UIHaHa still has to come up.
        match[0].input->ShowEmotion("haha");
        return 0;
    });
    match.Step(2);
    // The owner must see its own emote as well as the other client, and on both the badge has to
    // stand at that client's own anchor.
    for (int client : {0, 1}) {
        ShowEmotion* emotion = EmotionOf(player[client]);
        EXPECT_TRUE(emotion->UIHaHa->activeSelf()) << client;
        EXPECT_FALSE(emotion->UIPeace->activeSelf()) << client;
        EXPECT_EQ(emotion->UIHaHa->transform().position(), emotion->Tr->transform().position());
    }
    // One message is counted for client 1 and none for client 0, so showing a received emote does
    // not send it on again.
    EXPECT_EQ(match.tap.Count(1, op, ShowEmotion::Emote), 1u);
    EXPECT_EQ(match.tap.Count(0, op, ShowEmotion::Emote), 0u);
    // An unknown name shows nothing but still goes out; a missing badge stops before sending.
    match[0].In([&] {
        EmotionOf(player[0])->Show("Wave");
        EmotionOf(player[0])->UIPeace = nullptr;
        EmotionOf(player[0])->Show("Peace");
        return 0;
    });
    match.Step(2);
    // "haha" and "Wave" make two. "Peace" finds no badge on the owner and is not sent, so the
    // count stays there and client 1's badge, which still exists, remains hidden.
    EXPECT_EQ(match.tap.Count(1, op, ShowEmotion::Emote), 2u);
    EXPECT_FALSE(EmotionOf(player[1])->UIPeace->activeSelf());
}

// ---------------------------------------------------------------- animation

TEST(CharacterAnimationPose, BlendFollowsWeaponMovementAndAttack) {
    // All eight combinations. Attacking overrides movement: 4 with a gun, 5 without. Otherwise a
    // gun adds 2 and moving adds 1, so walking with a gun gives 3.
    struct Case {
        bool gun, moving, attacking;
        float blend;
        bool fire;
    } cases[] = {
        {false, false, false, 0, false}, {false, true, false, 1, false}, {true, false, false, 2, false},
        {true, true, false, 3, false},   {true, false, true, 4, true},   {true, true, true, 4, true},
        {false, false, true, 5, true},   {false, true, true, 5, true},
    };
    for (const Case& c : cases) {
        const CharacterAnimation::Pose pose = CharacterAnimation::PoseFor(c.gun, c.moving, c.attacking);
        EXPECT_FLOAT_EQ(pose.Blend, c.blend) << c.gun << c.moving << c.attacking;
        EXPECT_EQ(pose.Fire != 0, c.fire) << c.gun << c.moving << c.attacking;
    }
}

namespace {

// Builds a small controller and a model by hand, without ChangeSkin, so the animation code can be
// driven by setting the sticks and read back through the animator.
class Animation : public unitstest::UnitWorld {
protected:
    void SetUp() override {
        UnitWorld::SetUp();
        // Has to be installed before the animator is added and the world is stepped.
        engine::InstallAnimation(engine);
        auto controller = std::make_shared<engine::AnimatorController>("Character");
        // Parameters are looked up by name, so these strings must match the ones the tests read
        // back.
        for (const char* f : {"Speed", "Blend", "HasGun", "Vertical", "Horizontal"})
            controller->AddParameter(f, engine::AnimatorControllerParameterType::Float);
        controller->AddParameter("IsWalk", engine::AnimatorControllerParameterType::Bool);
        controller->AddParameter("IsFire", engine::AnimatorControllerParameterType::Bool);
        auto& base = controller->AddLayer("Base Layer");
        base.AddState("Idle", 1.0f, true);
        base.AddState("Movement", 1.0f, true);
        base.AddState("StopMovement", 10.0f, false);
        // The layer starts at weight 0, so a high weight later on can only come from the attack.
        controller->AddLayer("Hand", 0.0f).AddState("Strike", 1.0f, true);

        unit = MakeUnit<CharacterUnit>({Vector3::zero, UnitOwner::Enemy, false, true});
        unit->SetRefSpeed(1.0f);
        slot = unit->gameObject().AddComponent<Modules::Core::ModuleController>();
        slot->SetEnabled(false);
        slot->Unit = unit;
        engine::GameObject* model = engine::GameObject::Create("Model");
        animator = model->AddComponent<engine::Animator>(controller);
        animation = model->AddComponent<CharacterAnimation>();
        // ChangeSkin would normally fill in the unit and the slot; this model is not worn through
        // it, so they are assigned here, before the first step.
        animation->Anim = animator;
        animation->Unit = unit;
        animation->ModuleController = slot;
        Step();
    }

    // A remote player's copy: its input comes as it would from the input synchronisation.
    void Sticks(Vector2 move, Vector2 aim) {
        unit->PositionStickAxis = move;
        unit->RotationStickAxis = aim;
        // The stick's y becomes the world's z: a stick of (0, 1) gives (0, 0, 1). Stick and
        // direction are set together so that they never disagree.
        unit->InputDir = Vector3(move.x, 0.0f, move.y);
    }
    std::string State() const { return animator->GetCurrentAnimatorStateInfo(0).name; }

    CharacterUnit* unit = nullptr;
    Modules::Core::ModuleController* slot = nullptr;
    engine::Animator* animator = nullptr;
    CharacterAnimation* animation = nullptr;
};

}  // namespace

TEST_F(Animation, WalkingAndStoppingCrossFadeAndFiringReturnsToMovement) {
    Sticks(Vector2(1.0f, 0.0f), Vector2::zero);
    // Twenty frames let the cross-fade finish, so the state read is the new one and not the one
    // being left.
    Step(20);
    EXPECT_EQ(State(), "Movement");
    EXPECT_TRUE(animator->GetBool("IsWalk"));
    EXPECT_FALSE(animator->GetBool("IsFire"));
    EXPECT_GT(animator->GetFloat("Speed"), 0.1f);
    Sticks(Vector2::zero, Vector2::zero);
    Step(20);
    EXPECT_EQ(State(), "StopMovement");
    EXPECT_FALSE(animator->GetBool("IsWalk"));
    // Bare-handed attack while standing: the hand-strike blend and layer, back to "Movement".
    Sticks(Vector2::zero, Vector2(0.0f, 1.0f));
    // Blend and the layer weight approach their targets over time, so this runs longer and
    // compares with a tolerance. The target of 5 is the pose for attacking without a gun.
    Step(100);
    EXPECT_EQ(State(), "Movement");
    EXPECT_TRUE(animator->GetBool("IsFire"));
    EXPECT_NEAR(animator->GetFloat("Blend"), 5.0f, 0.05f);
    EXPECT_GT(animator->GetLayerWeight(1), 0.9f);
    EXPECT_GT(animation->SpeedMag(), 3.5f);
}

TEST_F(Animation, FootstepsAndTheHandStrikeComeFromTheModelsEvents) {
    std::vector<Vector3> sounds;
    VisualHooks::Current().PlaySound = [&](const std::shared_ptr<const Sound>&, const Vector3& at) {
        sounds.push_back(at);
    };
    // The feet differ in x, 0 and 1, so the position of the dust tells which foot the event chose.
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* foot = engine::GameObject::Create("Foot");
        foot->transform().SetPosition(Vector3(static_cast<float>(i), 0.0f, 0.5f));
        animation->StepTransforms.emplace_back(foot);
        auto* particles = engine::GameObject::Create("Dust")->AddComponent<engine::ParticleSystem>();
        // Otherwise the systems could already be playing and the checks below would prove nothing
        // about the footstep.
        particles->main.playOnAwake = false;
        animation->StepsParticles.emplace_back(particles);
    }
    // The argument is the foot's index. One event moves both dust systems to foot 1, emits one
    // particle from each and plays two sounds in all.
    animation->animationEvents.at("Footstep")(1);
    for (const auto& p : animation->StepsParticles) {
        EXPECT_EQ(p->transform().position(), Vector3(1.0f, 0.0f, 0.5f));
        EXPECT_EQ(p->particleCount(), 1);
        EXPECT_TRUE(p->isPlaying());
    }
    EXPECT_EQ(sounds.size(), 2u);
    animation->animationEvents.at("Footstep")(7);  // no such foot: nothing
    EXPECT_EQ(sounds.size(), 2u);

    int strikes = 0;
    slot->FightHandAction.Subscribe([&] { ++strikes; });
    unit->RotationStickAxis = Vector2(0.0f, 1.0f);
    // Raised with the aim stick held and no gun, the same bare-handed attack as in the test above;
    // it must reach the slot's subscribers exactly once.
    animation->animationEvents.at("FightHand")(0);
    EXPECT_EQ(strikes, 1);
}

TEST(DropUnitAnimationEvent, ShowsTheEntryCircle) {
    engine::Engine eng;
    engine::GameObject* circle = engine::GameObject::Create("EnterCircle");
    circle->SetActive(false);
    auto* drop = engine::GameObject::Create("Drop")->AddComponent<DropUnitAnimation>();
    drop->EnterCircle = circle;
    // No frame has been stepped, so the handler has to be registered by the time AddComponent
    // returns.
    drop->animationEvents.at("EnableDropCircle")(0);
    EXPECT_TRUE(circle->activeSelf());
}
