/*
 * Tests loading scenes at once and over several frames, what survives a load, and finding
 * templates and texts by path. Two small scenes, each with one journalling object, are registered
 * before every test in the group, and their calls land in that test's journal through a shared
 * pointer. A direct load from a test body has its objects in place when the call returns, while an
 * asynchronous one needs frames to pass.
 */
#include <gmock/gmock.h>

#include "CoreFixture.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

using namespace engine;
using ::testing::ElementsAre;

namespace {
// Lets the scene functions, which capture nothing, reach the running test's journal. They read it
// when a scene is built, so SetUp must point it at the current fixture before any load.
std::vector<std::string>* g_journal = nullptr;

void RegisterTestScenes() {
    Engine::RegisterScene("TestA", [] {
        GameObject* o = GameObject::Create("a");
        o->AddComponent<Journal>(g_journal);
    });
    Engine::RegisterScene("TestB", [] {
        GameObject* o = GameObject::Create("b");
        o->AddComponent<Journal>(g_journal);
    });
}
}  // namespace

class Scenes : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        g_journal = &journal;
        RegisterTestScenes();
    }
};

TEST_F(Scenes, SceneLoadedIsRaisedAfterCreationAndBeforeStart) {
    engine.sceneLoaded.Subscribe([&](Scene& s) { journal.push_back("loaded:" + s.name()); });
    engine.LoadScene("TestA");
    EXPECT_EQ(engine.activeScene().name(), "TestA");
    Frames(1);
    // The load creates the object and raises the event; Start follows only in the frame after it,
    // so a subscriber can still set up objects that have not started.
    EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable", "loaded:TestA", "a.Start"));
}

TEST_F(Scenes, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    engine.LoadScene("TestA");
    Frames(1);
    journal.clear();
    auto op = engine.LoadSceneAsync("TestB");
    ASSERT_TRUE(op);
    // Set before the first frame is run, so the load has no chance to switch scenes by itself.
    op->SetAllowSceneActivation(false);
    std::vector<float> progress;
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        progress.push_back(op->progress());
    }
    EXPECT_FLOAT_EQ(progress.back(), 0.9f);
    for (float p : progress) EXPECT_LE(p, 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(engine.activeScene().name(), "TestA");
    // While the load is held, the old scene is not torn down and no new object has been created.
    EXPECT_TRUE(journal.empty());

    op->SetAllowSceneActivation(true);
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(engine.activeScene().name(), "TestB");
    // The old scene's objects are destroyed before the new ones are created. "b.Start" is missing
    // because the switch happens within this frame and Start is left to the next.
    EXPECT_THAT(journal, ElementsAre("a.OnDisable", "a.OnDestroy", "b.Awake", "b.OnEnable"));
}

TEST_F(Scenes, PersistentObjectsSurviveLoadsAndOthersAreDestroyed) {
    engine.LoadScene("TestA");
    GameObject* keeper = GameObject::Create("keeper");
    GameObject* keptChild = GameObject::Create("keptChild");
    keptChild->transform().SetParent(&keeper->transform());
    // Only the parent is marked; the child is kept because it belongs to the parent's subtree.
    Object::DontDestroyOnLoad(keeper);
    Ref<GameObject> k(keeper), kc(keptChild), a(FindGameObject("a"));
    ASSERT_TRUE(a);
    engine.LoadScene("TestB");
    EXPECT_TRUE(k);
    EXPECT_TRUE(kc);
    EXPECT_FALSE(a);
    EXPECT_EQ(keeper->scene(), &engine.persistentScene());
}

TEST_F(Scenes, TaskCanAwaitAnAsyncLoadAndTimeSinceLevelLoadRestarts) {
    struct Loader : Component {};
    engine.LoadScene("TestA");
    GameObject* host = GameObject::Create("host");
    // The task runs on this object. If the object went away with TestA, the task would stop with
    // it and "done" would never be set.
    Object::DontDestroyOnLoad(host);
    auto* loader = host->AddComponent<Loader>();
    Frames(30);
    EXPECT_GT(Time::timeSinceLevelLoad(), 0.4f);
    bool done = false;
    auto body = [&]() -> Task {
        co_await WaitForOperation{engine.LoadSceneAsync("TestB")};
        done = true;
    };
    loader->StartCoroutine(body());
    EXPECT_TRUE(RunUntil(
        engine, [&] { return done; }, 10, kFrame));
    EXPECT_EQ(engine.activeScene().name(), "TestB");
    // The 30 frames before gave about 0.5 s, so a value under 0.1 s shows that the clock began
    // again with TestB.
    EXPECT_LT(Time::timeSinceLevelLoad(), 0.1f);
}

TEST_F(Scenes, TemplatesByPathAndFolderAndTextAssets) {
    Resources::RegisterTemplate("Destroyed/Crate", [](GameObject& g) { g.SetTag("Crate"); });
    Resources::RegisterTemplate("Destroyed/Barrel", [](GameObject& g) { g.SetTag("Barrel"); });
    Resources::RegisterTemplate("DestroyedNot/Tree", [](GameObject&) {});
    Resources::RegisterText("EN_TEXT", R"({"items":[]})");
    EXPECT_EQ(Resources::LoadTemplate("Prefabs/Missing"), nullptr);
    ASSERT_NE(Resources::LoadTemplate("Destroyed/Crate"), nullptr);
    // The folder name must match a whole path part, so DestroyedNot/Tree is not counted under
    // Destroyed.
    EXPECT_EQ(Resources::LoadAllTemplates("Destroyed").size(), 2u);
    EXPECT_EQ(Resources::LoadText("EN_TEXT").value_or(""), R"({"items":[]})");
    EXPECT_FALSE(Resources::LoadText("XX_TEXT").has_value());
    GameObject* crate = Instantiate(*Resources::LoadTemplate("Destroyed/Crate"), Vector3::zero, Quaternion::identity);
    EXPECT_TRUE(crate->CompareTag("Crate"));
    EXPECT_EQ(FindWithTag("Crate"), crate);
}
