/*
 * Drives widgets and effects through the paths a running game uses, then reads back what they
 * produced. Pointer and key events go into `input`, a frame delivers them, and the tests check
 * values, listener calls and the resulting rects or meshes. Drawing is checked at two levels:
 * BuildMesh() gives one graphic's triangles after its effects, while BuildDrawList() gives the
 * screen-space items of the canvases together. Mesh checks rely on vertex order: in a plain quad
 * of six vertices, index 0 is the lower left corner and index 2 the upper right.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "UiFixture.h"
#include "engine/ui/Effects.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

using namespace ui_test;
using ::testing::ElementsAre;

namespace {

// Gives each test its own overlay canvas to hang widgets on. GoogleTest builds a new fixture
// object per test, so no widget state carries over from one test to the next.
class WidgetsTest : public UiTest {
protected:
    // The UiTest base is fully constructed before this body runs, so MakeCanvas() can already use
    // what the base constructor set up.
    WidgetsTest() { canvas = MakeCanvas(); }

    // Held as a plain pointer; the fixture never deletes it.
    Canvas* canvas = nullptr;
};

// Sums the triangles of an unindexed list, half the cross product of two edges each. The absolute
// value makes winding irrelevant, and overlapping triangles count twice, so a mesh that covers a
// spot doubly shows up as too large. An empty mesh gives 0, and one or two leftover vertices are
// ignored.
float MeshArea(const std::vector<UIVertex>& v) {
    float area = 0.0f;
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        const Vector2 a(v[i].position), b(v[i + 1].position), c(v[i + 2].position);
        area += std::fabs(Vector2::Cross(b - a, c - a)) * 0.5f;
    }
    return area;
}

}  // namespace

TEST_F(WidgetsTest, SliderTakesItsValueFromThePointer) {
    RectTransform* track = MakeBox("slider", canvas->transform(), {100, 100}, {200, 20});
    Add<Image>(track);
    // Both the area and the fill stretch over their parent with no margin, so the fill's right
    // anchor is directly the slider's share of the track.
    RectTransform* fillArea = MakeRect("fill area", track->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform* fill = MakeRect("fill", fillArea->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* slider = Add<Slider>(track);
    slider->SetFillRect(fill);
    // Collects the notified values only; comparing it at the end also proves which changes stayed
    // silent.
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    // The track spans x 100 to 300, so 250 is (250 - 100) / 200 = 0.75 of the way along.
    Click(Vector2(250, 110));
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
    EXPECT_NEAR(fill->anchorMax().x, 0.75f, 1e-4f);
    EXPECT_NEAR(fill->GetWorldCorners()[2].x, 250.0f, 1e-3f);
    // Whole numbers over 0..10; a drag past the end stops at the maximum.
    slider->SetMaxValue(10);
    // Turning this on rounds the current value and notifies, which is the 1.0 in `seen`. Raising
    // the maximum before it left 0.75 in range and added no entry.
    slider->SetWholeNumbers(true);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);  // 0.75 rounded once whole numbers are on
    // (160 - 100) / 200 is 0.3 of the range 0 to 10, hence 3.
    Click(Vector2(160, 110));
    EXPECT_FLOAT_EQ(slider->value(), 3.0f);
    // Pressing where the value is already 3 changes nothing, so no second 3.0 is recorded. Each
    // step gets its own frame so that press, move and release arrive as separate events.
    input.Press(-1, Vector2(160, 110));
    Frame();
    input.Move(-1, Vector2(900, 110));
    Frame();
    input.Release(-1);
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    // Still clamped to the minimum of 0, but absent from `seen`.
    slider->SetValueWithoutNotify(-5.0f);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    EXPECT_THAT(seen, ElementsAre(0.75f, 1.0f, 3.0f, 10.0f));
}

TEST_F(WidgetsTest, ToggleFlipsOnClickAndShowsItsMark) {
    RectTransform* box = MakeBox("toggle", canvas->transform(), {0, 0}, {50, 50});
    Add<Image>(box);
    RectTransform* mark = MakeRect("mark", box->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* markImage = Add<Image>(mark);
    // The mark covers the whole box; taking it out of raycasts leaves the box's own image to
    // receive the clicks.
    markImage->SetRaycastTarget(false);
    auto* toggle = Add<Toggle>(box);
    toggle->SetGraphic(markImage);
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    EXPECT_TRUE(toggle->isOn());
    EXPECT_FLOAT_EQ(markImage->tint().a, 1.0f);
    Click(Vector2(25, 25));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FLOAT_EQ(markImage->tint().a, 0.0f);
    // Back on without a notification, so the next click turns it off again and `seen` holds two
    // false entries with no true between them.
    toggle->SetIsOnWithoutNotify(true);
    Click(Vector2(25, 25));
    EXPECT_THAT(seen, ElementsAre(false, false));
}

TEST_F(WidgetsTest, InputFieldTakesTypedTextWithinItsLimit) {
    RectTransform* r = MakeBox("field", canvas->transform(), {0, 0}, {300, 40});
    Add<Image>(r);
    RectTransform* textRect = MakeRect("text", r->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* shown = Add<Text>(textRect);
    RectTransform* hintRect = MakeRect("hint", r->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* hint = Add<Text>(hintRect);
    auto* field = Add<InputField>(r);
    field->SetTextComponent(shown);
    field->SetPlaceholder(hint);
    field->SetCharacterLimit(8);
    std::vector<std::string> submitted, ended;
    field->onSubmit.AddListener([&](const std::string& s) { submitted.push_back(s); });
    field->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });

    // Text typed without focus is lost, not queued: the text checked after the click starts with
    // what was typed later.
    input.TypeText("ignored");  // not focused yet
    Frame();
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(hint->enabled());
    Click(Vector2(100, 20));
    ASSERT_TRUE(field->isFocused());
    // Cyrillic counts by characters; a stray byte and a control character are dropped.
    input.TypeText("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xFF\x01<b>#12");
    Frame();
    // Four two-byte letters plus `<b>#` make the 8 characters allowed, so `12` is cut off. A limit
    // counted in bytes would have stopped after 8 of these 12 bytes.
    EXPECT_EQ(field->text(), "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD<b>#");
    EXPECT_EQ(shown->visibleText(), field->text());  // shown as typed, not as markup
    EXPECT_FALSE(hint->enabled());
    // While focused (and early in the blink) a caret follows the last character.
    auto caretOf = [&]() -> const UIDrawItem* {
        // Static so that the returned pointer outlives the call. The next call rebuilds the list,
        // so a caret obtained earlier must not be used after it.
        static std::vector<UIDrawItem> items;
        items = ui->BuildDrawList();
        for (const auto& item : items)
            if (item.graphic == shown && item.texture == nullptr) return &item;
        // Null means that no untextured item belongs to the text, which is how a missing caret is
        // recognised.
        return nullptr;
    };
    const UIDrawItem* caret = caretOf();
    ASSERT_NE(caret, nullptr);
    // The block origin is relative to the centre of the text rect. That rect fills a field 300
    // wide starting at x 0, so 150 converts to screen pixels, and the line's width then leads to
    // the end of the text.
    EXPECT_NEAR(caret->vertices[0].position.x, shown->blockOrigin().x + 150 + shown->layout().lines[0].width, 0.01f);
    // Both presses fall in one frame and both must count, removing `#` and then `>`.
    input.PressKey(UIKey::Backspace);
    input.PressKey(UIKey::Backspace);
    Frame();
    EXPECT_EQ(field->text(), "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD<b");
    // Return raises submit and end-edit with the same text, and drops the focus, so the caret
    // disappears.
    input.PressKey(UIKey::Return);
    Frame();
    EXPECT_THAT(submitted, ElementsAre(field->text()));
    EXPECT_THAT(ended, ElementsAre(field->text()));
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(caretOf(), nullptr);
    // Clicking elsewhere ends an edit too; a password shows stars.
    field->SetContentType(InputField::ContentType::Password);
    Click(Vector2(100, 20));
    Click(Vector2(1000, 1000));
    // One end from Return and one from clicking away.
    EXPECT_EQ(ended.size(), 2u);
    // One star per character, not per byte: four letters and `<b` give six.
    EXPECT_EQ(shown->text(), "******");
}

// One row of the fill table. `areaFraction` is the expected share of the rect's area, which
// differs from `amount` where equal angles do not sweep equal areas.
struct FillCase {
    Image::FillMethod method;
    int origin;
    float amount;
    float areaFraction;
};

TEST_F(WidgetsTest, FilledImageCoversItsShareOfTheRect) {
    // A 200 x 100 rect: radial fills are angular in the rect's normalised space, so each
    // eighth of a full turn from a side reaches a corner or an edge midpoint.
    RectTransform* r = MakeBox("bar", canvas->transform(), {0, 0}, {200, 100});
    auto* image = Add<Image>(r);
    image->SetType(Image::Type::Filled);
    // In the Radial180 row with amount 0.25, a quarter of a half turn is 45 degrees. From the
    // middle of a side of the unit square that cuts off a triangle with legs of 0.5, so its area
    // is 0.5 * 0.5 / 2 = 0.125.
    const FillCase cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.3f, 0.3f},   {Image::FillMethod::Horizontal, 1, 0.3f, 0.3f},
        {Image::FillMethod::Vertical, 0, 0.6f, 0.6f},     {Image::FillMethod::Radial360, 0, 0.125f, 0.125f},
        {Image::FillMethod::Radial360, 2, 0.25f, 0.25f},  {Image::FillMethod::Radial360, 1, 0.75f, 0.75f},
        {Image::FillMethod::Radial360, 3, 1.0f, 1.0f},    {Image::FillMethod::Radial180, 0, 0.5f, 0.5f},
        {Image::FillMethod::Radial180, 1, 0.25f, 0.125f}, {Image::FillMethod::Radial90, 0, 0.5f, 0.5f},
        {Image::FillMethod::Radial90, 2, 1.0f, 1.0f},     {Image::FillMethod::Radial360, 0, 0.0f, 0.0f},
    };
    for (const FillCase& c : cases) {
        // Direction changes which part is covered but not how much, so both runs share one
        // expected area.
        for (bool clockwise : {true, false}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " origin " << c.origin << " amount "
                                            << c.amount << (clockwise ? " cw" : " ccw"));
            image->SetFillMethod(c.method);
            image->SetFillOrigin(c.origin);
            image->SetFillAmount(c.amount);
            image->SetFillClockwise(clockwise);
            const auto mesh = image->BuildMesh();
            EXPECT_NEAR(MeshArea(mesh), c.areaFraction * 200.0f * 100.0f, 1.0f);
            // The area alone would not reveal triangles of the right size lying outside the rect,
            // so each vertex is bounded too.
            for (const UIVertex& v : mesh) {
                EXPECT_GE(v.position.x, -0.001f);
                EXPECT_LE(v.position.x, 200.001f);
                EXPECT_GE(v.position.y, -0.001f);
                EXPECT_LE(v.position.y, 100.001f);
            }
        }
    }
    // Horizontal from the right keeps the right part.
    image->SetFillMethod(Image::FillMethod::Horizontal);
    image->SetFillOrigin(1);
    image->SetFillAmount(0.25f);
    const auto mesh = image->BuildMesh();
    // A quarter of 200 is 50, so the kept part starts at x 150. The texture is cut at the same
    // place, 150 / 200 = 0.75, rather than squeezed into the smaller quad.
    EXPECT_FLOAT_EQ(mesh[0].position.x, 150.0f);
    EXPECT_FLOAT_EQ(mesh[0].uv0.x, 0.75f);
    // Amounts above 1 are clamped when set.
    image->SetFillAmount(3.0f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
}

TEST_F(WidgetsTest, SpriteGivesNativeSizeAndTextureCoordinates) {
    auto texture = std::make_shared<Texture2D>(128, 64);
    auto sprite = Sprite::Create(texture, Rect(64, 0, 64, 32), Vector2(0.5f, 0.5f));
    RectTransform* r = MakeRect("icon", canvas->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* image = Add<Image>(r);
    image->SetSprite(sprite);
    // The rect starts out stretched over the canvas, so this must yield 64 x 32 whatever the
    // parent's size.
    image->SetNativeSize();
    EXPECT_TRUE(Near(r->rect().size(), Vector2(64, 32)));
    EXPECT_EQ(image->mainTexture(), texture.get());
    const auto mesh = image->BuildMesh();
    ASSERT_EQ(mesh.size(), 6u);
    // The sprite's pixels divided by the texture's size: u runs from 64/128 to 128/128, v from
    // 0/64 to 32/64.
    EXPECT_TRUE(Near(mesh[0].uv0, Vector2(0.5f, 0.0f)));
    EXPECT_TRUE(Near(mesh[2].uv0, Vector2(1.0f, 0.5f)));
    // Kept to the sprite's aspect inside a square rect.
    r->SetSizeDelta(Vector2(100, 100));
    image->SetPreserveAspect(true);
    const auto fitted = image->BuildMesh();
    // A 64 x 32 sprite is 2:1, so in a 100 x 100 rect the width is the limit and the height
    // becomes 50.
    EXPECT_NEAR(fitted[2].position.y - fitted[0].position.y, 50.0f, 1e-3f);
    EXPECT_NEAR(fitted[2].position.x - fitted[0].position.x, 100.0f, 1e-3f);
}

namespace {
// Squashes the mesh to half its height, as a custom effect would.
class Squash : public BaseMeshEffect {
public:
    // Edits positions in place and keeps the vertex count, so the outlined mesh stays at 30
    // vertices.
    void ModifyMesh(std::vector<UIVertex>& v) override {
        for (auto& x : v) x.position.y *= 0.5f;
    }
};
}  // namespace

TEST_F(WidgetsTest, OutlineAndCustomModifiersRewriteTheMeshInComponentOrder) {
    RectTransform* r = MakeBox("label", canvas->transform(), {0, 0}, {10, 10});
    auto* image = Add<Image>(r);
    image->SetColor(Color(1, 1, 1, 0.5f));
    auto* outline = Add<Outline>(r);
    outline->SetEffectColor(Color(0, 0, 0, 1));
    outline->SetEffectDistance(Vector2(2, 3));
    auto mesh = image->BuildMesh();
    // Must come before the next line, which steps back six vertices from the end.
    ASSERT_GE(mesh.size(), 6u);
    // A copy, since `mesh` is assigned again below while these untouched positions are still
    // needed for comparison.
    const std::vector<UIVertex> plain(mesh.end() - 6, mesh.end());
    // Four outline copies and the graphic, six vertices each.
    ASSERT_EQ(mesh.size(), 30u);
    // The order matters: copy n in the mesh is compared with entry n here.
    const Vector2 offsets[4] = {{2, 3}, {2, -3}, {-2, 3}, {-2, -3}};
    for (int copy = 0; copy < 4; ++copy)
        for (int i = 0; i < 6; ++i) {
            const UIVertex& v = mesh[copy * 6 + i];
            EXPECT_TRUE(Near(Vector2(v.position), Vector2(plain[i].position) + offsets[copy]));
            // Effect alpha times the graphic's own alpha.
            EXPECT_EQ(v.color, Color32(0, 0, 0, 128));
        }
    EXPECT_EQ(mesh[24].color, Color32(255, 255, 255, 128));  // the graphic itself, last
    outline->SetUseGraphicAlpha(false);
    EXPECT_EQ(image->BuildMesh()[0].color, Color32(0, 0, 0, 255));
    // A custom modifier added after the outline sees its copies too.
    Add<Squash>(r);
    mesh = image->BuildMesh();
    ASSERT_EQ(mesh.size(), 30u);
    // The first copy was moved up by 3 and then halved. Had the squash run first, the result would
    // be y * 0.5 + 3.
    EXPECT_FLOAT_EQ(mesh[0].position.y, (plain[0].position.y + 3) * 0.5f);
    // Disabled effects leave the mesh alone.
    outline->SetEnabled(false);
    r->gameObject().GetComponent<Squash>()->SetEnabled(false);
    EXPECT_EQ(image->BuildMesh().size(), 6u);
    // A shadow adds one copy beneath.
    Add<Shadow>(r);
    // Both earlier effects are still off, so this is the shadow's six vertices plus the graphic's
    // own.
    EXPECT_EQ(image->BuildMesh().size(), 12u);
}

TEST_F(WidgetsTest, DrawListAppliesGroupAlphaAndSkipsWhatIsHidden) {
    RectTransform* panel = MakeBox("panel", canvas->transform(), {0, 0}, {500, 500});
    auto* group = Add<CanvasGroup>(panel);
    group->SetAlpha(0.5f);
    RectTransform* a = MakeBox("a", panel->transform(), {0, 0}, {10, 10});
    Add<Image>(a)->SetColor(Color(1, 0, 0, 1));
    RectTransform* b = MakeBox("b", panel->transform(), {20, 0}, {10, 10});
    Add<Image>(b);
    b->gameObject().SetActive(false);
    RectTransform* c = MakeBox("c", canvas->transform(), {40, 0}, {10, 10});
    Add<Image>(c)->SetEnabled(false);
    auto items = ui->BuildDrawList();
    // Only `a` is left: the panel has no graphic, `b` is on an inactive object and the image of
    // `c` is disabled.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].graphic->gameObject().name(), "a");
    // The group's 0.5 multiplies the image's alpha of 1, and 127.5 rounds up to 128.
    EXPECT_EQ(items[0].vertices[0].color, Color32(255, 0, 0, 128));
    // Screen pixels, y up.
    EXPECT_TRUE(Near(Vector2(items[0].vertices[0].position), Vector2(0, 0)));
    EXPECT_TRUE(Near(Vector2(items[0].vertices[2].position), Vector2(10, 10)));
    group->SetAlpha(0.0f);
    // A fully transparent group contributes no items at all, rather than items with zero alpha.
    EXPECT_TRUE(ui->BuildDrawList().empty());
}

TEST_F(WidgetsTest, WorldCanvasIsProjectedThroughTheCameraHook) {
    // A flat stand-in camera: 10 px per world unit, world origin at (500, 300) px.
    UICamera camera;
    // The two hooks must be inverses of each other, or a widget would be drawn in one place and
    // hit in another.
    camera.worldToScreen = [](const Vector3& w, Vector2& s) {
        s = Vector2(w.x * 10 + 500, w.y * 10 + 300);
        return true;
    };
    camera.screenPointToRay = [](Vector2 s, Vector3& origin, Vector3& direction) {
        origin = Vector3((s.x - 500) / 10, (s.y - 300) / 10, -100);
        direction = Vector3::forward;
        return true;
    };
    ui->SetCamera(camera);
    // A name plate 200 x 100 units, scaled to 2 x 1 world units, centred at (5, 5).
    GameObject* holder = GameObject::Create("unit");
    holder->transform().SetPosition(Vector3(5, 5, 0));
    GameObject* plateObject = GameObject::Create("plate");
    // Passing false keeps the local position, so the plate sits exactly on its holder and follows
    // it.
    plateObject->transform().SetParent(&holder->transform(), false);
    auto* world = plateObject->AddComponent<Canvas>();
    world->SetRenderMode(RenderMode::WorldSpace);
    RectTransform& plate = world->rectTransform();
    plate.SetSizeDelta(Vector2(200, 100));
    plate.SetLocalScale(Vector3(0.01f, 0.01f, 0.01f));
    auto* image = plateObject->AddComponent<Image>();
    RectTransform* hud = MakeBox("hud", canvas->transform(), {0, 0}, {10, 10});
    Add<Image>(hud);

    EXPECT_FLOAT_EQ(world->scaleFactor(), 1.0f);
    const auto items = ui->BuildDrawList();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].graphic, image);  // world canvases first, the overlay over them
    // The plate spans world x 4 to 6 and y 4.5 to 5.5, so its lower left lands at (4 * 10 + 500,
    // 4.5 * 10 + 300).
    EXPECT_TRUE(Near(Vector2(items[0].vertices[0].position), Vector2(540, 345)));
    EXPECT_TRUE(Near(Vector2(items[0].vertices[2].position), Vector2(560, 355)));
    const auto hits = events->RaycastAll(Vector2(550, 350));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].graphic, image);
    // Five pixels beyond the plate's right edge at 560.
    EXPECT_FALSE(events->IsPointerOverUI(Vector2(565, 350)));
    // Following its unit.
    holder->transform().SetPosition(Vector3(-5, 0, 0));
    // With the centre at (-5, 0) the lower left is (-6, -0.5) in world units, giving (440, 295).
    EXPECT_TRUE(Near(Vector2(ui->BuildDrawList()[0].vertices[0].position), Vector2(440, 295)));
}

// What a pointer finds follows the widgets from frame to frame: a mask that moves, a widget
// switched off, added or destroyed, a group that stops blocking.
TEST_F(WidgetsTest, PointerHitsFollowMasksAndWidgetsAsTheyChange) {
    // This local canvas hides the fixture's member of the same name; the whole test works on it.
    Canvas* canvas = MakeCanvas();
    RectTransform* viewport = MakeBox("viewport", canvas->transform(), {100, 100}, {100, 100});
    Add<RectMask2D>(viewport);
    RectTransform* item = MakeBox("item", viewport->transform(), {0, 0}, {200, 100});
    Image* image = Add<Image>(item);
    // Names the frontmost hit only, so widgets lying beneath it do not show in the result.
    auto hit = [&](Vector2 at) {
        const auto hits = events->RaycastAll(at);
        return hits.empty() ? std::string("none") : hits.front().gameObject->name();
    };
    Frame();
    EXPECT_EQ(hit({150, 150}), "item");
    // The item reaches to x 300, but its mask ends at 200.
    EXPECT_EQ(hit({250, 150}), "none") << "clipped by the mask";
    viewport->SetAnchoredPosition(Vector2(200, 100));  // the mask and its item move right
    Frame();
    EXPECT_EQ(hit({250, 150}), "item");
    EXPECT_EQ(hit({150, 150}), "none");
    item->SetAnchoredPosition(Vector2(500, 0));  // the item slides out from under the mask
    // No frame is run between this move and the query, so hit testing has to notice the change by
    // itself. The same holds for the activity and group changes below.
    EXPECT_EQ(hit({250, 150}), "none");
    item->SetAnchoredPosition(Vector2(0, 0));
    EXPECT_EQ(hit({250, 150}), "item");
    item->gameObject().SetActive(false);
    EXPECT_EQ(hit({250, 150}), "none");
    item->gameObject().SetActive(true);
    auto* group = viewport->gameObject().AddComponent<CanvasGroup>();
    group->SetBlocksRaycasts(false);
    EXPECT_EQ(hit({250, 150}), "none");
    group->SetBlocksRaycasts(true);
    EXPECT_EQ(hit({250, 150}), "item");
    RectTransform* top = MakeBox("top", viewport->transform(), {0, 0}, {100, 100});
    Add<Image>(top);
    EXPECT_EQ(hit({250, 150}), "top");
    // Followed by a frame before the query, unlike the changes above, so the removal has been
    // carried out by then.
    Object::Destroy(&top->gameObject());
    Frame();
    EXPECT_EQ(hit({250, 150}), "item");
    // Destroys the component alone; the item object remains, but has no graphic left to be hit.
    Object::Destroy(image);
    Frame();
    EXPECT_EQ(hit({250, 150}), "none");
}
