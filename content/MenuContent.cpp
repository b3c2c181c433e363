// The "MainMenu" scene's own part: one canvas with three pages that swipe (profile with the
// skins, play with the settings, cards), the tab buttons above them, the language manager
// when the run has none yet, and the hub with the touch service the swipers follow.
#include "content/MenuContent.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/MatchAudio.h"
#include "content/Scenes.h"
#include "content/SkinLooks.h"
#include "content/SocialContent.h"
#include "content/WidgetRects.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Effects.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "foundation/GameControllers.h"
#include "match/LoadingManager.h"
#include "network/NetworkEventManager.h"
#include "presentation/PresentationHooks.h"
#include "presentation/TouchInputController.h"
#include "presentation/audio/MenuSounds.h"
#include "ui/hooks/OnlineHooks.h"
#include "ui/menu/AnimateButton.h"
#include "ui/menu/CardsChoosing.h"
#include "ui/menu/InterfaceComponents.h"
#include "ui/menu/Localization.h"
#include "ui/menu/MenuButtons.h"
#include "ui/menu/MenuManager.h"
#include "ui/menu/MovableContent.h"
#include "ui/menu/PlayerProfile.h"
#include "ui/menu/Setting.h"
#include "ui/menu/UITweens.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::RichText;
using engine::ui::Text;
using engine::ui::TextAnchor;
using GameSparks::NetworkFramework::Managers::NetworkEventManager;

// Builds the whole menu as a tree of objects in code. BuildMainMenu registers the texts and
// templates, sets up the managers, the canvas and three page objects, then has a page builder fill
// each one. The builders lean on the small helpers for boxes, labels and buttons, placed from
// their parent's centre, and hand the finished widgets to the menu components through their
// fields. From then on button presses and search events drive the menu through the listeners
// attached here. Templates must be registered before a page is built, because the pages load them
// by path.
constexpr const char* CardTemplatePath = "Prefabs/UI/Menu/CardForChoosing";
constexpr const char* SkinSlotTemplatePath = "Prefabs/UI/Menu/SkinSlot";
const Vector2 kCentre(0.5f, 0.5f);

const Color kBackground(0.09f, 0.12f, 0.19f, 1.0f);
const Color kPanel(0.15f, 0.2f, 0.3f, 1.0f);
const Color kButton(0.22f, 0.42f, 0.75f, 1.0f);
const Color kAccent(0.96f, 0.6f, 0.1f, 1.0f);

// Anchors at the parent's two opposite corners with a zero size delta make the rect exactly as
// large as its parent, and keep it so when the parent is resized. Used for button and card labels
// and for the menu's background.
RectTransform* Stretch(GameObject& parent, const std::string& name) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent.transform(), false);
    RectTransform& r = engine::ui::RequireRectTransform(*go);
    r.SetAnchors(Vector2::zero, Vector2::one);
    r.SetSizeDelta(Vector2::zero);
    return &r;
}

// Pointer hits are off unless asked for, so a decoration such as the sweeping light does not take
// the press from the button it lies on. A box that has to be clicked must pass true, as MenuButton
// and the settings do.
Image* Box(GameObject& parent, const std::string& name, Vector2 position, Vector2 size, Color color,
           bool pointerTarget = false) {
    auto* image = AnchoredRect(parent, name, kCentre, position, size)->gameObject().AddComponent<Image>();
    image->SetColor(color);
    image->SetRaycastTarget(pointerTarget);
    return image;
}

// A label filled from the interface texts by key.
Text* Localized(GameObject& parent, const std::string& name, const std::string& key, Vector2 position, Vector2 size,
                int fontSize, TextAnchor alignment = TextAnchor::MiddleCenter) {
    GameObject& go = AnchoredRect(parent, name, kCentre, position, size)->gameObject();
    auto* text = go.AddComponent<Text>();
    text->SetFontSize(fontSize);
    text->SetAlignment(alignment);
    text->SetRaycastTarget(false);
    // No string is set on the text here; the label depends on its key being one of those in the
    // table behind RegisterMenuTexts. The key is assigned once the component has been added, so
    // code running inside AddComponent does not see it yet.
    go.AddComponent<MainMenu::LocalizedText>()->key = key;
    return text;
}

