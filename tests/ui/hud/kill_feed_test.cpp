// The kill feed: rows with their names and icons, their life and fade in game time, the slide
// to their slots, and the death sequence reaching it.
#include <gmock/gmock.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"
#include "ui/hud/KillStreaks.h"
#include "units/combat/HealthUnitController.h"

namespace {

using namespace ui_test;

// Adds rows to a kill feed built in code and follows them through their life. The feed makes two
// objects for a row: a slot, which a layout group stacks, and the visible row, which lives in a
// second container and glides towards its slot. The tests compare the positions of the two, and
// step frames of a fiftieth of a second to reach set moments of a row's 2.5 seconds. The last
// tests reach the feed from outside, through the combat hook and through a scripted key.
constexpr float kDt = 1.0f / 50.0f;

// Builds the feed with its two containers, four icon sprites and both templates, so a test only
// has to add rows.
class KillFeedTest : public UiTest {
protected:
    KillFeedTest() {
        Canvas* canvas = MakeCanvas();
        // Slots and Rows have the same anchors, pivot and size, so an anchored position in one
        // means the same place in the other. The comparisons of a row with its slot rest on this.
        RectTransform* slots = MakeRect("Slots", canvas->transform(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {400, 400});
        auto* layout = slots->gameObject().AddComponent<VerticalLayoutGroup>();
        // The group may only place the slots; they keep the 400 x 40 that their template gives
        // them.
        layout->SetChildControlWidth(false);
        layout->SetChildControlHeight(false);
        layout->SetChildForceExpandHeight(false);
        layout->SetChildAlignment(TextAnchor::UpperRight);
        RectTransform* rows = MakeRect("Rows", canvas->transform(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {400, 400});
        feed = GameObject::Create("Feed")->AddComponent<KillStreaks>();
        feed->KillStreakRTParent = &slots->gameObject();
        feed->KillStreakParent = &rows->gameObject();
        feed->KilledByHand = hand;
        feed->KilledByWeapon = weapon;
        feed->KilledByZone = zone;
        feed->KilledByVehicle = vehicle;
        feed->KillStreakRT = Template{"Slot", [](GameObject& root) {
                                          RequireRectTransform(root).SetSizeDelta(Vector2(400, 40));
                                          RequireRectTransform(root).SetPivot(Vector2(1, 1));
                                      }};
        feed->KillStreak = Template{"Row", [](GameObject& root) {
                                        RequireRectTransform(root).SetSizeDelta(Vector2(400, 40));
                                        RequireRectTransform(root).SetPivot(Vector2(1, 1));
                                        // The template has to connect the row's images and texts
                                        // itself, since the feed writes the names and the icon
                                        // through these fields.
                                        auto* row = root.AddComponent<KillStreak>();
                                        row->Background = root.AddComponent<Image>();
                                        row->Background->SetColor(Color(0, 0, 0, 0.6f));
                                        auto child = [&root](const char* name) {
                                            GameObject* go = GameObject::Create(name);
                                            go->transform().SetParent(&root.transform(), false);
                                            return go;
                                        };
                                        row->Icon = child("Icon")->AddComponent<Image>();
                                        row->FirstName = child("First")->AddComponent<Text>();
                                        row->SecondName = child("Second")->AddComponent<Text>();
                                    }};
        // Gives the new objects their first frame before a test body uses them.
        Frame();
    }

    static std::shared_ptr<Sprite> MakeSprite(int size) {
        auto texture = std::make_shared<Texture2D>(size, size);
        return Sprite::Create(texture, Rect(0, 0, static_cast<float>(size), static_cast<float>(size)),
                              Vector2(0.5f, 0.5f));
    }
    // Tests index this list as oldest first, so it relies on the search returning rows in the
    // order they were made.
    std::vector<KillStreak*> Rows() const { return engine::FindObjectsOfType<KillStreak>(); }
    void Step(int frames = 1) { RunFrames(engine, frames, kDt); }

    KillStreaks* feed = nullptr;
    // Member initialisers run before the constructor's body, so the sprites exist when the feed is
    // given them although they are declared below it. Their sizes differ, so a wrong icon also
    // shows up as a wrong native size.
    std::shared_ptr<Sprite> hand = MakeSprite(10), weapon = MakeSprite(20), zone = MakeSprite(30),
                            vehicle = MakeSprite(40);
};

TEST_F(KillFeedTest, EachKindShowsItsIconAtItsNativeSize) {
    struct Case {
        KillstreakType kind;
        std::shared_ptr<Sprite> sprite;
    };
    for (const Case& c : {Case{KillstreakType::FlyingUnit, vehicle}, Case{KillstreakType::Weapon, weapon},
                          Case{KillstreakType::Hand, hand}, Case{KillstreakType::Area, zone}}) {
        auto* image = GameObject::Create("Icon")->AddComponent<Image>();
        feed->SetIcon(image, c.kind);
        EXPECT_EQ(image->sprite(), c.sprite) << static_cast<int>(c.kind);
        EXPECT_EQ(image->rectTransform().sizeDelta(), image->nativeSize());
    }
    auto* image = GameObject::Create("Icon")->AddComponent<Image>();
    image->SetSprite(hand);
    // A value outside the kinds tested above leaves the image's sprite alone.
    feed->SetIcon(image, static_cast<KillstreakType>(9));
    EXPECT_EQ(image->sprite(), hand);
    feed->SetIcon(nullptr, KillstreakType::Weapon);  // nothing to set
}

TEST_F(KillFeedTest, ARowShowsForTwoAndAHalfSecondsFadingOverItsLastSecond) {
    feed->AddKillstreak("Sharpshoot..", "Ann..", KillstreakType::Weapon);
    ASSERT_EQ(Rows().size(), 1u);
    KillStreak* row = Rows().front();
    EXPECT_EQ(row->FirstName->text(), "Sharpshoot..");
    EXPECT_EQ(row->SecondName->text(), "Ann..");
    EXPECT_EQ(row->Icon->sprite(), weapon);
    EXPECT_FLOAT_EQ(row->Timer(), 2.5f);

    Step(50);  // 1 s
    // With 1.5 s left the fade has not begun. The text's alpha may lie above 1 here, hence the
    // comparison with at least 1.
    EXPECT_GE(row->FirstName->color().a, 1.0f);
    EXPECT_FLOAT_EQ(row->Background->color().a, 0.6f);
    Step(50);  // 2 s
    // Half a second is left, so the alpha is 0.5. The background fades from its own alpha: 0.6 x
    // 0.5 = 0.3.
    EXPECT_NEAR(row->FirstName->color().a, 0.5f, 0.03f);
    EXPECT_NEAR(row->Icon->color().a, 0.5f, 0.03f);
    EXPECT_NEAR(row->Background->color().a, 0.3f, 0.02f);

    // A paused game freezes the row.
    Time::SetTimeScale(0.0f);
    const float timer = row->Timer();
    // Two seconds of frames, four times what the row has left, so it would be gone if the pause
    // did not hold it.
    Step(100);
    EXPECT_FLOAT_EQ(row->Timer(), timer);
    Time::SetTimeScale(1.0f);
    // 0.54 s, just over the half second that was left.
    Step(27);
    EXPECT_TRUE(Rows().empty());
    // The slot must go with its row, or the layout would keep a gap for it.
    EXPECT_EQ(feed->KillStreakRTParent->transform().childCount(), 0);
}

TEST_F(KillFeedTest, RowsAddedInOneFrameTakeTheirOwnSlotsAndGlideUpWhenTheOldestGoes) {
    feed->AddKillstreak("A..", "B..", KillstreakType::Weapon);
    // A lead of one second lets the first row expire while the two younger ones live on.
    Step(50);
    feed->AddKillstreak("C..", "D..", KillstreakType::Area);
    feed->AddKillstreak("E..", "F..", KillstreakType::FlyingUnit);
    // A new row starts left of its slot and slides in.
    std::vector<KillStreak*> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    // The row starts more than its own width of 400 to the left. This is read before any frame
    // runs, as the slide begins with the next one.
    EXPECT_LT(rows[2]->Rect()->anchoredPosition().x, rows[2]->RT()->anchoredPosition().x - 400.0f);
    // 1.2 s is enough for the slide, and the oldest row, now 2.2 s old, is still there.
    Step(60);
    for (KillStreak* row : rows)
        EXPECT_TRUE(Near(row->Rect()->anchoredPosition(), row->RT()->anchoredPosition(), 2.0f));
    const float secondSlotY = rows[1]->RT()->anchoredPosition().y;
    // y grows upwards, so later rows with smaller y stand lower in the list.
    EXPECT_LT(secondSlotY, rows[0]->RT()->anchoredPosition().y);
    EXPECT_LT(rows[2]->RT()->anchoredPosition().y, secondSlotY);

    // The oldest expires: the younger slots restack and their rows follow.
    Step(17);
    // The first row is 2.54 s old and gone, the others are 1.54 s old. The list is read anew
    // because the old one still points to the destroyed row.
    rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    // Time for the glide, yet at 2.34 s the two rows are still short of their end.
    Step(40);
    ASSERT_EQ(Rows().size(), 2u);
    // The row that held the second slot is now first in the list and stands higher than it did.
    EXPECT_GT(rows[0]->RT()->anchoredPosition().y, secondSlotY);
    EXPECT_TRUE(Near(rows[0]->Rect()->anchoredPosition(), rows[0]->RT()->anchoredPosition(), 2.0f));
}

TEST_F(KillFeedTest, NamesShowAsWrittenWithoutTheirMarkupTakingEffect) {
    feed->AddKillstreak(HealthUnitController::KillFeedName("<size=90>Big</size>"), "Ann..", KillstreakType::Weapon);
    KillStreak* row = Rows().front();
    // The name is cut to ten characters before the dots, and the tag counts towards them: nine for
    // the tag and one for the B.
    EXPECT_EQ(row->FirstName->visibleText(), "<size=90>B..");
    // A tag that took effect would start a run with another text size.
    EXPECT_EQ(row->FirstName->runs().size(), 1u);
}

TEST_F(KillFeedTest, TheDeathSequenceAddsItsRowsThroughTheFeed) {
    ASSERT_TRUE(CombatHooks::Current().AddKillstreak);
    // Called through the hook and not on the feed, as code without a pointer to the feed would do
    // it.
    CombatHooks::Current().AddKillstreak("Red Zone", "Ann..", KillstreakType::Area);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows().front()->Icon->sprite(), zone);
    // Gone with the feed.
    Object::Destroy(&feed->gameObject());
    // The destruction takes effect during a frame, so the hook is checked only after one.
    Step();
    EXPECT_FALSE(CombatHooks::Current().AddKillstreak.Available());
}

TEST_F(KillFeedTest, TheTestRowKeyWorksInDeveloperBuildsOnly) {
    auto* input = engine.AddSystem<engine::InputSystem>();
    // The key is set for the coming frame, so the two frames below include the press and one frame
    // after it.
    input->script().PressKey(KeyCode::K, Time::frameCount() + 1);
    Step(2);
    // The constant is fixed when the code is built, so a given build tests one of the two
    // outcomes. Both branches must still compile.
    if constexpr (KillStreaks::kDebugRowKey) {
        ASSERT_EQ(Rows().size(), 1u);
        EXPECT_EQ(Rows().front()->FirstName->text(), "Player1");
        EXPECT_EQ(Rows().front()->SecondName->text(), "Player2");
    } else {
        EXPECT_TRUE(Rows().empty());
    }
}

}  // namespace
