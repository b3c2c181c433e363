/*
 * Builds the screens around a match in code: the pre-battle countdown, three closing panels and a
 * queue counter, all under one canvas. Small helpers make a centred rectangle and put a label,
 * caption, bar or button on it; BuildEndScreens places them and hands the resulting components to
 * the session and the end-game manager. Both must already be set in the scene, as they are used
 * without a check. The three panels are also kept in a static list, which EndScreenShown reads to
 * tell whether one is open.
 */
#include "content/EndScreensContent.h"
#include "content/Scenes.h"
#include "content/WidgetRects.h"

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "match/EndGameManager.h"
#include "match/GameSessionManager.h"
#include "ui/endgame/BattlePrepare.h"
#include "ui/endgame/EndScreens.h"
#include "ui/menu/AnimateButton.h"

namespace content {

namespace {

using engine::Vector2;

// A rectangle centred on its parent's centre, offset by `at`.
engine::GameObject* MakeRect(engine::GameObject& parent, const std::string& name, Vector2 at, Vector2 size) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform().SetParent(&parent.transform(), false);
    auto* rect = object->AddComponent<engine::ui::RectTransform>();
    // Both anchors are the same point, so the size delta is the rectangle's full size and does not
    // stretch with the parent.
    rect->SetAnchors(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f));
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(at);
    return object;
}

// The box is 600 wide and one and a half times the font size high, so size 120 gets a height of
// 180. The text is left for the caller to set.
TextLabel* MakeLabel(engine::GameObject& parent, const std::string& name, Vector2 at, int fontSize) {
    auto* text = MakeRect(parent, name, at, Vector2(600.0f, fontSize * 1.5f))->AddComponent<TextLabel>();
    text->SetFontSize(fontSize);
    text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    return text;
}

// Right-aligned, so the words end at the box's right edge whatever their length. A caption centred
// at x -200 spans -350 to -50 and its text stops 50 units left of the panel's middle.
void MakeCaption(engine::GameObject& parent, const std::string& name, Vector2 at, const std::string& text) {
    auto* caption = MakeRect(parent, name, at, Vector2(300.0f, 60.0f))->AddComponent<TextLabel>();
    caption->SetFontSize(32);
    caption->SetAlignment(engine::ui::TextAnchor::MiddleRight);
    caption->SetColor(engine::Color(0.7f, 0.7f, 0.8f, 1.0f));
    caption->SetText(text);
}

// A bar that shows its value by how much of its width is filled. It draws no background of its
// own, so the callers put a dark rectangle of the same 400 by 24 size beneath it.
engine::ui::Image* MakeBar(engine::GameObject& parent, const std::string& name, Vector2 at, engine::Color color) {
    auto* image = MakeRect(parent, name, at, Vector2(400.0f, 24.0f))->AddComponent<engine::ui::Image>();
    image->SetType(engine::ui::Image::Type::Filled);
    image->SetFillMethod(engine::ui::Image::FillMethod::Horizontal);
    image->SetColor(color);
    return image;
}

// Each screen's button stands where the last one's did not, so a second click on one spot
// cannot close the next screen unseen.
MainMenu::AnimateButton* MakeCloseButton(engine::GameObject& panel, float x) {
    // At 240 wide, the x positions in use, 260, -260 and 0, cover 140 to 380, -380 to -140 and
    // -120 to 120, so no two buttons overlap. Keep any new position clear of these spans.
    engine::GameObject* object = MakeRect(panel, "CloseButton", Vector2(x, -220.0f), Vector2(240.0f, 70.0f));
    object->AddComponent<engine::ui::Image>()->SetColor(engine::Color(0.95f, 0.75f, 0.1f, 1.0f));
    MakeLabel(*object, "Label", Vector2::zero, 32)->SetText("OK");
    return object->AddComponent<MainMenu::AnimateButton>();
}