// Unlike Localized, this label has no key. Its string comes from whoever gets the returned
// pointer: a component it is assigned to, or a direct SetText as for the title.
RichText* Rich(GameObject& parent, const std::string& name, Vector2 position, Vector2 size, float fontSize,
               TextAnchor alignment = TextAnchor::MiddleLeft) {
    auto* text = AnchoredRect(parent, name, kCentre, position, size)->gameObject().AddComponent<RichText>();
    text->SetFontSize(fontSize);
    text->SetAlignment(alignment);
    text->SetRaycastTarget(false);
    return text;
}

// A button with a localized label that pops when pressed.
engine::ui::Button* MenuButton(GameObject& parent, const std::string& name, const std::string& key, Vector2 position,
                               Vector2 size, Color color, int fontSize = 36) {
    Image* face = Box(parent, name, position, size, color, true);
    GameObject& go = face->gameObject();
    auto* button = go.AddComponent<engine::ui::Button>();
    go.AddComponent<MainMenu::AnimateButton>()->maxSize = 16.0f;
    // The label has to stay the button's first child: BuildMainMenu picks up the tab labels with
    // GetChild(0). Anything else put on a button, like the light on the offline one, is added
    // after MenuButton has returned.
    RectTransform* labelRect = Stretch(go, "Label");
    auto* label = labelRect->gameObject().AddComponent<Text>();
    label->SetFontSize(fontSize);
    label->SetAlignment(TextAnchor::MiddleCenter);
    label->SetRaycastTarget(false);
    labelRect->gameObject().AddComponent<MainMenu::LocalizedText>()->key = key;
    return button;
}

// One of eight pictures of a ring of dots with the bright one at step `step`.
std::shared_ptr<engine::Sprite> SpinnerFrame(int step) {
    constexpr int size = 48;
    auto texture = std::make_shared<engine::Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) texture->SetPixel(x, y, Color::clear);
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 4.0f;
        const float cx = 24.0f + 16.0f * std::sin(a), cy = 24.0f + 16.0f * std::cos(a);
        // The dots behind the bright one fade out.
        const float fade = static_cast<float>((step - i + 8) % 8) / 8.0f;
        const Color c(1.0f, 1.0f, 1.0f, 1.0f - fade * 0.85f);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy) <= 4.5f)
                    texture->SetPixel(x, y, c);
    }
    texture->Apply();
    return engine::Sprite::Create(texture, engine::Rect(0.0f, 0.0f, size, size), Vector2(0.5f, 0.5f));
}

// A switch as a settings toggle shows it: on, a green track with the knob at the right and a
// bar mark; off, a grey track with the knob at the left and a ring mark.
std::shared_ptr<engine::Sprite> SwitchSprite(bool on) {
    constexpr int w = 96, h = 48;
    auto texture = std::make_shared<engine::Texture2D>(w, h);
    const Color track = on ? Color(0.25f, 0.75f, 0.35f, 1.0f) : Color(0.32f, 0.33f, 0.38f, 1.0f);
    const Color mark = on ? Color(0.9f, 1.0f, 0.9f, 1.0f) : Color(0.7f, 0.7f, 0.75f, 1.0f);
    const float r = h / 2.0f;
    const float knobX = on ? w - r : r;
    const float markX = on ? r : w - r;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // The track: a rectangle with round ends.
            const float cx = std::clamp(px, r, w - r);
            const bool inTrack = (px - cx) * (px - cx) + (py - r) * (py - r) <= r * r;
            Color c = Color::clear;
            if (inTrack) c = track;
            const float dk = std::hypot(px - knobX, py - r);
            const float dm = std::hypot(px - markX, py - r);
            if (on && std::fabs(px - markX) < 2.5f && std::fabs(py - r) < r * 0.45f) c = mark;
            if (!on && dm < r * 0.42f && dm > r * 0.42f - 4.0f) c = mark;
            if (dk < r - 4.0f) c = Color::white;
            texture->SetPixel(x, y, c);
        }
    texture->Apply();
    return engine::Sprite::Create(texture, engine::Rect(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)),
                                  Vector2(0.5f, 0.5f));
}

