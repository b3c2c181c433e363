/*
 * Builds the social side of the menu as object trees: a friend-request notice, a social screen
 * with team, friends and invites tabs, and a popup that offers to share a new rank.
 * BuildSocialMenu runs the first two in a fixed order: it registers the card and row templates
 * before building the tabs, because the tab builders load them by path. The small helpers each
 * make one placed widget, and the builders store those widgets in the fields of controller
 * components, which hold the behaviour. BuildMatchSearch is a separate entry that wires buttons
 * already made by the caller to the match controller and adds the popup. Most roots are switched
 * off only after their children are wired.
 */
#include "content/SocialContent.h"

#include <string>
#include <vector>

#include "content/Scenes.h"
#include "content/WidgetRects.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/AnimationCurve.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/ScrollRect.h"
#include "online/FireBaseInstance.h"
#include "ui/endgame/ExpConverter.h"
#include "ui/hooks/OnlineHooks.h"
#include "ui/menu/AnimateButton.h"
#include "ui/menu/Localization.h"
#include "ui/menu/MenuButtons.h"
#include "ui/menu/InterfaceComponents.h"
#include "ui/menu/UITweens.h"
#include "ui/social/FriendList.h"
#include "ui/social/FriendsTab.h"
#include "ui/social/Notifications.h"
#include "ui/social/SocialCanvases.h"

