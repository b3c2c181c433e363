/*
 * Tests the presentation audio in a running engine: pooled players, sounds fired by enabling and
 * disabling an object, menu clicks, the listener that follows the active unit, and box areas. The
 * pooled tests call MakeManager first, because the pool and its queue are what they inspect. A
 * play takes the source at the front of the queue and an ended loop's source goes to the back, so
 * expected indices follow from call order. Effects that happen over time need Frames to run before
 * they are checked.
 */
#include <gmock/gmock.h>

#include "SoundFixture.h"
#include "foundation/GameControllers.h"
#include "presentation/audio/AudioListenerController.h"
#include "presentation/audio/MenuSounds.h"
#include "presentation/audio/SoundArea.h"
#include "tests/presentation/BodyUnit.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

using engine::Vector3;
using Managers::SoundSystem::PlaySoundOnDisable;
using Managers::SoundSystem::PlaySoundOnEnable;
using Managers::SoundSystem::SoundPlayer;
using ::testing::ElementsAre;

class SoundPlayers : public SoundFixture {
protected:
    SoundPlayer* MakePlayer(const Vector3& at) {
        engine::GameObject* object = engine::GameObject::Create("Rotor");
        object->transform().SetPosition(at);
        SoundPlayer* player = object->AddComponent<SoundPlayer>();
        player->_sound = MakeSound("rotor", 1.0f);
        return player;
    }
};

TEST_F(SoundPlayers, AOneShotPlaysWhereThePlayerIs) {
    MakeManager(2);
    SoundPlayer* player = MakePlayer(Vector3(4, 0, 2));
    player->PlayOneShoot();
    EXPECT_EQ(ClipName(pool[0]), "rotor");
    EXPECT_EQ(pool[0]->transform().position(), Vector3(4, 0, 2));
    EXPECT_TRUE(pool[0]->isPlaying());
}

TEST_F(SoundPlayers, ALoopFollowsThePlayerUntilStoppedAndIsGivenBackOnce) {
    MakeManager(3);
    SoundPlayer* player = MakePlayer(Vector3(1, 0, 0));
    player->PlayLoop();
    ASSERT_TRUE(player->HeldSource());
    // Kept because the player lets go of its source in StopLoop, while the last check still needs
    // to see where that source stands.
    engine::AudioSource* looping = player->HeldSource()->Source();
    player->transform().SetPosition(Vector3(6, 0, 3));
    Frames(1, 0.25f);
    EXPECT_EQ(looping->transform().position(), Vector3(6, 0, 3));
    EXPECT_TRUE(looping->loop());

    // Stopped, then its object disabled: the source goes back to the rotation one time only.
    player->StopLoop();
    player->gameObject().SetActive(false);
    EXPECT_FALSE(player->HeldSource());
    // Source 0 was taken from the front, leaving 1, 2, and StopLoop appends it. A second return on
    // disabling would show as 1, 2, 0, 0.
    EXPECT_THAT(QueueOrder(), ElementsAre(1, 2, 0));
    // The player is switched on again so that a source left at (6, 0, 3) proves the link was cut,
    // and not merely that an inactive player skips its update.
    player->gameObject().SetActive(true);
    player->transform().SetPosition(Vector3(9, 0, 9));
    Frames(1, 0.25f);
    EXPECT_EQ(looping->transform().position(), Vector3(6, 0, 3));  // no longer followed
}

TEST_F(SoundPlayers, StartingASecondLoopGivesTheFirstSourceBack) {
    MakeManager(3);
    SoundPlayer* player = MakePlayer(Vector3::zero);
    player->PlayLoop();
    player->PlayLoop();
    // The first loop leaves 1, 2 in the queue. The second puts source 0 at the back and takes
    // source 1 from the front, which leaves 2, 0.
    EXPECT_EQ(IndexOf(player->HeldSource()->Source()), 1);
    EXPECT_THAT(QueueOrder(), ElementsAre(2, 0));
    EXPECT_FALSE(pool[0]->loop());
    // Disabling the object ends the loop it holds.
    player->gameObject().SetActive(false);
    EXPECT_THAT(QueueOrder(), ElementsAre(2, 0, 1));
    EXPECT_FALSE(pool[1]->isPlaying());
    // An inactive player starts nothing.
    player->PlayLoop();
    EXPECT_FALSE(player->HeldSource());
    EXPECT_EQ(manager->PoolQueue().size(), 3u);
}