void RegisterMenuTemplates() {
    // The flag outlives a single menu, so building the menu again in the same run leaves the
    // registered templates alone. It is not tied to the registry: were the templates ever cleared
    // there, this function would not put them back.
    static bool done = false;
    if (done) return;
    done = true;
    // A card: inactive until the deck builder has set it up, so it takes its rarity colours.
    engine::Resources::RegisterTemplate(CardTemplatePath, [](GameObject& root) {
        root.SetActive(false);
        RectTransform& rect = engine::ui::RequireRectTransform(root);
        rect.SetSizeDelta(Vector2(300.0f, 90.0f));
        auto* card = root.AddComponent<MainMenu::CardForChoosing>();
        card->ColorImage = root.AddComponent<Image>();
        auto* outline = root.AddComponent<engine::ui::Outline>();
        outline->SetEffectDistance(Vector2(4.0f, -4.0f));
        card->Outline = outline;
        auto* button = root.AddComponent<engine::ui::Button>();
        button->onClick.AddListener(*card, [card] { card->Press(); });
        RectTransform* labelRect = Stretch(root, "Name");
        auto* label = labelRect->gameObject().AddComponent<Text>();
        label->SetFontSize(28);
        label->SetColor(Color(0.1f, 0.1f, 0.15f, 1.0f));
        label->SetAlignment(TextAnchor::MiddleCenter);
        label->SetRaycastTarget(false);
        card->NameText = label;
    });
    // A skin slot: its frame, the picture as its first child, the unlock rank and a check mark.
    engine::Resources::RegisterTemplate(SkinSlotTemplatePath, [](GameObject& root) {
        RectTransform& rect = engine::ui::RequireRectTransform(root);
        // Anchored to the middle of the parent's left edge, so a slot's horizontal position counts
        // from the start of the carousel and not from its centre.
        rect.SetAnchors(Vector2(0.0f, 0.5f), Vector2(0.0f, 0.5f));
        rect.SetSizeDelta(Vector2(300.0f, 300.0f));
        root.AddComponent<Image>();
        root.AddComponent<MainMenu::SkinButton>();
        Image* picture = Box(root, "Skin", Vector2::zero, Vector2(240.0f, 240.0f), Color::white);
        (void)picture;
        RichText* rank =
            Rich(root, "RankText", Vector2::zero, Vector2(240.0f, 120.0f), 80.0f, TextAnchor::MiddleCenter);
        rank->SetColor(Color(1.0f, 1.0f, 1.0f, 0.9f));
        // The mark sits in the picture's upper right corner: centred at 100 and 40 wide, it spans
        // 80 to 120 on both axes, and the 240 wide picture ends at 120. The frame goes on to 150.
        Box(root, "CheckMark", Vector2(100.0f, 100.0f), Vector2(40.0f, 40.0f), kAccent);
    });
}

