// The eight skins as the menu draws them and as a unit wears them: each picture its own, and the
// model made of the same colours, every piece a skin renderer the grass stealth fades.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "content/SkinLooks.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "tests/support/EngineTest.h"

namespace {

class SkinLooks : public EngineTest {};

std::vector<engine::Color32> Pixels(const engine::Sprite& sprite) {
    std::vector<engine::Color32> pixels;
    for (int y = 0; y < sprite.texture->height(); ++y)
        for (int x = 0; x < sprite.texture->width(); ++x) pixels.emplace_back(sprite.texture->GetPixel(x, y));
    return pixels;
}

TEST_F(SkinLooks, EachSkinHasItsOwnPictureAndItsModelWearsItsColours) {
    std::set<std::vector<unsigned char>> seen;
    for (int i = 0; i < content::SkinCount; ++i) {
        SCOPED_TRACE(i);
        const content::SkinLook& look = content::SkinLookOf(i);
        auto picture = content::SkinPicture(i);
        ASSERT_TRUE(picture && picture->texture);
        EXPECT_EQ(content::SkinPicture(i), picture) << "drawn once";
        std::vector<unsigned char> bytes;
        for (const engine::Color32& c : Pixels(*picture)) bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
        EXPECT_TRUE(seen.insert(bytes).second) << "the same picture as another skin";
        // The body's colour fills the picture between the centre and the rim, the corners are clear.
        const engine::Color32 body(look.Body);
        int bodyPixels = 0;
        for (const engine::Color32& c : Pixels(*picture)) bodyPixels += c.r == body.r && c.g == body.g && c.b == body.b;
        EXPECT_GT(bodyPixels, 1500) << "the body does not show";
        EXPECT_EQ(picture->texture->GetPixel(0, 0).a, 0.0f);

        engine::GameObject* visual = engine::GameObject::Create("Visual");
        engine::GameObject* model = content::BuildSkinModel(*visual, i);
        ASSERT_NE(model, nullptr);
        std::set<std::pair<int, int>> colours;
        int pieces = 0;
        for (const auto* renderer : visual->GetComponentsInChildren<engine::MeshRenderer>(true)) {
            EXPECT_EQ(renderer->gameObject().name(), "astronaut");
            const engine::Color32 c(renderer->color);
            colours.insert({c.r * 256 + c.g, c.b});
            ++pieces;
        }
        EXPECT_EQ(model->GetComponent<engine::MeshRenderer>()->color, look.Body);
        EXPECT_GE(pieces, 2) << "no trim";
        EXPECT_TRUE(colours.count({engine::Color32(look.Trim).r * 256 + engine::Color32(look.Trim).g,
                                   engine::Color32(look.Trim).b}))
            << "the trim is not worn";
    }
    // An index the backend may send outside the eight: skin 0's look.
    EXPECT_EQ(&content::SkinLookOf(8), &content::SkinLookOf(0));
    EXPECT_EQ(content::SkinPicture(-1), content::SkinPicture(0));
}

}  // namespace