namespace content {

namespace {

using engine::Color;
using engine::Vector2;

// Shows the text exactly as given, with no lookup by key, so it suits names, counters and other
// lines filled in at run time. For interface texts that follow the language, use Caption.
engine::ui::RichText* Label(engine::GameObject& parent, const std::string& name, Vector2 at, Vector2 size,
                            float fontSize, const std::string& text = "") {
    auto* label = CentredRect(parent, name, at, size)->AddComponent<engine::ui::RichText>();
    label->SetFontSize(fontSize);
    label->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    label->SetText(text);
    return label;
}

// A caption from the interface texts by key.
engine::ui::Text* Caption(engine::GameObject& parent, const std::string& name, Vector2 at, Vector2 size,
                          float fontSize, const std::string& key) {
    // No text is set here, only the key that LocalizedText holds. The font size is cut to a whole
    // number: a button 70 high asks for 70 * 0.45 = 31.5 and gets 31. Raycasts are off so that a
    // press on the words reaches the button behind them.
    engine::GameObject* object = CentredRect(parent, name, at, size);
    auto* label = object->AddComponent<engine::ui::Text>();
    label->SetFontSize(static_cast<int>(fontSize));
    label->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    label->SetRaycastTarget(false);
    object->AddComponent<MainMenu::LocalizedText>()->key = key;
    return label;
}

// The image gets a colour and no sprite, so it is a plain rectangle of the object's size. The
// object must not need another image of its own.
engine::ui::Image* Panel(engine::GameObject& object, Color color) {
    auto* image = object.AddComponent<engine::ui::Image>();
    image->SetColor(color);
    return image;
}

// A button with a localized caption that pops when pressed.
engine::ui::Button* Button(engine::GameObject& parent, const std::string& name, Vector2 at, Vector2 size,
                           const std::string& key, Color color = Color(0.95f, 0.75f, 0.1f, 1.0f)) {
    // The caption fills the whole button and is near black, which suits the default yellow; a
    // caller that picks a dark colour has to recolour the caption itself. No click listener is
    // added here: the returned button is either stored in a controller's field or given a listener
    // by the caller.
    engine::GameObject* object = CentredRect(parent, name, at, size);
    Panel(*object, color);
    Caption(*object, "Text", Vector2::zero, size, size.y * 0.45f, key)->SetColor(Color(0.08f, 0.08f, 0.12f, 1.0f));
    object->AddComponent<MainMenu::AnimateButton>()->maxSize = 12.0f;
    return object->AddComponent<engine::ui::Button>();
}

// The typed text and the hint are two labels on the same rectangle, and the field is told which is
// which after both exist. The text size is half the height, so a field 64 high writes at 32.
engine::ui::InputField* Input(engine::GameObject& parent, const std::string& name, Vector2 at, Vector2 size,
                              const std::string& hint) {
    engine::GameObject* object = CentredRect(parent, name, at, size);
    Panel(*object, Color(1.0f, 1.0f, 1.0f, 0.9f));
    auto* text = Label(*object, "Text", Vector2::zero, size, size.y * 0.5f);
    text->SetColor(Color::black);
    auto* placeholder = Label(*object, "Placeholder", Vector2::zero, size, size.y * 0.5f, hint);
    placeholder->SetColor(Color(0.4f, 0.4f, 0.4f, 1.0f));
    auto* input = object->AddComponent<engine::ui::InputField>();
    input->SetTextComponent(text);
    input->SetPlaceholder(placeholder);
    return input;
}

// Each path is looked up first and registered only if nothing is found, so building the menu again
// does not register a template twice. The builder lambdas capture nothing and work only on the
// root they are given, so they stay valid after this function returns.
void RegisterSocialTemplates() {
    if (!engine::Resources::LoadTemplate(FriendCardPath))
        engine::Resources::RegisterTemplate(FriendCardPath, [](engine::GameObject& root) {
            root.SetName("UserProfileUiSmall");
            auto* rect = root.AddComponent<engine::ui::RectTransform>();
            // The list that stacks these cards does not control their size, so this size is the
            // one seen: 560 fits the list's width of 600, and 90 is what each card adds to its
            // height.
            rect->SetSizeDelta(Vector2(560.0f, 90.0f));
            Panel(root, Color(0.12f, 0.14f, 0.2f, 0.95f));
            auto* card = root.AddComponent<UserProfileUiSmall>();
            card->Avatar = CentredRect(root, "Avatar", Vector2(-230.0f, 0.0f), Vector2(80.0f, 80.0f))
                               ->AddComponent<engine::ui::Image>();
            card->FullName = Label(root, "FullName", Vector2(20.0f, 18.0f), Vector2(400.0f, 40.0f), 28.0f);
            card->OnlineStatus = Label(root, "OnlineStatus", Vector2(20.0f, -22.0f), Vector2(400.0f, 32.0f), 22.0f);
            card->Level = Label(root, "Level", Vector2(240.0f, 0.0f), Vector2(80.0f, 40.0f), 24.0f);
            // The button sits on the root beside the panel image, so the whole card can be
            // pressed. It has no caption and no press animation, unlike those made by the Button
            // helper.
            card->Button = root.AddComponent<engine::ui::Button>();
        });
    if (!engine::Resources::LoadTemplate(FriendRowPath))
        engine::Resources::RegisterTemplate(FriendRowPath, [](engine::GameObject& root) {
            root.SetName("UserProfileUi");
            auto* rect = root.AddComponent<engine::ui::RectTransform>();
            // Sized for the 440-wide columns of BuildFriendList. Measured from the row's centre,
            // the name spans -210 to 60, the OK button 75 to 155 and the cancel button 160 to 210,
            // all inside the half width of 215.
            rect->SetSizeDelta(Vector2(430.0f, 60.0f));
            Panel(root, Color(0.12f, 0.14f, 0.2f, 0.95f));
            auto* row = root.AddComponent<UserProfileUi>();
            row->Name = Label(root, "Name", Vector2(-75.0f, 0.0f), Vector2(270.0f, 50.0f), 26.0f);
            row->OkBtn = Button(root, "OkBtn", Vector2(115.0f, 0.0f), Vector2(80.0f, 50.0f), "row_ok",
                                Color(0.3f, 0.8f, 0.3f, 1.0f));
            row->CancelBtn = Button(root, "CancelBtn", Vector2(185.0f, 0.0f), Vector2(50.0f, 50.0f), "row_cancel",
                                    Color(0.85f, 0.25f, 0.2f, 1.0f));
        });
}

// The friend-request notice: a canvas of its own, above every other of the menu.
void BuildNotifications(engine::GameObject& parent) {
    engine::BuildObject(
        "NotificationCanvas",
        [](engine::GameObject& object) {
            // The order of 20 is above the social screen's 10, so a notice also shows over the
            // open social screen.
            ScreenCanvas(object, 20);
            // At the right, under the friends button: clear of the menu's tabs and play buttons.
            engine::GameObject* root = CentredRect(object, "NotificationRoot", Vector2(610.0f, 250.0f), Vector2(660.0f, 200.0f));
            Panel(*root, Color(0.05f, 0.05f, 0.1f, 0.95f));
            // A click on the notice, off its buttons, goes no further.
            root->AddComponent<MainMenu::OverloadRaycastUI>();
            // The controller is on the canvas object and not on NotificationRoot, which is
            // switched off at the end. It therefore stays active while no notice is shown.
            auto* notices = object.AddComponent<NotificationCanvasController>();
            notices->NotificationRoot = root;
            // Each new notice flashes once, and its line fades in (and out, left unanswered for
            // ten minutes).
            engine::GameObject* flash = CentredRect(*root, "NoticeFlash", Vector2::zero, Vector2(660.0f, 200.0f));
            auto* flashImage = Panel(*flash, Color(0.96f, 0.6f, 0.1f, 0.35f));
            // The flash covers the whole notice, so it must not catch presses. It is also made
            // before the message and the buttons, which puts it behind them.
            flashImage->SetRaycastTarget(false);
            auto* flashing = flash->AddComponent<MainMenu::EventUIImageColorAnimation>();
            flashing->Image = flashImage;
            // Linear takes start time, start value, end time and end value: showing climbs from 0
            // to 1 and hiding falls from 1 to 0, each over a curve time of 1.
            flashing->ShowAnimationCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
            flashing->HideAnimationCurve = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
            flashing->TimeToHide = 0.3f;
            engine::ui::RichText* message =
                Label(*root, "MessageText", Vector2(0.0f, 45.0f), Vector2(630.0f, 80.0f), 28.0f);
            notices->MessageText = message;
            auto* fade = message->gameObject().AddComponent<MainMenu::EventUITextColorAnimation>();
            fade->Text = message;
            fade->ShowAnimationCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
            // This ends at 0.2 where the flash's curve ends at 0, so the line is dimmed and not
            // taken to nothing.
            fade->HideAnimationCurve = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.2f);
            fade->TimeToHide = 600.0f;
            notices->AcceptButton = Button(*root, "AcceptButton", Vector2(-140.0f, -50.0f), Vector2(230.0f, 64.0f),
                                           "accept", Color(0.3f, 0.8f, 0.3f, 1.0f));
            notices->DeclineButton = Button(*root, "DeclineButton", Vector2(140.0f, -50.0f), Vector2(230.0f, 64.0f),
                                            "decline", Color(0.85f, 0.25f, 0.2f, 1.0f));
            root->SetActive(false);
        },
        &parent.transform());
}

// Lays out the adding controls and the card list on the left and the chosen friend's details on
// the right. It only fills the tab's fields. The card template must be registered before this
// runs, since it is loaded here.
void BuildFriendsTab(engine::GameObject& root, FriendsTabController& tab) {
    tab.AddFriendFullName = Input(root, "AddFriendFullName", Vector2(-560.0f, 330.0f), Vector2(420.0f, 64.0f),
                                  "Name#0000");
    tab.AddFriendBtn = Button(root, "AddFriendBtn", Vector2(-260.0f, 330.0f), Vector2(160.0f, 64.0f), "add");
    tab.ShowOfflineBtn = Button(root, "ShowOfflineBtn", Vector2(-560.0f, 250.0f), Vector2(420.0f, 56.0f),
                                "show_offline", Color(0.2f, 0.25f, 0.35f, 1.0f));
    // The button is dark here, so the caption that the Button helper made near black is found
    // among its children and turned white.
    if (auto* caption = tab.ShowOfflineBtn->gameObject().GetComponentInChildren<engine::ui::Text>())
        caption->SetColor(Color::white);
    // The mark is a child of the button and moves with it. It spans -200 to -160 from the button's
    // centre, just inside the left edge at -210.
    engine::GameObject* check =
        CentredRect(tab.ShowOfflineBtn->gameObject(), "ShowOfflineCheck", Vector2(-180.0f, 0.0f), Vector2(40.0f, 40.0f));
    tab.ShowOfflineCheck = Panel(*check, Color(0.3f, 0.9f, 0.3f, 1.0f));
    tab.OnlineFriendsCounter = Label(root, "OnlineFriendsCounter", Vector2(-560.0f, 190.0f), Vector2(420.0f, 40.0f), 24.0f);
    // The cards stack from the top of a list that scrolls once they outgrow it; the layout
    // group places them (the tab's own formula would put them below the screen).
    engine::GameObject* view = CentredRect(root, "FriendsView", Vector2(-460.0f, -120.0f), Vector2(600.0f, 560.0f));
    // Barely visible at an alpha of 0.03, but it gives the view a graphic of its own, so a drag
    // that starts in a gap between cards still has something to land on. The mask below clips
    // cards that scroll past the edges.
    Panel(*view, Color(1.0f, 1.0f, 1.0f, 0.03f));
    view->AddComponent<engine::ui::RectMask2D>();
    // Anchored to the middle of the view's top edge and made with no height, because the fitter
    // below sets the height from the cards.
    engine::ui::RectTransform* content =
        AnchoredRect(*view, "ScrollContent", Vector2(0.5f, 1.0f), Vector2::zero, Vector2(600.0f, 0.0f));
    auto* layout = content->gameObject().AddComponent<engine::ui::VerticalLayoutGroup>();
    layout->SetSpacing(8.0f);
    layout->SetChildAlignment(engine::ui::TextAnchor::UpperCenter);
    // With control and forced expansion off on both axes, the group only positions the cards and
    // each keeps the size its template gave it.
    layout->SetChildControlWidth(false);
    layout->SetChildControlHeight(false);
    layout->SetChildForceExpandWidth(false);
    layout->SetChildForceExpandHeight(false);
    // The height follows the cards and the gaps of 8. Five cards need 5 * 90 + 4 * 8 = 482 and fit
    // the view's 560; six need 580, and from there the list scrolls.
    content->gameObject().AddComponent<engine::ui::ContentSizeFitter>()->SetVerticalFit(
        engine::ui::ContentSizeFitter::FitMode::PreferredSize);
    auto* scroll = view->AddComponent<engine::ui::ScrollRect>();
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    // Clamped stops the list at its ends instead of letting it be pulled past them and spring
    // back.
    scroll->SetMovementType(engine::ui::ScrollRect::MovementType::Clamped);
    // Tells a drag of the list from a tap on a card.
    view->AddComponent<MainMenu::LockScrollViewByVelocity>();
    tab.ScrollContentParent = content;
    // This is the template RegisterSocialTemplates put under the same path, which is why that call
    // comes first in BuildSocialMenu.
    tab.UiProfileSmall = engine::Resources::LoadTemplate(FriendCardPath);

    engine::GameObject* detail = CentredRect(root, "Detail", Vector2(380.0f, 0.0f), Vector2(700.0f, 640.0f));
    Panel(*detail, Color(0.1f, 0.12f, 0.18f, 0.95f));
    tab.Avatar = CentredRect(*detail, "Avatar", Vector2(0.0f, 180.0f), Vector2(200.0f, 200.0f))->AddComponent<engine::ui::Image>();
    tab.Name = Label(*detail, "Name", Vector2(0.0f, 40.0f), Vector2(640.0f, 50.0f), 36.0f);
    tab.OnlineStatus = Label(*detail, "OnlineStatus", Vector2(0.0f, -10.0f), Vector2(640.0f, 40.0f), 28.0f);
    tab.Level = Label(*detail, "Level", Vector2(0.0f, -60.0f), Vector2(640.0f, 40.0f), 28.0f);
    tab.CreateTeamBtn = Button(*detail, "CreateTeamBtn", Vector2(-160.0f, -220.0f), Vector2(280.0f, 70.0f), "team_up");
    tab.RemoveFriendBtn = Button(*detail, "RemoveFriendBtn", Vector2(160.0f, -220.0f), Vector2(280.0f, 70.0f),
                                 "remove_friend", Color(0.85f, 0.25f, 0.2f, 1.0f));
    // The panel is hidden after its widgets are wired and then handed over in GroupsToEnable,
    // since nothing in this function shows it again.
    detail->SetActive(false);
    tab.GroupsToEnable.emplace_back(detail);
}

// Both invite buttons use the same caption key but go to separate fields; only the first stands
// beside the name input. No listeners are added here.
void BuildTeamTab(engine::GameObject& root, TeamTabController& team) {
    team.TeamBoostStatusText = Label(root, "TeamBoostStatusText", Vector2(0.0f, 300.0f), Vector2(800.0f, 50.0f), 30.0f);
    team.InviteByNameInput = Input(root, "InviteByNameInput", Vector2(-120.0f, 200.0f), Vector2(420.0f, 64.0f),
                                   "Name#0000");
    team.InviteByNameBtn = Button(root, "InviteByNameBtn", Vector2(200.0f, 200.0f), Vector2(180.0f, 64.0f), "invite");
    team.GreenInviteBtn = Button(root, "GreenInviteBtn", Vector2(0.0f, 100.0f), Vector2(300.0f, 64.0f), "invite",
                                 Color(0.3f, 0.8f, 0.3f, 1.0f));
}

// Makes the adding controls and four columns side by side, one for each list the controller fills.
// Like the friends tab, it needs its row template registered beforehand.
void BuildFriendList(engine::GameObject& root, FriendListController& list) {
    list.UserProfileUiPrefab = engine::Resources::LoadTemplate(FriendRowPath);
    list.AddFriendName = Input(root, "AddFriendName", Vector2(-120.0f, 360.0f), Vector2(420.0f, 60.0f), "Name#0000");
    list.AddFriendButton = Button(root, "AddFriendButton", Vector2(200.0f, 360.0f), Vector2(180.0f, 60.0f), "add");
    // These three arrays are read with the same index, so their order must stay in step: index 2
    // gives the "Requests" objects, the "list_requests" caption and IncommingList. A mismatch
    // would put people under the wrong title.
    const char* titles[] = {"Friends", "Blocked", "Requests", "Sent"};
    const char* keys[] = {"list_friends", "list_blocked", "list_requests", "list_sent"};
    // Pointers to the controller's own references, so the loop can assign each container straight
    // into its field.
    engine::Ref<engine::ui::RectTransform>* containers[] = {&list.FriendsList, &list.BlackList, &list.IncommingList,
                                                            &list.OutgoingList};
    for (int i = 0; i < 4; ++i) {
        // Gives column centres at -690, -230, 230 and 690. Columns are 440 wide, which leaves gaps
        // of 20, and the outer edges at 910 stay inside the page's half width of 920.
        const float x = -690.0f + 460.0f * static_cast<float>(i);
        Caption(root, std::string(titles[i]) + "Title", Vector2(x, 280.0f), Vector2(440.0f, 50.0f), 30.0f, keys[i]);
        engine::GameObject* container = CentredRect(root, std::string(titles[i]) + "List", Vector2(x, -40.0f),
                                             Vector2(440.0f, 580.0f));
        auto* layout = container->AddComponent<engine::ui::VerticalLayoutGroup>();
        layout->SetSpacing(8.0f);
        layout->SetChildAlignment(engine::ui::TextAnchor::UpperCenter);
        layout->SetChildControlWidth(false);
        layout->SetChildControlHeight(false);
        layout->SetChildForceExpandWidth(false);
        layout->SetChildForceExpandHeight(false);
        *containers[i] = container->GetComponent<engine::ui::RectTransform>();
    }
}

}  // namespace