void BuildProfilePage(GameObject& page) {
    auto* profile = page.AddComponent<MainMenu::PlayerData>();
    profile->PlayerNameInMainMenu = Rich(page, "PlayerName", Vector2(-480.0f, 330.0f), Vector2(800.0f, 70.0f), 52.0f);
    profile->PlayerRank = Rich(page, "PlayerRank", Vector2(-480.0f, 260.0f), Vector2(800.0f, 50.0f), 40.0f);
    Box(page, "ExperienceBack", Vector2(-580.0f, 200.0f), Vector2(600.0f, 28.0f), kPanel);
    Image* bar = Box(page, "ExperienceBar", Vector2(-580.0f, 200.0f), Vector2(600.0f, 28.0f), kAccent);
    bar->SetType(Image::Type::Filled);
    bar->SetFillMethod(Image::FillMethod::Horizontal);
    bar->SetFillAmount(0.0f);
    profile->ExperienceBar = bar;
    profile->Experience = Rich(page, "Experience", Vector2(-480.0f, 155.0f), Vector2(800.0f, 40.0f), 30.0f);

    struct Stat {
        const char* key;
        engine::Ref<RichText> MainMenu::PlayerData::*label;
    };
    const Stat stats[] = {{"stat_battles", &MainMenu::PlayerData::TotalBattles},
                          {"stat_wins", &MainMenu::PlayerData::TotalWins},
                          {"stat_kills", &MainMenu::PlayerData::TotalKills},
                          {"stat_double_kills", &MainMenu::PlayerData::DoubleKills},
                          {"stat_triple_kills", &MainMenu::PlayerData::TripleKills},
                          {"stat_items", &MainMenu::PlayerData::ItemsCollected},
                          {"stat_guns", &MainMenu::PlayerData::GunsCollected},
                          {"stat_supply", &MainMenu::PlayerData::SupplyDrops}};
    float y = 80.0f;
    for (const Stat& s : stats) {
        Text* statLabel =
            Localized(page, s.key, s.key, Vector2(-680.0f, y), Vector2(400.0f, 44.0f), 30, TextAnchor::MiddleLeft);
        // The Russian and Ukrainian names run longer.
        statLabel->gameObject().AddComponent<MainMenu::LocalizedTextEditing>()->FontSize = 24;
        profile->*s.label =
            Rich(page, std::string(s.key) + "_value", Vector2(-330.0f, y), Vector2(200.0f, 44.0f), 32.0f);
        y -= 52.0f;
    }

    // The skins: the chosen one large, the carousel of slots beneath it in a scroll view.
    Localized(page, "SkinsTitle", "skins", Vector2(450.0f, 360.0f), Vector2(500.0f, 60.0f), 40);
    Image* chosen = Box(page, "MenuSkinImage", Vector2(450.0f, 200.0f), Vector2(220.0f, 220.0f), Color::white);
    // The title stays over the chosen skin's picture.
    if (engine::Transform* titleObject = page.transform().Find("SkinsTitle")) {
        auto* follow = titleObject->gameObject().AddComponent<MainMenu::CopyUIPosition>();
        follow->CopyFrom = &chosen->rectTransform();
        follow->CurrentAxis = MainMenu::CopyUIPosition::Axis::X;
    }
    // The slots rise with their x across the view, so the row climbs to the right as it scrolls.
    RectTransform* stripRect = AnchoredRect(page, "SkinStrip", kCentre, Vector2(450.0f, -200.0f), Vector2(900.0f, 480.0f));
    GameObject& strip = stripRect->gameObject();
    // Faint, but a pointer target: a drag between the slots scrolls too.
    Image* stripFace = strip.AddComponent<Image>();
    stripFace->SetColor(Color(1.0f, 1.0f, 1.0f, 0.04f));
    strip.AddComponent<engine::ui::RectMask2D>();
    RectTransform* carouselRect =
        AnchoredRect(strip, "SkinScroll", Vector2(0.0f, 0.5f), Vector2::zero, Vector2(3200.0f, 300.0f));
    GameObject& carouselObject = carouselRect->gameObject();
    carouselObject.transform().SetLocalScale(engine::Vector3::one * 0.5f);
    auto* scroll = strip.AddComponent<engine::ui::ScrollRect>();
    scroll->SetContent(carouselRect);
    scroll->SetVertical(false);
    scroll->SetMovementType(engine::ui::ScrollRect::MovementType::Elastic);
    // A drag across the row scrolls it; the menu's pages hold still meanwhile.
    strip.AddComponent<MainMenu::HoldPagesWhilePressed>();
    auto* skins = carouselObject.AddComponent<MainMenu::SkinScroll>();
    skins->SkinPrefab = engine::Resources::LoadTemplate(SkinSlotTemplatePath);
    for (int i = 0; i < SkinCount; ++i) skins->SkinSprites.push_back(SkinPicture(i));
    skins->UnknownSkinSprite = LockedSkinPicture();
    skins->MenuSkinImage = chosen;
    profile->Skins = skins;
}

