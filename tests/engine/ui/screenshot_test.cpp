// Draws a canvas in a real window under Xvfb and reads the screenshot back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/XvfbDisplay.h"

using namespace engine;
using namespace engine::ui;

namespace {

namespace fs = std::filesystem;

// With anchors and pivot all at the parent's bottom-left corner, the anchored position is simply
// where the child's own bottom-left corner goes. On this unscaled canvas those units are also the
// pixels read back later.
GameObject* Child(const std::string& name, Transform& parent, Vector2 bottomLeft, Vector2 size) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent, false);
    RectTransform& r = RequireRectTransform(*go);
    r.SetAnchors(Vector2::zero, Vector2::zero);
    r.SetPivot(Vector2::zero);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(bottomLeft);
    return go;
}

// The label's (255, 32, 32) passes, while a letter edge blended half with black, about (128, 16,
// 16), does not. The blue picture and the grey plate fail both tests because their blue is too
// high.
bool Reddish(const Color32& c) { return c.r > 180 && c.g < 110 && c.b < 110; }
bool Greenish(const Color32& c) { return c.g > 180 && c.r < 110 && c.b < 110; }

}  // namespace

TEST(UiScreenshot, CanvasWithAnImageATwoColourTextAndAButton) {
    constexpr int W = 640, H = 480;
    // Declared outside the inner block so that the display outlives the engine and its window.
    // Start returns an empty string on success and otherwise the reason, which becomes the skip
    // message.
    XvfbDisplay xvfb;
    if (std::string why = xvfb.Start(W, H); !why.empty()) GTEST_SKIP() << why;
    Log::SetStderrEnabled(false);
    const std::string path = (fs::path(testing::TempDir()) / "ui_canvas.png").string();
    // A picture left by an earlier run could otherwise be loaded below and pass for this one.
    fs::remove(path);
    {
        Engine engine;
        WindowOptions options;
        options.title = "ui screenshot";
        options.width = W;
        options.height = H;
        options.resizable = false;
        auto backend = CreateSdlRenderBackend(options);
        ASSERT_NE(backend, nullptr) << "no window on the Xvfb display";
        // The engine takes over the backend with the system; `render` is a plain pointer, to be
        // used only inside this block.
        auto* render = engine.AddSystem<RenderSystem>(std::move(backend));
        InstallUI(engine);

        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<Canvas>();
        Transform& canvas = root->transform();

        // A picture from a texture: a blue square.
        auto texture = std::make_shared<Texture2D>(8, 8);
        // One colour for each of the 8 x 8 pixels. Being flat, the texture keeps its exact colour
        // when stretched to 120 x 120.
        texture->SetPixels32(std::vector<Color32>(64, Color32(40, 80, 255, 255)));
        texture->Apply();
        auto* picture = Child("picture", canvas, {40, 300}, {120, 120})->AddComponent<Image>();
        picture->SetSprite(Sprite::Create(texture, Rect(0, 0, 8, 8), Vector2(0.5f, 0.5f)));

        // A label in two colours.
        auto* label = Child("label", canvas, {200, 320}, {420, 80})->AddComponent<RichText>();
        label->SetFontSize(48);
        label->SetFontStyle(FontStyle::Bold);
        label->SetText("<color=#FF2020>RED</color> <color=#20FF20>GREEN</color>");

        // A button: a light grey plate with a dark caption.
        GameObject* buttonObject = Child("button", canvas, {220, 60}, {200, 80});
        auto* plate = buttonObject->AddComponent<Image>();
        plate->SetColor(Color(0.8f, 0.8f, 0.8f, 1.0f));
        buttonObject->AddComponent<Button>();
        // The caption's position is relative to the button, so (0, 0) with the same size covers
        // the plate exactly.
        GameObject* captionObject = Child("caption", buttonObject->transform(), {0, 0}, {200, 80});
        auto* caption = captionObject->AddComponent<Text>();
        caption->SetFontSize(32);
        caption->SetAlignment(TextAnchor::MiddleCenter);
        caption->SetColor(Color(0.05f, 0.05f, 0.05f, 1.0f));
        caption->SetText("PLAY");

        engine.Step(1.0f / 60.0f);
        // The request is served by the step that follows it, so the second step is needed before
        // the capture can be counted.
        render->RequestScreenshot(path);
        engine.Step(1.0f / 60.0f);
        ASSERT_EQ(render->capturedScreenshots().size(), 1u);
    }
    auto shot = Texture2D::Load(path);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->width(), W);
    ASSERT_EQ(shot->height(), H);
    // Rows count from the bottom, as on the canvas: the picture fills y 300 to 420, so a flipped
    // image would show black at (100, 360).
    auto at = [&](int x, int y) { return Color32(shot->GetPixel(x, y)); };

    // The picture, in its colour, and black around it.
    EXPECT_EQ(at(100, 360), Color32(40, 80, 255, 255));
    EXPECT_EQ(at(20, 360), Color32(0, 0, 0, 255));

    // The label: red letters left of green ones, inside its box.
    int red = 0, green = 0;
    // Sums of the x positions; divided by the pixel counts they give the average place of each
    // colour.
    double redX = 0, greenX = 0;
    for (int y = 320; y < 400; ++y)
        for (int x = 200; x < 620; ++x) {
            const Color32 c = at(x, y);
            if (Reddish(c)) ++red, redX += x;
            if (Greenish(c)) ++green, greenX += x;
        }
    EXPECT_GT(red, 150);
    EXPECT_GT(green, 150);
    // The checks above do not end the test on failure, so this keeps a zero count from being used
    // as a divisor.
    if (red > 0 && green > 0) {
        EXPECT_LT(redX / red, greenX / green);
    }
    // Both columns lie outside the label's box, x 200 to 620, so letter colours there would mean
    // that text was drawn in the wrong place.
    for (int y = 0; y < H; ++y)
        for (int x : {10, 630}) EXPECT_FALSE(Reddish(at(x, y)) || Greenish(at(x, y)));

    // The button plate with dark caption pixels on it.
    EXPECT_EQ(at(225, 65), Color32(204, 204, 204, 255));
    // The plate is 0.8 x 255 = 204 and the caption about 13, so a limit of 60 parts them. The loop
    // covers just the plate, which keeps the black background out of the count, and red alone is
    // enough since both are grey.
    int dark = 0;
    for (int y = 60; y < 140; ++y)
        for (int x = 220; x < 420; ++x) dark += at(x, y).r < 60;
    EXPECT_GT(dark, 100);
    Log::SetStderrEnabled(true);
}
