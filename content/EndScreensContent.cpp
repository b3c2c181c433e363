/*
 * Builds the match scene's pre-battle texts and its end screens in code, as widgets under one
 * canvas. Small helpers make the rectangles, labels, bars, buttons and panels; BuildEndScreens
 * places them and stores their pointers in the screen components. Those components then go to the
 * session and the end manager, which reach the screens through these pointers even while the
 * panels are inactive. The three end panels are switched off only after they are filled and handed
 * over.
 */
#include "content/EndScreensContent.h"
#include "content/Scenes.h"
#include "content/WidgetRects.h"

#include <string>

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
    // Both anchors lie on the parent's centre, so the size delta is the plain width and height and
    // does not stretch with the parent.
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform().SetParent(&parent.transform(), false);
    auto* rect = object->AddComponent<engine::ui::RectTransform>();
    rect->SetAnchors(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f));
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(at);
    return object;
}

// The box is one and a half times the font size high, to leave room for one line: size 120 gets a
// box 600 by 180.
TextLabel* MakeLabel(engine::GameObject& parent, const std::string& name, Vector2 at, int fontSize) {
    auto* text = MakeRect(parent, name, at, Vector2(600.0f, fontSize * 1.5f))->AddComponent<TextLabel>();
    text->SetFontSize(fontSize);
    text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    return text;
}

// Right aligned so that captions of different length end at the same x. At x = -200 the 300 wide
// box spans -350 to -50, which leaves the text ending 50 left of the panel's centre.
void MakeCaption(engine::GameObject& parent, const std::string& name, Vector2 at, const std::string& text) {
    auto* caption = MakeRect(parent, name, at, Vector2(300.0f, 60.0f))->AddComponent<TextLabel>();
    caption->SetFontSize(32);
    caption->SetAlignment(engine::ui::TextAnchor::MiddleRight);
    caption->SetColor(engine::Color(0.7f, 0.7f, 0.8f, 1.0f));
    caption->SetText(text);
}

// A horizontally filled image: its owner changes the fill amount and the rectangle keeps its 400
// by 24 size.
engine::ui::Image* MakeBar(engine::GameObject& parent, const std::string& name, Vector2 at, engine::Color color) {
    auto* image = MakeRect(parent, name, at, Vector2(400.0f, 24.0f))->AddComponent<engine::ui::Image>();
    image->SetType(engine::ui::Image::Type::Filled);
    image->SetFillMethod(engine::ui::Image::FillMethod::Horizontal);
    image->SetColor(color);
    return image;
}

// Centred 220 below the middle of a 600 high panel, the 70 high button spans -255 to -185 and
// stays inside the lower edge at -300. The caller must store the returned button in its screen.
MainMenu::AnimateButton* MakeCloseButton(engine::GameObject& panel) {
    engine::GameObject* object = MakeRect(panel, "CloseButton", Vector2(0.0f, -220.0f), Vector2(240.0f, 70.0f));
    object->AddComponent<engine::ui::Image>()->SetColor(engine::Color(0.95f, 0.75f, 0.1f, 1.0f));
    MakeLabel(*object, "Label", Vector2::zero, 32)->SetText("OK");
    return object->AddComponent<MainMenu::AnimateButton>();
}

// The image makes the panel's dark, slightly see-through back; what is added to the panel later
// draws over it.
engine::GameObject* MakePanel(engine::GameObject& canvas, const std::string& name) {
    engine::GameObject* panel = MakeRect(canvas, name, Vector2::zero, Vector2(800.0f, 600.0f));
    panel->AddComponent<engine::ui::Image>()->SetColor(engine::Color(0.05f, 0.05f, 0.1f, 0.85f));
    return panel;
}

}  // namespace

