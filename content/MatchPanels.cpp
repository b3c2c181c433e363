/*
 * Adds the result texts and short messages to screens that are already built. BuildMatchPanels
 * looks up the rank screen, the zone and the kill popup by type, once, so they must exist before
 * the call; a part whose host is absent is left out. The zone does not announce a shrink to the
 * message: PopupWhenShown polls the count-down object's visibility each frame and calls Show when
 * it comes up.
 */
#include "content/MatchPanels.h"

#include <string>
#include <vector>

#include "content/MatchContent.h"
#include "content/Scenes.h"
#include "content/WidgetRects.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "match/GameSessionManager.h"
#include "match/MovingBattleArea.h"
#include "ui/endgame/EndScreens.h"
#include "ui/endgame/GameWinLosePanel.h"
#include "ui/hud/SmallFades.h"
#include "ui/hud/TimedPopups.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::ui::Text;

Text* Label(GameObject& parent, const std::string& name, Vector2 at, Vector2 size, int fontSize, Color colour) {
    GameObject* object = CentredRect(parent, name, at, size);
    auto* text = object->AddComponent<Text>();
    text->SetFontSize(fontSize);
    text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    // Text wider than its rect runs on past the edges instead of wrapping.
    text->SetHorizontalOverflow(engine::ui::HorizontalWrapMode::Overflow);
    text->SetColor(colour);
    // Keeps the label from catching touches meant for something under it.
    text->SetRaycastTarget(false);
    return text;
}

// Shows the popup each time the watched object comes up.
class PopupWhenShown : public engine::Component {
public:
    engine::Ref<GameObject> Watched;
    engine::Ref<Popup> Message;

protected:
    void Update() override {
        // A watched object that is gone counts as hidden, and so does one under a hidden parent.
        const GameObject* watched = Watched.Get();
        const bool shown = watched && watched->activeInHierarchy();
        // Fires on the change only: hidden, shown, shown, hidden, shown calls Show on the second
        // and fifth frames.
        if (shown && !_shown)
            if (Popup* popup = Message.Get()) popup->Show();
        _shown = shown;
    }

private:
    // Starts false, so an object already up at the first Update counts as just shown.
    bool _shown = false;
};

// The rank screen's result: the header and the experience line, revealed in turn each time the
// screen comes up.
void BuildResultPanel(GameObject& postScreen) {
    GameObject* root = CentredRect(postScreen, "GameWinLosePanel", Vector2::zero, Vector2(800.0f, 600.0f));
    Text* header = Label(*root, "Header", Vector2(0.0f, 200.0f), Vector2(760.0f, 100.0f), 72, Color(1.0f, 0.92f, 0.016f, 1.0f));
    Text* xp = Label(*root, "XpPlusCount", Vector2(0.0f, -110.0f), Vector2(760.0f, 60.0f), 40, Color::white);
    // Both start hidden. The header's object goes into the panel's first list and the experience
    // line's into its second, which sets the order they appear in.
    header->gameObject().SetActive(false);
    xp->gameObject().SetActive(false);
    // Disabled until the screen is built whole, so its first showing is the screen's.
    auto* panel = root->AddComponent<GameWinLosePanel>();
    panel->HeaderText = header;
    panel->XpPlusCountText = xp;
    panel->FirstShowObjects.emplace_back(&header->gameObject());
    panel->SecondShowObjects.emplace_back(&xp->gameObject());
}

// "THE ZONE IS CLOSING IN" for a moment each time the zone begins to shrink; the shrink's
// count-down blinks while it runs.
void BuildZoneMessage(MatchScene& scene) {
    const MovingBattleArea* zone = engine::FindObjectOfType<MovingBattleArea>(true);
    GameObject* zoneTimer = zone && zone->TimeInChangingSize ? &zone->TimeInChangingSize->gameObject() : nullptr;
    // No message without a zone or its count-down text, as when IslandTuning::Zone is off.
    if (!zoneTimer) return;
    zoneTimer->AddComponent<UIColorBlink>()->MinAlpha = 0.35f;
    GameObject* canvas = GameObject::Create("ZoneMessage");
    canvas->transform().SetParent(&scene.Canvas->transform(), false);
    ScreenCanvas(*canvas, -1);
    GameObject* group = CentredRect(*canvas, "ZoneClosing", Vector2(0.0f, 300.0f), Vector2(900.0f, 80.0f));
    // Invisible but still active, so the group is also kept from blocking touches.
    group->AddComponent<engine::ui::CanvasGroup>()->SetAlpha(0.0f);
    group->GetComponent<engine::ui::CanvasGroup>()->SetBlocksRaycasts(false);
    Label(*group, "Text", Vector2::zero, Vector2(900.0f, 80.0f), 48, Color(1.0f, 0.35f, 0.3f, 1.0f))
        ->SetText("THE ZONE IS CLOSING IN");
    auto* popup = group->AddComponent<Popup>();
    popup->WaitTime = 1.5f;
    popup->FadeTime = 1.0f;
    // The watcher sits on the canvas, not on the timer it watches. On the timer it would get no
    // Update while that is hidden, _shown would stay true, and the second shrink would bring no
    // message.
    auto* watch = canvas->AddComponent<PopupWhenShown>();
    watch->Watched = zoneTimer;
    watch->Message = popup;
}

// The kill popup says what it counts.
void LabelKillPopup() {
    auto* kill = engine::FindObjectOfType<PopupKill>(true);
    if (!kill) return;
    // The text is fixed: the popup reads +1, never a running total.
    Label(kill->gameObject(), "Text", Vector2::zero, Vector2(40.0f, 40.0f), 24, Color::white)->SetText("+1");
}

}  // namespace

void BuildMatchPanels(MatchScene& scene) {
    // None of the three steps reads what another makes, so their order here is free.
    if (auto* post = engine::FindObjectOfType<PostScreen>(true)) BuildResultPanel(post->gameObject());
    BuildZoneMessage(scene);
    LabelKillPopup();
}

}  // namespace content
