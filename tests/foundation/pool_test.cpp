/*
 * Exercises PoolManager with three templates: a bare one, one whose copies carry a ReuseCounter
 * and one whose copies carry a DefaultPool. SetUp registers them and puts a fresh manager on its
 * own GameObject; CreatePool then fills a pool for a template and ReuseObject hands its copies out
 * in turn. The tests judge the result by the transform tree under the manager, by poolDictionary
 * and by the ObjectInstance returned.
 */
#include <gmock/gmock.h>

#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "foundation/PoolManager.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using namespace Extentions::Pool;

namespace {
// Counts the reuse notifications of its copy.
class ReuseCounter : public Component, public IPoolObject {
public:
    // Samples the active flag inside the callback, because by the time ReuseObject returns the
    // copy is active and the order can no longer be told.
    void OnObjectReuse() override {
        ++reuses;
        activeWhenNotified = gameObject().activeSelf();
    }
    void Destroy(float) override {}
    int reuses = 0;
    // Starts true, so a copy that was never notified cannot pass a check for false.
    bool activeWhenNotified = true;
};

class Pools : public EngineTest {
protected:
    void SetUp() override {
        // The path given here is also the key of the pool in poolDictionary, while the holder is
        // named after its last segment.
        Resources::RegisterTemplate("Tests/Pool/Plain", [](GameObject&) {});
        Resources::RegisterTemplate("Tests/Pool/Aware", [](GameObject& root) { root.AddComponent<ReuseCounter>(); });
        Resources::RegisterTemplate("Tests/Pool/Default", [](GameObject& root) { root.AddComponent<DefaultPool>(); });
        plain = Resources::LoadTemplate("Tests/Pool/Plain");
        aware = Resources::LoadTemplate("Tests/Pool/Aware");
        defaults = Resources::LoadTemplate("Tests/Pool/Default");
        manager = GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    }
    const Template* plain = nullptr;
    const Template* aware = nullptr;
    const Template* defaults = nullptr;
    PoolManager* manager = nullptr;
};
}  // namespace

TEST_F(Pools, CreatePoolParksInactiveCopiesUnderANamedHolder) {
    manager->CreatePool(*aware, 3);
    ASSERT_EQ(manager->transform().childCount(), 1);
    Transform* holder = manager->transform().GetChild(0);
    EXPECT_EQ(holder->gameObject().name(), "Aware pool");
    ASSERT_EQ(holder->childCount(), 3);
    for (Transform* copy : holder->children()) EXPECT_FALSE(copy->gameObject().activeSelf());
    EXPECT_EQ(manager->poolDictionary.at("Tests/Pool/Aware").size(), 3u);
    EXPECT_EQ(PoolManager::Instance(), manager);
}

TEST_F(Pools, CreatePoolTwiceKeepsTheFirstPoolAndItsSize) {
    manager->CreatePool(*plain, 3);
    // The second request neither grows the pool to 8 nor resizes it to 5.
    manager->CreatePool(*plain, 5);
    EXPECT_EQ(manager->poolDictionary.at("Tests/Pool/Plain").size(), 3u);
    EXPECT_EQ(manager->transform().childCount(), 1);
    EXPECT_EQ(manager->transform().GetChild(0)->childCount(), 3);
}

TEST_F(Pools, ReuseObjectRotatesThroughTheCopiesAndTakesBackTheOldest) {
    manager->CreatePool(*aware, 3);
    std::vector<GameObject*> created;
    // Recorded before any reuse, so the order in which the copies are handed out can be compared
    // with their order under the holder.
    for (Transform* t : manager->transform().GetChild(0)->children()) created.push_back(&t->gameObject());

    std::vector<GameObject*> handedOut;
    // Four reuses of three copies: i = 0, 1, 2 give each copy once, and i = 3 comes round to the
    // first although nobody gave it back.
    for (int i = 0; i < 4; ++i) {
        const Vector3 at(static_cast<float>(i), 0, 2);
        const Quaternion turn = Quaternion::Euler(0, 30.0f * static_cast<float>(i), 0);
        ObjectInstance* instance = manager->ReuseObject(*aware, at, turn);
        ASSERT_NE(instance, nullptr);
        GameObject* copy = instance->GetObject();
        handedOut.push_back(copy);
        EXPECT_TRUE(copy->activeSelf());
        EXPECT_EQ(copy->transform().position(), at);
        EXPECT_NEAR(Quaternion::Angle(copy->transform().rotation(), turn), 0.0f, 0.01f);
    }
    EXPECT_THAT(handedOut, ::testing::ElementsAre(created[0], created[1], created[2], created[0]));
    // Each copy is notified once per reuse, before it is activated; the first one was taken
    // back while still in use.
    EXPECT_EQ(created[0]->GetComponent<ReuseCounter>()->reuses, 2);
    // This copy went out once, straight from its parked state, so its flag stems from that single
    // notification.
    auto* second = created[1]->GetComponent<ReuseCounter>();
    EXPECT_EQ(second->reuses, 1);
    EXPECT_FALSE(second->activeWhenNotified);
}

TEST_F(Pools, ACopyWithoutPoolAwareComponentIsReusedWithoutNotification) {
    manager->CreatePool(*plain, 1);
    ObjectInstance* instance = manager->ReuseObject(*plain, Vector3(1, 2, 3), Quaternion::identity);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetPoolObjcetScript(), nullptr);
    EXPECT_TRUE(instance->GetObject()->activeSelf());
    EXPECT_EQ(instance->GetObject()->transform().position(), Vector3(1, 2, 3));
}

TEST_F(Pools, ReuseWithoutAPoolGivesNothing) {
    EXPECT_EQ(manager->ReuseObject(*plain, Vector3::zero, Quaternion::identity), nullptr);
    // A pool of size 0 exists but has no copy to hand out, and gives null just like a missing
    // pool.
    manager->CreatePool(*plain, 0);
    EXPECT_EQ(manager->ReuseObject(*plain, Vector3::zero, Quaternion::identity), nullptr);
}

TEST_F(Pools, DefaultPoolDestroyDeactivatesAtOnceOrAfterGameTime) {
    // Two copies, so that the two reuses below yield different objects; with one, both pointers
    // would name the same copy.
    manager->CreatePool(*defaults, 2);
    GameObject* now = manager->ReuseObject(*defaults, Vector3::zero, Quaternion::identity)->GetObject();
    GameObject* later = manager->ReuseObject(*defaults, Vector3::zero, Quaternion::identity)->GetObject();

    now->GetComponent<DefaultPool>()->Destroy(0.0f);
    EXPECT_FALSE(now->activeSelf());

    Time::SetTimeScale(0.5f);  // game time: half a second takes a second of frames
    later->GetComponent<DefaultPool>()->Destroy(0.5f);
    // At half speed 0.8 s of frames is 0.4 s of game time, short of the 0.5 s delay; the next 0.25
    // s brings it to 0.525 s. A delay counted in unscaled time would already have run out here.
    RunSeconds(engine, 0.8f);
    EXPECT_TRUE(later->activeSelf());
    RunSeconds(engine, 0.25f);
    EXPECT_FALSE(later->activeSelf());
}
