/*
 * Plays clips on an Animation component in an engine stepped by exact frame times, and checks what
 * is playing, how far it has come and how the object is posed. Grow makes clips that write their
 * progress into the object's scale, so the pose can be compared with the time the clip's state
 * reports. A clip is added under its name first, then played, stepped and read. The steps and clip
 * lengths are binary fractions such as 0.125, so the times add up without rounding.
 */
#include <gmock/gmock.h>

#include "AnimationFixture.h"
#include "engine/core/Resources.h"

using namespace engine;

namespace {

// Scales the object from 0 to 1 over the clip: the pose is its time.
std::shared_ptr<AnimationClip> Grow(std::string name, float length, WrapMode mode, std::vector<float>* samples) {
    // The clip's function keeps the raw samples pointer, so the vector must outlive the clip; null
    // means nothing is recorded. The length divides the time and must not be zero: at 0.375 s of a
    // 0.5 s clip the scale is 0.75.
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(name);
    clip->length = length;
    clip->wrapMode = mode;
    clip->sample = [samples, length](GameObject& go, float t) {
        go.transform().SetLocalScale(Vector3::one * (t / length));
        if (samples) samples->push_back(t);
    };
    return clip;
}

}  // namespace

using LegacyAnimation = AnimationFixture;

TEST_F(LegacyAnimation, OnceClipPosesAsItRunsThenStopsAtItsEnd) {
    std::vector<float> samples;
    GameObject* go = GameObject::Create("button");
    auto* anim = go->AddComponent<Animation>();
    anim->AddClip(Grow("Press", 0.5f, WrapMode::Once, &samples));
    anim->AddClip(Grow("Idle", 1.0f, WrapMode::Loop, nullptr));
    EXPECT_EQ(anim->GetClipCount(), 2);
    EXPECT_FALSE(anim->isPlaying());
    ASSERT_TRUE(anim->Play("Press"));
    EXPECT_TRUE(anim->IsPlaying("Press"));
    EXPECT_EQ(go->transform().localScale(), Vector3::zero);  // posed at its start at once
    Frames(3, 0.125f);
    EXPECT_FLOAT_EQ(go->transform().localScale().x, 0.75f);
    EXPECT_FLOAT_EQ(anim->GetState("Press")->normalizedTime(), 0.75f);
    // The fourth step reaches 0.5 s. The end is posed first, then the clip stops and its time goes
    // back to 0 without posing again, which is why the scale stays at 1.
    Frames(1, 0.125f);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FLOAT_EQ(go->transform().localScale().x, 1.0f);  // the last pose is the end
    EXPECT_EQ(anim->GetState("Press")->time, 0.0f);
    // The first sample comes from Play itself, the other four from one frame each. A stopped clip
    // is no longer sampled, so the count stays 5 below.
    EXPECT_THAT(samples, ::testing::ElementsAre(0.0f, 0.125f, 0.25f, 0.375f, 0.5f));
    Frames(2, 0.125f);
    EXPECT_EQ(samples.size(), 5u);
}

TEST_F(LegacyAnimation, PlayingAnotherClipStopsTheFirstAndLoopsWrap) {
    GameObject* go = GameObject::Create("badge");
    auto* anim = go->AddComponent<Animation>();
    anim->AddClip(Grow("Pulse", 0.5f, WrapMode::Loop, nullptr));
    anim->AddClip(Grow("Hold", 0.25f, WrapMode::ClampForever, nullptr));
    anim->Play("Pulse");
    // 0.625 s in a loop of 0.5 s wraps to 0.125 s.
    Frames(5, 0.125f);
    EXPECT_TRUE(anim->IsPlaying("Pulse"));
    EXPECT_FLOAT_EQ(anim->GetState("Pulse")->time, 0.125f);
    anim->Play("Pulse");  // already playing: not rewound
    EXPECT_FLOAT_EQ(anim->GetState("Pulse")->time, 0.125f);
    anim->Play("Hold");
    EXPECT_FALSE(anim->IsPlaying("Pulse"));
    // 0.5 s is twice the length of Hold: the pose stays at the end, yet the clip still counts as
    // playing.
    Frames(4, 0.125f);
    EXPECT_TRUE(anim->IsPlaying("Hold"));
    EXPECT_FLOAT_EQ(go->transform().localScale().x, 1.0f);
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FALSE(anim->Play("Missing"));
    EXPECT_EQ(problems.size(), 1u);
}

TEST_F(LegacyAnimation, DefaultClipPlaysAutomaticallyEachTimeTheObjectShows) {
    // The object is hidden while it is being built, so its default clip does not start yet.
    GameObject* go = BuildObject("popup", [](GameObject& o) {
        auto* anim = o.AddComponent<Animation>();
        anim->SetClip(Grow("Show", 0.5f, WrapMode::Once, nullptr));
        o.SetActive(false);
    });
    auto* anim = go->GetComponent<Animation>();
    Frames(1, 0.125f);
    EXPECT_FALSE(anim->isPlaying());
    // Showing the object starts the clip inside this call, before a frame runs. When it is hidden
    // 0.25 s in and shown again, it starts from 0 and does not resume.
    go->SetActive(true);
    EXPECT_TRUE(anim->IsPlaying("Show"));
    Frames(2, 0.125f);
    go->SetActive(false);
    EXPECT_FALSE(anim->isPlaying());
    go->SetActive(true);
    EXPECT_EQ(anim->GetState("Show")->time, 0.0f);
    EXPECT_TRUE(anim->isPlaying());
}
