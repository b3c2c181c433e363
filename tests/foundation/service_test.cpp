/*
 * Pins down when a Service counts as filled: while the component given to Provide lives, or, for a
 * function assigned without one, until it is cleared. Tests bind a function, read the service as a
 * bool and then call it. An empty read in MainLevelMap adds a line to the list that warnings
 * refers to, once per load of that scene.
 */
#include <string>
#include <vector>

#include "foundation/Service.h"
#include "tests/support/EngineTest.h"

using Extentions::Patterns::Service;

namespace {

struct Provider : engine::Component {
    int answer = 7;
};

class ServiceTest : public EngineTest {
protected:
    void SetUp() override {
        engine::Engine::RegisterScene("MainLevelMap", [] {});
        engine::Engine::RegisterScene("ServiceTestScene", [] {});
    }

    Provider* MakeProvider() { return engine::GameObject::Create("Provider")->AddComponent<Provider>(); }

    // The name given here is the one that ends the warning text.
    Service<int()> service{"Answer"};
    // A reference, not a copy, so it shows what is logged after the fixture is built.
    std::vector<std::string>& warnings = problems;
};

TEST_F(ServiceTest, ServesWhileItsProviderLivesAndReadsEmptyOnceItIsDestroyed) {
    Provider* provider = MakeProvider();
    // The function holds a raw pointer to the provider, so it must not run once the provider is
    // gone.
    service.Provide(*provider, [provider] { return provider->answer; });
    ASSERT_TRUE(service);
    EXPECT_EQ(service(), 7);

    engine::Object::Destroy(provider);
    Frames(1);
    EXPECT_FALSE(service) << "a destroyed provider no longer serves";
    EXPECT_THROW(service(), std::logic_error) << "calling an empty service never reaches the gone provider";
}

TEST_F(ServiceTest, ReadsEmptyOnceTheProvidersSceneIsLeftButNotForAProviderKeptAcrossLoads) {
    engine.LoadScene("ServiceTestScene");
    Provider* inScene = MakeProvider();
    Provider* kept = MakeProvider();
    // The two providers differ only in this call, so it alone decides which service survives the
    // load.
    engine::Object::DontDestroyOnLoad(kept);
    Service<int()> other{"Other"};
    // Neither function touches its provider, so an empty read can only come from the provider's
    // lifetime.
    service.Provide(*inScene, [] { return 1; });
    other.Provide(*kept, [] { return 2; });

    // Loading the same scene again still ends the objects that belonged to it.
    engine.LoadScene("ServiceTestScene");
    EXPECT_FALSE(service);
    ASSERT_TRUE(other);
    EXPECT_EQ(other(), 2);
}

TEST_F(ServiceTest, AnEmptyReadInTheMatchSceneIsLoggedOncePerLoad) {
    engine.LoadScene("ServiceTestScene");
    EXPECT_FALSE(service);
    EXPECT_TRUE(warnings.empty()) << "outside the match scene a missing provider is not news";

    engine.LoadScene("MainLevelMap");
    EXPECT_FALSE(service);
    // The second read in the same load adds no further warning.
    EXPECT_FALSE(service);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "MainLevelMap: nothing provides Answer");

    engine.LoadScene("MainLevelMap");
    EXPECT_FALSE(service);
    EXPECT_EQ(warnings.size(), 2u) << "a new load of the match scene reports it again";

    Provider* provider = MakeProvider();
    service.Provide(*provider, [] { return 3; });
    EXPECT_TRUE(service);
    EXPECT_EQ(warnings.size(), 2u);
}

TEST_F(ServiceTest, AFunctionGivenWithoutProviderServesForTheLifeOfTheService) {
    service = [] { return 5; };
    Frames(2);
    ASSERT_TRUE(service);
    EXPECT_EQ(service(), 5);
    service = nullptr;
    EXPECT_FALSE(service);
}

}  // namespace
