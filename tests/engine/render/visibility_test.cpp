/*
 * Checks when a mesh renderer counts as visible and who hears of a change. The fixture holds one
 * camera and one prop, and a listener component on the prop writes what it is told into a journal
 * that the tests compare with the renderer's own flag. Rendering refreshes the flag, so a moved
 * prop or a changed camera needs a frame before it is checked, while disabling the renderer acts
 * without one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

class VisibilityJournal : public Component, public VisibilityListener {
public:
    explicit VisibilityJournal(std::vector<std::string>* out) : _out(out) {}
    void OnBecameVisible() override { _out->push_back("visible"); }
    void OnBecameInvisible() override { _out->push_back("invisible"); }

private:
    std::vector<std::string>* _out;
};

class RendererVisibility : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        camera = MakeCamera(Vector3(0, 10, -10), Vector3::zero, 40.0f);
        prop = GameObject::Create("Prop");
        renderer = prop->AddComponent<MeshRenderer>();
        prop->AddComponent<VisibilityJournal>(&journal);
    }
    std::vector<std::string> journal;
    Camera* camera = nullptr;
    GameObject* prop = nullptr;
    MeshRenderer* renderer = nullptr;
};

}  // namespace

TEST_F(RendererVisibility, ListenersHearWhenTheRendererEntersAndLeavesTheView) {
    EXPECT_FALSE(renderer->isVisible());  // nothing rendered yet
    Frames(1);
    EXPECT_TRUE(renderer->isVisible());
    EXPECT_EQ(journal, (std::vector<std::string>{"visible"}));
    Frames(3);
    EXPECT_EQ(journal.size(), 1u);  // only changes are told

    prop->transform().SetPosition(Vector3(500, 0, 0));
    Frames(1);
    EXPECT_FALSE(renderer->isVisible());
    EXPECT_EQ(journal.back(), "invisible");

    prop->transform().SetPosition(Vector3::zero);
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"visible", "invisible", "visible"}));
}

TEST_F(RendererVisibility, AnyEnabledCameraCounts) {
    prop->transform().SetPosition(Vector3(100, 0, 100));
    Frames(1);
    EXPECT_FALSE(renderer->isVisible());
    auto* second = GameObject::Create("Second");
    // The same offset from the prop, 10 up and 10 back, that the first camera has from the origin,
    // so this camera frames the prop as the first one frames the origin.
    second->transform().SetPosition(Vector3(100, 10, 90));
    second->transform().LookAt(Vector3(100, 0, 100));
    auto* cam2 = second->AddComponent<Camera>();
    Frames(1);
    EXPECT_TRUE(renderer->isVisible());
    cam2->SetEnabled(false);
    Frames(1);
    EXPECT_FALSE(renderer->isVisible());
    EXPECT_EQ(journal, (std::vector<std::string>{"visible", "invisible"}));
}

TEST_F(RendererVisibility, DisablingTellsAtOnceButDestroyingDoesNot) {
    int events = 0;
    renderer->becameInvisible.Subscribe([&] { ++events; });
    Frames(1);
    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->isVisible());
    EXPECT_EQ(journal.back(), "invisible");
    EXPECT_EQ(events, 1);
    renderer->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(journal.back(), "visible");

    // The journal still ends with the "visible" from the re-enabling and the count stays at the 1
    // from the disabling: destruction tells neither listeners nor subscribers, though the renderer
    // does leave the rendering system.
    Object::Destroy(prop);
    Frames(1);
    EXPECT_EQ(journal.back(), "visible");
    EXPECT_EQ(events, 1);
    EXPECT_EQ(rendering->rendererCount(), 0u);
}

TEST_F(RendererVisibility, NoCameraMeansNothingIsVisible) {
    camera->gameObject().SetActive(false);
    Frames(1);
    EXPECT_FALSE(renderer->isVisible());
    EXPECT_TRUE(journal.empty());
}