// The two buttons and the searching object belong to the caller and must already exist; only
// references to them are stored. Both buttons should come with an AnimateButton, as the Button
// helper gives them, because it is fetched here and not added. The builder captures by reference,
// so it relies on BuildObject running it before returning.
void BuildMatchSearch(engine::GameObject& page, engine::ui::Button& find, engine::ui::Button& cancel,
                      engine::GameObject& searching) {
    engine::BuildObject(
        "MainCanvasController",
        [&](engine::GameObject& object) {
            object.AddComponent<engine::ui::RectTransform>();
            auto* main = object.AddComponent<MainCanvasController>();
            // The buttons' own press animations: a second would pop them twice.
            main->_findMatchBtn = find.gameObject().GetComponent<MainMenu::AnimateButton>();
            main->_cancelMatchBtn = cancel.gameObject().GetComponent<MainMenu::AnimateButton>();
            // Keeps the caller's own object, not a copy, so it has to live as long as the
            // controller uses it.
            main->_searchBattleInfo = &searching;
            engine::GameObject* popup = CentredRect(object, "InviteFriendsPopup", Vector2::zero, Vector2(760.0f, 340.0f));
            Panel(*popup, Color(0.05f, 0.05f, 0.1f, 0.97f));
            popup->AddComponent<MainMenu::OverloadRaycastUI>();
            // The invite's line is prepared in each language; the system's language shows its own.
            auto* languages = popup->AddComponent<MainMenu::SimpleTempLocalization>();
            const std::pair<const char*, const char*> lines[] = {{"En", "New rank! Invite your friends"},
                                                                 {"Ru", "Новый ранг! Пригласи друзей"},
                                                                 {"Ukr", "Новий ранг! Запроси друзів"}};
            // All three lines are made on the same rectangle, one over another, and each is stored
            // in its language's slot so that one can be shown at a time.
            for (const auto& [language, line] : lines) {
                engine::ui::RichText* text = Label(*popup, std::string("Text") + language, Vector2(0.0f, 110.0f),
                                                   Vector2(720.0f, 80.0f), 40.0f, line);
                text->SetRaycastTarget(false);
                // The names are compared as strings because comparing the raw pointers would
                // compare addresses. Whatever is neither "En" nor "Ru" goes to the Ukr slot, so a
                // fourth language needs its own branch or it would replace that line.
                engine::Ref<engine::GameObject>& slot = std::string(language) == "En"   ? languages->En
                                                        : std::string(language) == "Ru" ? languages->Ru
                                                                                        : languages->Ukr;
                slot = &text->gameObject();
            }
            // The new rank, large, in the accent colour, popping in with the popup.
            engine::GameObject* rankObject = CentredRect(*popup, "NewRank", Vector2(0.0f, 25.0f), Vector2(300.0f, 110.0f));
            auto* rankText = rankObject->AddComponent<engine::ui::Text>();
            rankText->SetFontSize(72);
            rankText->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
            rankText->SetRaycastTarget(false);
            auto* rankNumber = rankObject->AddComponent<MainMenu::EventUITextSetNumber>();
            rankNumber->Text = rankText;
            // The rank is worked out from the account's experience at the moment the popup is
            // built. The field called Seconds simply carries the number to be written. With no
            // account data it keeps its default.
            if (OnlineHooksData::IAccountData* account = OnlineHooks::Current().AccountData())
                rankNumber->Seconds = ExpConverter::GetRank(account->Snapshot().Experience);
            auto* rankColour = rankObject->AddComponent<MainMenu::EventUITextSetColor>();
            rankColour->Text = rankText;
            rankColour->Color = Color(0.96f, 0.6f, 0.1f, 1.0f);
            auto* rankPop = rankObject->AddComponent<MainMenu::EventGameObjectScaleAnimation>();
            rankPop->ShowAnimationCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
            // The number grows from nothing to full size and then stays, since the popup itself
            // has no time limit.
            rankPop->HideByTime = false;
            rankPop->AnimationSpeed = 3.0f;
            // This scales the whole popup and is also the handle for it: both buttons close it
            // through Hide, and the match controller receives it as _inviteFriendsPopup.
            auto* tween = popup->AddComponent<MainMenu::EventUIScaleAnimation>();
            tween->ShowAnimationCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
            tween->HideAnimationCurve = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
            // It waits for the player: the share button or "Later" closes it.
            tween->HideByTime = false;
            engine::ui::Button* share =
                Button(*popup, "ShareButton", Vector2(-160.0f, -100.0f), Vector2(280.0f, 80.0f), "share");
            auto* invoke = share->gameObject().AddComponent<ShareInvoke>();
            // The pointers are captured by value because the click comes long after these locals
            // are gone. The title and message are set before InvokeShare so that it has the
            // current language's texts; without a localization manager they stay as they were. The
            // popup closes after the share call.
            share->onClick.AddListener(*invoke, [invoke, tween] {
                // In the player's language: the texts are loaded once the scene has started.
                if (MainMenu::LocalizationManager* texts = MainMenu::LocalizationManager::Instance()) {
                    invoke->Title = texts->GetLocalizedValue("share_title");
                    invoke->Message = texts->GetLocalizedValue("share_message");
                }
                invoke->InvokeShare();
                tween->Hide();
            });
            engine::ui::Button* later = Button(*popup, "LaterButton", Vector2(160.0f, -100.0f), Vector2(280.0f, 80.0f),
                                               "later", Color(0.3f, 0.35f, 0.45f, 1.0f));
            later->onClick.AddListener(*tween, [tween] { tween->Hide(); });
            // Switched off only once all its parts and listeners are in place; the controller
            // holds the tween through which it can be shown.
            popup->SetActive(false);
            main->_inviteFriendsPopup = tween;
        },
        &page.transform());
}