TEST_F(SoundPlayers, EnableAndDisableSoundsPlayWhereTheirObjectIs) {
    MakeManager(2);
    engine::GameObject* door = engine::GameObject::Create("Door");
    door->transform().SetPosition(Vector3(2, 0, 0));
    // The door is inactive while the components are added, so their sounds are in place before it
    // is first enabled.
    door->SetActive(false);
    door->AddComponent<PlaySoundOnEnable>()->_sound = MakeSound("open");
    door->AddComponent<PlaySoundOnDisable>()->_sound = MakeSound("close");
    EXPECT_FALSE(pool[0]->gameObject().activeSelf());
    door->SetActive(true);
    EXPECT_EQ(ClipName(pool[0]), "open");
    EXPECT_EQ(pool[0]->transform().position(), Vector3(2, 0, 0));
    // No frame runs between the move and the disable, so the closing sound has to read the
    // position at that moment.
    door->transform().SetPosition(Vector3(3, 0, 0));
    door->SetActive(false);
    EXPECT_EQ(ClipName(pool[1]), "close");
    EXPECT_EQ(pool[1]->transform().position(), Vector3(3, 0, 0));
}

using MenuClicks = SoundFixture;

TEST_F(MenuClicks, EachKindPlaysItsClipAndASecondClickCutsTheFirstOff) {
    engine::GameObject* object = engine::GameObject::Create("MenuSounds");
    engine::AudioSource* source = object->AddComponent<engine::AudioSource>();
    MenuSounds* sounds = object->AddComponent<MenuSounds>();
    sounds->ButtonSimple = engine::AudioClip::Tone("simple", 880.0f, 1.0f);
    Frames(1, 0.25f);
    EXPECT_EQ(MenuSounds::Instance(), sounds);

    sounds->Play(MenuSounds::SoundType::Back);  // no back clip set
    EXPECT_FALSE(source->isPlaying());
    sounds->Play(MenuSounds::SoundType::Simple);
    Frames(1, 0.25f);
    // The simple clip is a quarter second in when Back arrives, so the time of 0 below shows a
    // restart, and the single voice shows that the clips do not overlap.
    EXPECT_FLOAT_EQ(source->time(), 0.25f);
    sounds->ButtonBack = engine::AudioClip::Tone("back", 440.0f, 1.0f);
    sounds->Play(MenuSounds::SoundType::Back);
    EXPECT_EQ(ClipName(source), "back");
    EXPECT_EQ(source->time(), 0.0f);
    EXPECT_EQ(audio->voiceCount(), 1);
}

using ListenerFollow = SoundFixture;

TEST_F(ListenerFollow, TheListenerFollowsThePlayersUnitAndStaysWhenItIsGone) {
    engine::GameObject* hubObject = engine::GameObject::Create("GameControllers");
    auto* hub = hubObject->AddComponent<GameControllers>();
    auto* registry = hubObject->AddComponent<UnitsController>();
    hub->UnitsController = registry;
    engine::GameObject* ears = engine::GameObject::Create("Ears");
    auto* controller = engine::GameObject::Create("AudioListenerController")->AddComponent<AudioListenerController>();
    controller->listener = ears;

    engine::GameObject* body = engine::GameObject::Create("Unit");
    UnitBase* unit = body->AddComponent<BodyUnit>();
    body->transform().SetPosition(Vector3(5, 0, 7));
    registry->SetActiveUnit(unit);
    Frames(1, 0.25f);
    EXPECT_EQ(ears->transform().position(), Vector3(5, 0, 7));
    body->transform().SetPosition(Vector3(6, 0, 8));
    Frames(1, 0.25f);
    EXPECT_EQ(ears->transform().position(), Vector3(6, 0, 8));
    engine::Object::Destroy(body);
    Frames(2, 0.25f);
    EXPECT_EQ(ears->transform().position(), Vector3(6, 0, 8));
}

using SoundBox = EngineTest;

TEST_F(SoundBox, TheBoxIsAroundTheObjectWithTheExtentsAsItsFullSize) {
    engine::GameObject* object = engine::GameObject::Create("Area");
    object->transform().SetPosition(Vector3(10, 0, 0));
    SoundArea* area = object->AddComponent<SoundArea>();
    area->Bounds.center = Vector3(0, 1, 0);
    // The centre is the object's position plus Bounds.center, (10, 1, 0), and the extents are
    // halved to 2, 1, 3 on each side. Read as half sizes they would put x in (6, 14) and y in (-1,
    // 3), and the two outside points below would count as inside.
    area->Bounds.extents = Vector3(4, 2, 6);  // x in (8, 12), y in (0, 2), z in (-3, 3)
    EXPECT_TRUE(area->CheckArea(Vector3(11.9f, 1.0f, -2.9f)));
    EXPECT_FALSE(area->CheckArea(Vector3(12.0f, 1.0f, 0.0f)));  // the surface is outside
    EXPECT_FALSE(area->CheckArea(Vector3(10.0f, 2.5f, 0.0f)));
    // Axes are clamped separately: 20 becomes 12, -5 becomes 0 and 1 stays. The result lies on the
    // surface, so CheckArea would reject it.
    EXPECT_EQ(area->ClampedArea(Vector3(20, -5, 1)), Vector3(12, 0, 1));
    EXPECT_EQ(area->ClampedArea(Vector3(9, 1, 1)), Vector3(9, 1, 1));
}