// The scene's Session and EndGame must be set before this call, since both are written through.
// Canvas may be null: the screens' canvas then stays without a parent.
void BuildEndScreens(MatchScene& scene) {
    // A canvas of their own over the HUD and the sticks, scaled as the HUD is.
    engine::GameObject& canvas = *engine::GameObject::Create("EndScreens");
    if (scene.Canvas) canvas.transform().SetParent(&scene.Canvas->transform(), false);
    ScreenCanvas(canvas, 10);
    engine::GameObject* prepareObject = MakeRect(canvas, "BattlePrepare", Vector2::zero, Vector2(800.0f, 400.0f));
    auto* prepare = prepareObject->AddComponent<MainMenu::BattlePrepare>();
    prepare->BigTimer = MakeLabel(*prepareObject, "BigTimer", Vector2(0.0f, 0.0f), 120);
    // This text and the next share one place, so they are meant to be shown in turn. The second
    // has fixed words, set here; this one gets none here.
    prepare->WaitingForPlayers = MakeLabel(*prepareObject, "WaitingForPlayers", Vector2(0.0f, 120.0f), 40);
    prepare->ReadyForBattle = MakeLabel(*prepareObject, "ReadyForBattle", Vector2(0.0f, 120.0f), 40);
    prepare->ReadyForBattle->SetText("READY FOR BATTLE");
    scene.Session->BattlePrepareMenu = prepare;

    engine::GameObject* post = MakePanel(canvas, "PostScreen");
    auto* postScreen = post->AddComponent<PostScreen>();
    postScreen->RankText = MakeLabel(*post, "RankText", Vector2(0.0f, 60.0f), 72);
    postScreen->CloseButton = MakeCloseButton(*post);

    engine::GameObject* observation = MakePanel(canvas, "Observation");
    auto* observationScreen = observation->AddComponent<Observation>();
    observationScreen->Name = MakeLabel(*observation, "Name", Vector2(0.0f, 220.0f), 48);
    observationScreen->Rank = MakeLabel(*observation, "Rank", Vector2(0.0f, 150.0f), 32);
    observationScreen->TotalKills = MakeLabel(*observation, "TotalKills", Vector2(0.0f, 100.0f), 32);
    observationScreen->TotalWins = MakeLabel(*observation, "TotalWins", Vector2(0.0f, 50.0f), 32);
    // The health and armour bars are 24 high and 40 apart, which leaves a gap of 16 between them.
    observationScreen->HealthSlider =
        MakeBar(*observation, "HealthSlider", Vector2(0.0f, -30.0f), engine::Color(0.85f, 0.15f, 0.15f, 1.0f));
    observationScreen->ArmourSlider =
        MakeBar(*observation, "ArmourSlider", Vector2(0.0f, -70.0f), engine::Color(0.2f, 0.5f, 0.95f, 1.0f));
    observationScreen->CloseButton = MakeCloseButton(*observation);

    engine::GameObject* after = MakePanel(canvas, "AfterMatch");
    auto* afterScreen = after->AddComponent<AfterMatch>();
    afterScreen->Header = MakeLabel(*after, "Header", Vector2(0.0f, 200.0f), 72);
    afterScreen->Kills = MakeLabel(*after, "Kills", Vector2(0.0f, 100.0f), 40);
    afterScreen->Exp = MakeLabel(*after, "Exp", Vector2(0.0f, 40.0f), 40);
    // What the two numbers are, left of them; the bar's empty part shows as its dark back.
    MakeCaption(*after, "KillsCaption", Vector2(-200.0f, 100.0f), "Kills");
    MakeCaption(*after, "ExpCaption", Vector2(-200.0f, 40.0f), "Experience");
    // Must be made before the experience bar: it has the same place and size, and later siblings
    // draw on top.
    MakeRect(*after, "ExpBack", Vector2(0.0f, -40.0f), Vector2(400.0f, 24.0f))
        ->AddComponent<engine::ui::Image>()
        ->SetColor(engine::Color(0.2f, 0.2f, 0.28f, 1.0f));
    afterScreen->ExpSlider =
        MakeBar(*after, "ExpSlider", Vector2(0.0f, -40.0f), engine::Color(0.77f, 0.09f, 0.94f, 1.0f));
    afterScreen->SliderSpeed = 2.0f;
    afterScreen->CloseButton = MakeCloseButton(*after);

    // The manager gets pointers to the components, not to the panels.
    scene.EndGame->PostScreen = postScreen;
    scene.EndGame->Observation = observationScreen;
    scene.EndGame->AfterMatch = afterScreen;
    // The pre-battle panel is not switched off here, unlike these three.
    post->SetActive(false);
    observation->SetActive(false);
    after->SetActive(false);

    // The menu object stands outside the canvas, while its text is a direct child of the canvas
    // and so does not vanish when an end panel is switched off.
    auto* menu = engine::GameObject::Create("EndGameMenu")->AddComponent<EndGameMenu>();
    menu->CountInQueueText = MakeLabel(canvas, "CountInQueue", Vector2(0.0f, 300.0f), 40);
}

}  // namespace content