// The backend opens the match's result ticket before the match loads, so the match counts in the
// account's statistics. The load does not wait for the answer: the after-match post comes on the
// same connection, behind it, and without the backend the match is played all the same, uncounted.
void PlayWithBots() {
    OnlineHooks& online = OnlineHooks::Current();
    // The hook may be unset, in which case no request is sent and the match still loads. The empty
    // second argument means that nothing here handles the answer.
    if (online.SendEventRequest) {
        backend::EventRequest request("OfflineMatchRequest");
        request.SetString("matchShortCode", MainMenu::MenuManager::BattleShortCode);
        online.SendEventRequest(request, {});
    }
    // Without a loading manager the press loads nothing, though the request above has already been
    // sent.
    if (LoadingManager* loader = LoadingManager::Instance()) loader->AsyncLoad(LoadingManager::SceneType::Battle);
}

void BuildPlayPage(GameObject& page) {
    RichText* title = Rich(page, "Title", Vector2(0.0f, 340.0f), Vector2(900.0f, 110.0f), 96.0f, TextAnchor::MiddleCenter);
    title->SetText("QUORVEX");
    // A thick outline makes the name stand off the background.
    auto* outline = title->gameObject().AddComponent<MainMenu::CustomOutline>();
    outline->SetEffectColor(Color(0.1f, 0.25f, 0.6f, 1.0f));
    outline->m_size = 4.0f;

    // The offline match: the plain way in while no match search serves the menu.
    engine::ui::Button* offline =
        MenuButton(page, "OfflineMatch", "offline_match", Vector2(0.0f, 170.0f), Vector2(600.0f, 130.0f), kAccent, 48);
    offline->onClick.AddListener(*offline, [] { PlayWithBots(); });
    Image* light = Box(offline->gameObject(), "Light", Vector2::zero, Vector2(40.0f, 130.0f), Color(1, 1, 1, 0.35f));
    auto* sweep = offline->gameObject().AddComponent<MainMenu::PlayButtonLight>();
    sweep->Light = &light->rectTransform();
    sweep->StartPos = 280.0f;
    sweep->EndPos = -280.0f;
    sweep->Speed = 400.0f;
    sweep->TimeForWait = 2.5f;

    // The match search (the social canvas's): a found match plays on the relay, none found offline.
    engine::ui::Button* find =
        MenuButton(page, "FindMatch", "find_match", Vector2(0.0f, 10.0f), Vector2(600.0f, 100.0f), kButton);
    engine::ui::Button* cancel =
        MenuButton(page, "CancelMatch", "cancel_search", Vector2(0.0f, 10.0f), Vector2(600.0f, 100.0f), kPanel);
    cancel->gameObject().SetActive(false);

    // Shown while a search runs.
    GameObject& search =
        AnchoredRect(page, "SearchPanel", kCentre, Vector2(0.0f, -210.0f), Vector2(600.0f, 60.0f))->gameObject();
    auto* info = search.AddComponent<MainMenu::SearchbattleInfoController>();
    info->Timer =
        Rich(search, "Timer", Vector2(-150.0f, 0.0f), Vector2(280.0f, 50.0f), 30.0f, TextAnchor::MiddleCenter);
    info->PlayersCount =
        Rich(search, "PlayersCount", Vector2(150.0f, 0.0f), Vector2(280.0f, 50.0f), 30.0f, TextAnchor::MiddleCenter);
    // Turning while the search runs.
    Image* spinner = Box(search, "SearchSpinner", Vector2::zero, Vector2(48.0f, 48.0f), Color::white);
    auto* turning = spinner->gameObject().AddComponent<MainMenu::RotateLoadingIcon>();
    for (int i = 0; i < 8; ++i) turning->Frames.push_back(SpinnerFrame(i));
    // What the two numbers count.
    Localized(search, "TimerCaption", "search_time", Vector2(-150.0f, 44.0f), Vector2(280.0f, 36.0f), 24);
    Localized(search, "PlayersCaption", "search_players", Vector2(150.0f, 44.0f), Vector2(280.0f, 36.0f), 24);
    search.SetActive(false);
    BuildMatchSearch(page, *find, *cancel, search);
    if (NetworkEventManager* events = NetworkEventManager::Instance()) {
        engine::Ref<GameObject> panel(&search);
        auto show = [panel](bool on) {
            if (panel) panel->SetActive(on);
        };
        events->OnStartSearchMatch.Subscribe(*info, [show] { show(true); });
        events->OnCancelSearchMatch.Subscribe(*info, [show] { show(false); });
        events->OnMatchNotFound.Subscribe(*info, [show](const backend::MatchNotFoundMessage&) { show(false); });
    }

    // The four settings.
    struct Toggle {
        MainMenu::SettingsType type;
        const char* key;
    };
    const Toggle toggles[] = {{MainMenu::SettingsType::Sound, "setting_sound"},
                              {MainMenu::SettingsType::Music, "setting_music"},
                              {MainMenu::SettingsType::Shadows, "setting_shadows"},
                              {MainMenu::SettingsType::Effects, "setting_effects"}};
    const auto on = SwitchSprite(true);
    const auto off = SwitchSprite(false);
    float x = -540.0f;
    for (const Toggle& t : toggles) {
        Image* face = Box(page, t.key, Vector2(x, -330.0f), Vector2(160.0f, 80.0f), Color::white, true);
        auto* setting = face->gameObject().AddComponent<MainMenu::Setting>();
        setting->Type = t.type;
        setting->NormalSprite = on;
        setting->DisabledSprite = off;
        face->gameObject().AddComponent<engine::ui::Button>()->onClick.AddListener(
            *setting, [setting] { setting->ToggleSettings(); });
        Localized(page, std::string(t.key) + "_label", t.key, Vector2(x, -410.0f), Vector2(220.0f, 40.0f), 26);
        x += 240.0f;
    }

    // The chat invite: a button that squashes while held and opens the link on a tap.
    Image* chat = Box(page, "Social", Vector2(640.0f, -330.0f), Vector2(380.0f, 90.0f), kButton, true);
    auto* tap = chat->gameObject().AddComponent<MainMenu::CustomMenuButton>();
    auto* social = chat->gameObject().AddComponent<MainMenu::SocialButton>();
    tap->OnClick.AddListener(*social, [social] { social->OpenDiscord(); });
    RectTransform* chatLabel = Stretch(chat->gameObject(), "Label");
    auto* chatText = chatLabel->gameObject().AddComponent<Text>();
    chatText->SetFontSize(30);
    chatText->SetAlignment(TextAnchor::MiddleCenter);
    chatText->SetRaycastTarget(false);
    chatLabel->gameObject().AddComponent<MainMenu::LocalizedText>()->key = "invite_link";
}