// An opaque panel over a veil of the whole screen: nothing of the match or of another screen
// shows through it.
engine::GameObject* MakePanel(engine::GameObject& canvas, const std::string& name) {
    engine::GameObject* panel = MakeRect(canvas, name, Vector2::zero, Vector2(800.0f, 600.0f));
    panel->AddComponent<engine::ui::Image>()->SetColor(engine::Color(0.06f, 0.06f, 0.12f, 1.0f));
    // A child of the panel, so it appears and disappears with it. Its fixed size reaches far
    // beyond the 800 by 600 panel on every side.
    engine::GameObject* veil = engine::GameObject::Create("Veil");
    veil->transform().SetParent(&panel->transform(), false);
    auto* rect = veil->AddComponent<engine::ui::RectTransform>();
    rect->SetAnchors(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f));
    rect->SetSizeDelta(Vector2(6000.0f, 6000.0f));
    veil->AddComponent<engine::ui::Image>()->SetColor(engine::Color(0.0f, 0.0f, 0.0f, 0.8f));
    // Drawn first, under the panel's own widgets; the panel's back is drawn again over it.
    engine::GameObject* back = MakeRect(*panel, "Back", Vector2::zero, Vector2(800.0f, 600.0f));
    back->AddComponent<engine::ui::Image>()->SetColor(engine::Color(0.06f, 0.06f, 0.12f, 1.0f));
    return panel;
}

// Lives as long as the process, not the scene, so it can hold references from an earlier match
// until the next build replaces them.
std::vector<engine::Ref<engine::GameObject>>& EndPanels() {
    static std::vector<engine::Ref<engine::GameObject>> panels;
    return panels;
}

}  // namespace

// False before the first build, when the list is empty. A reference that no longer holds an object
// is skipped, and a panel under an inactive parent does not count as shown.
bool EndScreenShown() {
    for (const auto& panel : EndPanels())
        if (panel && panel->activeInHierarchy()) return true;
    return false;
}

