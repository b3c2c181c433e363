/*
 * Compares two singleton bases that differ in how Instance() gets its answer. One searches the
 * current engine's objects at each call, the other returns what was recorded when the object went
 * through its creation step. The tests look at both during building, after destruction, for
 * inactive objects and across two engines.
 */
#include <gmock/gmock.h>

#include "NetFixture.h"
#include "foundation/GameControllers.h"
#include "foundation/Singleton.h"

using namespace engine;

namespace {
class SearchedManager : public Extentions::Patterns::Singleton<SearchedManager> {
public:
    int tag = 0;
};
class RecordedManager : public Utilities::Patterns::Singleton<RecordedManager> {};

using Singletons = EngineTest;
}  // namespace

TEST_F(Singletons, SearchingAccessorFindsAnObjectBeforeItsCreationStepAndRecordedOneDoesNot) {
    SearchedManager* searched = nullptr;
    RecordedManager* recorded = nullptr;
    // The address 1 is a marker that is never dereferenced. It lets the null expected later prove
    // that the builder really stored a result.
    SearchedManager* seenDuringBuild = reinterpret_cast<SearchedManager*>(1);
    RecordedManager* recordedDuringBuild = reinterpret_cast<RecordedManager*>(1);
    BuildObject("managers", [&](GameObject& o) {
        searched = o.AddComponent<SearchedManager>();
        recorded = o.AddComponent<RecordedManager>();
        // The builder runs before any creation step: the searching accessor already finds it.
        seenDuringBuild = SearchedManager::Instance();
        recordedDuringBuild = RecordedManager::Instance();
    });
    EXPECT_EQ(seenDuringBuild, searched);
    EXPECT_EQ(recordedDuringBuild, nullptr);
    // BuildObject has returned, so the creation step has run and the record is set.
    EXPECT_EQ(RecordedManager::Instance(), recorded);
}

TEST_F(Singletons, TwoObjectsRecordTheFirstAndDestroyedOnesReadAbsent) {
    auto* first = GameObject::Create("a")->AddComponent<SearchedManager>();
    auto* second = GameObject::Create("b")->AddComponent<SearchedManager>();
    first->tag = 1;
    second->tag = 2;
    EXPECT_EQ(SearchedManager::Instance()->tag, 1);
    Object::Destroy(&first->gameObject());
    // The searching accessor looks again; the recording one keeps its (absent) record.
    EXPECT_EQ(SearchedManager::Instance()->tag, 2);

    auto* r = GameObject::Create("r")->AddComponent<RecordedManager>();
    EXPECT_EQ(RecordedManager::Instance(), r);
    Object::Destroy(&r->gameObject());
    // Makes an object without the component, so the record has nothing new to take and stays
    // absent.
    GameObject::Create("r2");
    EXPECT_EQ(RecordedManager::Instance(), nullptr);
}

TEST_F(Singletons, InactiveObjectIsNotFoundAndEachEngineHasItsOwn) {
    BuildObject("hidden", [](GameObject& o) {
        o.AddComponent<SearchedManager>();
        // Switched off inside the builder, so the object is inactive from the start.
        o.SetActive(false);
    });
    EXPECT_EQ(SearchedManager::Instance(), nullptr);
    auto* here = GameObject::Create("here")->AddComponent<SearchedManager>();
    Engine other;
    {
        // Makes the other engine current until the block ends; the search does not reach objects
        // of the first.
        Engine::Scope scope(other);
        EXPECT_EQ(SearchedManager::Instance(), nullptr);
    }
    Engine::Scope back(engine);
    EXPECT_EQ(SearchedManager::Instance(), here);
}

TEST_F(Singletons, HubIsReachableThroughItsAccessor) {
    auto* hub = GameObject::Create("GameControllers")->AddComponent<GameControllers>();
    EXPECT_EQ(GameControllers::Instance(), hub);
    EXPECT_FALSE(hub->UnitsController);
}