// The scene's canvas must already exist, as everything here is parented to it. The main menu's
// canvas is looked up by name, so it should also be built before this call.
void BuildSocialMenu(MenuScene& scene) {
    RegisterSocialTemplates();
    engine::GameObject& parent = *scene.Canvas;
    BuildNotifications(parent);
    engine::GameObject* mainRoot = engine::FindGameObject("MainMenuCanvas");
    // Filled inside the builder below and read by the loop after it, which works because
    // BuildObject has run the builder by the time it returns.
    std::vector<engine::GameObject*> hidden;
    engine::BuildObject(
        "SocialMenu",
        [mainRoot, &hidden](engine::GameObject& object) {
            // A canvas of its own: it is drawn and pressed while the menu's is hidden.
            ScreenCanvas(object, 10);
            engine::GameObject* socialRoot =
                CentredRect(object, "SocialCanvasRoot", Vector2::zero, Vector2(1920.0f, 1080.0f));
            Panel(*socialRoot, Color(0.06f, 0.07f, 0.1f, 0.97f));

            // Placed on the canvas object and not on socialRoot, which starts hidden, so the part
            // that holds the open and close buttons stays active while the screen is closed.
            auto* canvases = object.AddComponent<MainMenuCanvasManager>();
            if (mainRoot) canvases->MainCanvasRoot = mainRoot->GetComponent<engine::ui::RectTransform>();
            canvases->SocialCanvasRoot = socialRoot->GetComponent<engine::ui::RectTransform>();
            // The opening button goes on the main menu's canvas, so it is hidden along with it. If
            // that canvas was not found, the button falls back to this one and MainCanvasRoot is
            // left unset.
            canvases->SocialOpen = Button(mainRoot ? *mainRoot : object, "SocialOpen", Vector2(780.0f, 470.0f),
                                          Vector2(260.0f, 84.0f), "social_open");
            canvases->SocialClose =
                Button(*socialRoot, "SocialClose", Vector2(820.0f, 470.0f), Vector2(180.0f, 70.0f), "back");

            auto* tabs = socialRoot->AddComponent<SocialCanvasController>();
            tabs->TeamBtn = Button(*socialRoot, "TeamBtn", Vector2(-400.0f, 470.0f), Vector2(260.0f, 70.0f), "tab_team");
            tabs->FriendsBtn =
                Button(*socialRoot, "FriendsBtn", Vector2(-120.0f, 470.0f), Vector2(260.0f, 70.0f), "tab_friends");
            tabs->InvitesBtn =
                Button(*socialRoot, "InvitesBtn", Vector2(160.0f, 470.0f), Vector2(260.0f, 70.0f), "tab_invites");
            // The three tab pages share one rectangle, so one is meant to be seen at a time. Its
            // top edge is at -40 + 450 = 410, clear of the tab buttons, whose lower edge is at 470
            // - 35 = 435.
            engine::GameObject* teamRoot =
                CentredRect(*socialRoot, "TeamRootObject", Vector2(0.0f, -40.0f), Vector2(1840.0f, 900.0f));
            engine::GameObject* friendsRoot =
                CentredRect(*socialRoot, "FriendsRootObject", Vector2(0.0f, -40.0f), Vector2(1840.0f, 900.0f));
            engine::GameObject* invitesRoot =
                CentredRect(*socialRoot, "InvitesRootObject", Vector2(0.0f, -40.0f), Vector2(1840.0f, 900.0f));
            tabs->TeamRootObject = teamRoot->GetComponent<engine::ui::RectTransform>();
            tabs->FriendsRootObject = friendsRoot->GetComponent<engine::ui::RectTransform>();
            tabs->InvitesRootObject = invitesRoot->GetComponent<engine::ui::RectTransform>();

            // The controller is added first and passed straight to the builder, which fills its
            // fields; the other two tabs follow the same pattern.
            BuildTeamTab(*teamRoot, *teamRoot->AddComponent<TeamTabController>());
            BuildFriendsTab(*friendsRoot, *friendsRoot->AddComponent<FriendsTabController>());
            // The invites tab holds the four-list friends screen: requests, sent, blocked.
            BuildFriendList(*invitesRoot, *invitesRoot->AddComponent<FriendListController>());
            // friendsRoot is left out on purpose of the list: its own active flag stays on and it
            // is hidden only through socialRoot, so it is the page already switched on when
            // socialRoot is.
            hidden = {teamRoot, invitesRoot, socialRoot};
        },
        &parent.transform());
    // Hidden once made: the tabs hear the friend tables from the start.
    for (engine::GameObject* object : hidden) object->SetActive(false);
}

}  // namespace content