void BuildEndScreens(MatchScene& scene) {
    // A canvas of their own over the HUD and the sticks, scaled as the HUD is.
    engine::GameObject& canvas = *engine::GameObject::Create("EndScreens");
    // Without a HUD canvas the new one stays a root object and is still built.
    if (scene.Canvas) canvas.transform().SetParent(&scene.Canvas->transform(), false);
    ScreenCanvas(canvas, 10);
    // The countdown is not added to the panel list and is not hidden here, so EndScreenShown
    // ignores it.
    engine::GameObject* prepareObject = MakeRect(canvas, "BattlePrepare", Vector2::zero, Vector2(800.0f, 400.0f));
    auto* prepare = prepareObject->AddComponent<MainMenu::BattlePrepare>();
    prepare->BigTimer = MakeLabel(*prepareObject, "BigTimer", Vector2(0.0f, 0.0f), 120);
    prepare->WaitingForPlayers = MakeLabel(*prepareObject, "WaitingForPlayers", Vector2(0.0f, 120.0f), 40);
    // Shares its place with WaitingForPlayers; having both visible at once would print one text
    // over the other.
    prepare->ReadyForBattle = MakeLabel(*prepareObject, "ReadyForBattle", Vector2(0.0f, 120.0f), 40);
    prepare->ReadyForBattle->SetText("READY FOR BATTLE");
    scene.Session->BattlePrepareMenu = prepare;

    engine::GameObject* post = MakePanel(canvas, "PostScreen");
    auto* postScreen = post->AddComponent<PostScreen>();
    postScreen->RankText = MakeLabel(*post, "RankText", Vector2(0.0f, 60.0f), 72);
    postScreen->CloseButton = MakeCloseButton(*post, 260.0f);

    engine::GameObject* observation = MakePanel(canvas, "Observation");
    auto* observationScreen = observation->AddComponent<Observation>();
    MakeLabel(*observation, "Title", Vector2(0.0f, 262.0f), 28)->SetText("KILLED BY");
    observationScreen->Name = MakeLabel(*observation, "Name", Vector2(0.0f, 210.0f), 48);
    observationScreen->Rank = MakeLabel(*observation, "Rank", Vector2(0.0f, 140.0f), 32);
    observationScreen->TotalKills = MakeLabel(*observation, "TotalKills", Vector2(0.0f, 90.0f), 32);
    observationScreen->TotalWins = MakeLabel(*observation, "TotalWins", Vector2(0.0f, 40.0f), 32);
    // What each number and bar is, left of it.
    MakeCaption(*observation, "RankCaption", Vector2(-200.0f, 140.0f), "Rank");
    MakeCaption(*observation, "KillsCaption", Vector2(-200.0f, 90.0f), "Kills");
    MakeCaption(*observation, "WinsCaption", Vector2(-200.0f, 40.0f), "Wins");
    // Further left than the captions above, to clear the bar: this box ends at -370 + 150 = -220,
    // and the 400 wide bar starts at -200.
    MakeCaption(*observation, "HealthCaption", Vector2(-370.0f, -30.0f), "Health");
    MakeCaption(*observation, "ArmourCaption", Vector2(-370.0f, -70.0f), "Armour");
    // The heights must match those of the two bars below. The backs are made first so that the
    // bars, as later children, draw over them.
    for (float y : {-30.0f, -70.0f})
        MakeRect(*observation, "SliderBack", Vector2(0.0f, y), Vector2(400.0f, 24.0f))
            ->AddComponent<engine::ui::Image>()
            ->SetColor(engine::Color(0.2f, 0.2f, 0.28f, 1.0f));
    observationScreen->HealthSlider =
        MakeBar(*observation, "HealthSlider", Vector2(0.0f, -30.0f), engine::Color(0.85f, 0.15f, 0.15f, 1.0f));
    observationScreen->ArmourSlider =
        MakeBar(*observation, "ArmourSlider", Vector2(0.0f, -70.0f), engine::Color(0.2f, 0.5f, 0.95f, 1.0f));
    observationScreen->CloseButton = MakeCloseButton(*observation, -260.0f);

    engine::GameObject* after = MakePanel(canvas, "AfterMatch");
    auto* afterScreen = after->AddComponent<AfterMatch>();
    afterScreen->Header = MakeLabel(*after, "Header", Vector2(0.0f, 200.0f), 72);
    afterScreen->Kills = MakeLabel(*after, "Kills", Vector2(0.0f, 100.0f), 40);
    afterScreen->Exp = MakeLabel(*after, "Exp", Vector2(0.0f, 40.0f), 40);
    // What the two numbers are, left of them; the bar's empty part shows as its dark back.
    MakeCaption(*after, "KillsCaption", Vector2(-200.0f, 100.0f), "Kills");
    MakeCaption(*after, "ExpCaption", Vector2(-200.0f, 40.0f), "Experience");
    MakeRect(*after, "ExpBack", Vector2(0.0f, -40.0f), Vector2(400.0f, 24.0f))
        ->AddComponent<engine::ui::Image>()
        ->SetColor(engine::Color(0.2f, 0.2f, 0.28f, 1.0f));
    // Same place and size as ExpBack, and made after it, so the filled part covers the back.
    afterScreen->ExpSlider =
        MakeBar(*after, "ExpSlider", Vector2(0.0f, -40.0f), engine::Color(0.77f, 0.09f, 0.94f, 1.0f));
    afterScreen->SliderSpeed = 2.0f;
    afterScreen->CloseButton = MakeCloseButton(*after, 0.0f);

    scene.EndGame->PostScreen = postScreen;
    scene.EndGame->Observation = observationScreen;
    scene.EndGame->AfterMatch = afterScreen;
    // Replaces the whole list, dropping the previous match's panels instead of adding to them. A
    // new end panel has to be listed here for EndScreenShown to notice it.
    EndPanels() = {post, observation, after};
    // Panels are active while they are being filled and are hidden last; left active, they would
    // make EndScreenShown report an end screen from the start of the match.
    post->SetActive(false);
    observation->SetActive(false);
    after->SetActive(false);

    // The menu's object stands outside the canvas, but its label is a child of the canvas and of
    // no panel, so closing a panel does not hide it. The label is 60 high, centred on the panels'
    // top edge at y 300, and drawn after them.
    auto* menu = engine::GameObject::Create("EndGameMenu")->AddComponent<EndGameMenu>();
    menu->CountInQueueText = MakeLabel(canvas, "CountInQueue", Vector2(0.0f, 300.0f), 40);
}

}  // namespace content