// Builds the collection on the left and the deck on the right, both as two-column grids, and the
// component that fills them. The collection's CardsContent is returned because the
// MovableContentManager, created after all the pages, needs it.
MainMenu::CardsContent* BuildCardsPage(GameObject& page) {
    Localized(page, "CollectionTitle", "collection", Vector2(-480.0f, 380.0f), Vector2(600.0f, 60.0f), 40);
    Localized(page, "DeckTitle", "deck", Vector2(480.0f, 380.0f), Vector2(600.0f, 60.0f), 40);

    // The collection scrolls in its viewport; its origin sits near the screen's left edge
    // while this page is shown, as the list requires.
    GameObject& viewport =
        AnchoredRect(page, "CollectionView", kCentre, Vector2(-480.0f, -30.0f), Vector2(760.0f, 760.0f))->gameObject();
    viewport.AddComponent<engine::ui::RectMask2D>();
    // The list starts with no height and is given one by the size fitter below, from what the grid
    // prefers. Five cards make three rows, 3 * 90 + 2 * 24 = 318 units. The width is fixed: two
    // cells and their gap take 670 of the 680.
    RectTransform* list =
        AnchoredRect(viewport, "AllCards", Vector2(0.0f, 1.0f), Vector2(40.0f, 0.0f), Vector2(680.0f, 0.0f));
    auto* grid = list->gameObject().AddComponent<engine::ui::GridLayoutGroup>();
    grid->SetCellSize(Vector2(320.0f, 90.0f));
    grid->SetSpacing(Vector2(30.0f, 24.0f));
    grid->SetConstraint(engine::ui::GridLayoutGroup::Constraint::FixedColumnCount);
    grid->SetConstraintCount(2);
    auto* fitter = list->gameObject().AddComponent<engine::ui::ContentSizeFitter>();
    fitter->SetVerticalFit(engine::ui::ContentSizeFitter::FitMode::PreferredSize);
    auto* cardsList = list->gameObject().AddComponent<MainMenu::CardsContent>();

    // The deck has no fitter and no mask, so its 760 units of height stay fixed. Six rows, twelve
    // cards, take 6 * 90 + 5 * 24 = 660 units; a seventh row would need 774.
    RectTransform* deckRect =
        AnchoredRect(page, "DeckCards", kCentre, Vector2(480.0f, -30.0f), Vector2(680.0f, 760.0f));
    auto* deckGrid = deckRect->gameObject().AddComponent<engine::ui::GridLayoutGroup>();
    deckGrid->SetCellSize(Vector2(320.0f, 90.0f));
    deckGrid->SetSpacing(Vector2(30.0f, 24.0f));
    deckGrid->SetConstraint(engine::ui::GridLayoutGroup::Constraint::FixedColumnCount);
    deckGrid->SetConstraintCount(2);

    // An object without size or picture that only carries the component. It is given the card
    // template and the two grid objects, under which the collection and the deck belong.
    GameObject& builder = AnchoredRect(page, "CardsChoosing", kCentre, Vector2::zero, Vector2::zero)->gameObject();
    auto* cards = builder.AddComponent<MainMenu::CardsChoosing>();
    cards->CardPrefabForSpawn = engine::Resources::LoadTemplate(CardTemplatePath);
    cards->AllCardsParent = &list->gameObject();
    cards->DeckParent = &deckRect->gameObject();

    engine::ui::Button* box =
        MenuButton(page, "OpenBox", "open_box", Vector2(0.0f, -420.0f), Vector2(360.0f, 70.0f), kAccent, 30);
    box->onClick.AddListener(*cards, [cards] { cards->OpenBoxWithRandomCards(); });
    return cardsList;
}

}  // namespace

void BuildMainMenu(MenuScene& scene) {
    RegisterMenuTexts();
    RegisterMenuTemplates();

    // The texts in the system's language, kept across the scenes.
    if (!MainMenu::LocalizationManager::Instance()) {
        GameObject* localization = GameObject::Create("LocalizationManager");
        auto* manager = localization->AddComponent<MainMenu::LocalizationManager>();
        manager->CyrillicFont = engine::ui::Font::Default();
        manager->LatinFont = engine::ui::Font::Default();
    }

    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->backgroundColor = kBackground;

    BuildMenuSounds();

    // The hub the swipers reach the touch service through.
    GameObject* hubObject = GameObject::Create("GameControllers");
    auto* hub = hubObject->AddComponent<GameControllers>();
    hub->TouchInputController = hubObject->AddComponent<TouchInputController>();

    GameObject* canvasObject = GameObject::Create("MainMenuCanvas");
    if (scene.Canvas) canvasObject->transform().SetParent(&scene.Canvas->transform(), false);
    RectTransform& root = engine::ui::RequireRectTransform(*canvasObject);
    root.SetAnchors(Vector2::zero, Vector2::one);
    root.SetSizeDelta(Vector2::zero);
    auto* canvas = canvasObject->AddComponent<engine::ui::Canvas>();
    auto* scaler = canvasObject->AddComponent<engine::ui::CanvasScaler>();
    scaler->SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(Vector2(1920.0f, 1080.0f));
    scaler->SetMatchWidthOrHeight(0.5f);
    // The swipers read pixels in this canvas's units while the menu is shown.
    PresentationHooks::Current().Hud = [canvasRef =
                                            engine::Ref<engine::ui::Canvas>(canvas)]() -> std::optional<HudCanvas> {
        engine::ui::Canvas* c = canvasRef.Get();
        if (!c) return std::nullopt;
        return HudCanvas{c, c->GetComponent<engine::ui::CanvasScaler>(), c->scaleFactor()};
    };

    Stretch(*canvasObject, "Background")->gameObject().AddComponent<Image>()->SetColor(kBackground);

    // Three pages side by side; the swiper moves them a page width at a time.
    RectTransform* pagesRect =
        AnchoredRect(*canvasObject, "Pages", Vector2(0.0f, 0.5f), Vector2::zero, Vector2(5760.0f, 900.0f));
    pagesRect->SetPivot(Vector2(0.0f, 0.5f));
    auto* pages = pagesRect->gameObject().AddComponent<MainMenu::MoveContent>();
    std::vector<GameObject*> page;
    for (int i = 0; i < 3; ++i) {
        RectTransform* r =
            AnchoredRect(pagesRect->gameObject(), "Page" + std::to_string(i), Vector2(0.0f, 0.5f),
                         Vector2(1920.0f * static_cast<float>(i) + 960.0f, -40.0f), Vector2(1920.0f, 900.0f));
        r->SetPivot(kCentre);
        page.push_back(&r->gameObject());
    }
    BuildProfilePage(*page[0]);
    BuildPlayPage(*page[1]);
    MainMenu::CardsContent* cardsList = BuildCardsPage(*page[2]);

    // The tabs: each turns to its page; the current one's label grows and brightens.
    GameObject& bar =
        AnchoredRect(*canvasObject, "TopBar", Vector2(0.5f, 1.0f), Vector2(0.0f, -10.0f), Vector2(1920.0f, 110.0f))
            ->gameObject();
    bar.AddComponent<Image>()->SetColor(kPanel);
    const char* tabs[] = {"menu_profile", "menu_play", "menu_cards"};
    for (int i = 0; i < 3; ++i) {
        engine::ui::Button* tab =
            MenuButton(bar, tabs[i], tabs[i], Vector2(-420.0f + 420.0f * static_cast<float>(i), 0.0f),
                       Vector2(360.0f, 84.0f), kButton, 38);
        tab->onClick.AddListener(*pages, [pages, i] { pages->ChangePageTo(i); });
        GameObject& label = tab->transform().GetChild(0)->gameObject();
        pages->_menuLabels.emplace_back(&label);
        // The current page's label is opaque, the others faded: its outline, shadow and
        // underline fade with it.
        label.AddComponent<engine::ui::Outline>()->SetEffectColor(Color(0.05f, 0.1f, 0.25f, 0.8f));
        label.AddComponent<MainMenu::OutlineAlphaFromText>();
        label.AddComponent<engine::ui::Shadow>()->SetEffectColor(Color(0.0f, 0.0f, 0.0f, 0.5f));
        label.AddComponent<MainMenu::ShadowAlphaFromText>();
        Image* underline = Box(tab->gameObject(), "Underline", Vector2(0.0f, -34.0f), Vector2(200.0f, 5.0f), kAccent);
        underline->gameObject().AddComponent<MainMenu::ImageAlphaFromText>()->_text = label.GetComponent<Text>();
    }
    // The menu opens on the play page.
    pages->ChangePageTo(1);

    GameObject* managerObject = GameObject::Create("MovableContentManager");
    auto* manager = managerObject->AddComponent<MainMenu::MovableContentManager>();
    manager->MainContent = pages;
    manager->CardsContent = cardsList;
}

}  // namespace content
