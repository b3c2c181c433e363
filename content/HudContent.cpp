/*
 * Builds the match HUD in code as trees of rectangles, images and texts, and hands the parts to
 * the components that drive them. BuildHud makes the canvas and the UIController, files the
 * controller with the hub, fills its fields, then adds the kill feed, minimap, pointers, emote
 * buttons and aim lines. The minimap must come before the pointers, which look it up and copy its
 * map, world square and circles. The damage numbers, loot marks and names are separate world
 * canvases that share one component, which turns them with the camera and hides them under the end
 * screens.
 */
#include "content/HudContent.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "content/HudPointers.h"
#include "content/EndScreensContent.h"
#include "content/MatchContent.h"
#include "content/Scenes.h"
#include "content/WidgetRects.h"
#include "engine/core/GameObject.h"
#include "engine/math/AnimationCurve.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Effects.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/VectorLine.h"
#include "foundation/GameControllers.h"
#include "match/EndGameManager.h"
#include "match/LootBase.h"
#include "match/MovingBattleArea.h"
#include "ui/hud/DamageTextBehaviour.h"
#include "ui/hud/FirePathVisualize.h"
#include "ui/hud/KillStreaks.h"
#include "ui/hud/MiniMap.h"
#include "ui/hud/TimedPopups.h"
#include "ui/hud/UIController.h"
#include "units/combat/DestroyAfterTime.h"
#include "units/input/InputController.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::Text;

// Raycasts are off so that a HUD image does not take presses meant for what lies beneath; a caller
// that wants a press turns them on again. Callers that need the box centred on its position set
// the pivot themselves.
Image* Box(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size, Color color) {
    auto* image = AnchoredRect(parent, name, anchor, position, size)->gameObject().AddComponent<Image>();
    image->SetColor(color);
    image->SetRaycastTarget(false);
    return image;
}

// The counterpart of Box for text. The label comes back without a text or a colour of its own,
// which the caller or the driving component sets.
Text* Label(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size, int fontSize,
            engine::ui::TextAnchor alignment) {
    auto* text = AnchoredRect(parent, name, anchor, position, size)->gameObject().AddComponent<Text>();
    text->SetFontSize(fontSize);
    text->SetAlignment(alignment);
    text->SetRaycastTarget(false);
    return text;
}

// A plain square sprite of one colour (there is no art).
std::shared_ptr<engine::Sprite> SolidSprite(Color color, int size) {
    auto texture = std::make_shared<engine::Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) texture->SetPixel(x, y, color);
    // The pixels are applied after the last SetPixel and before the sprite is made from the
    // texture.
    texture->Apply();
    return engine::Sprite::Create(texture, engine::Rect(0.0f, 0.0f, static_cast<float>(size), static_cast<float>(size)),
                                  Vector2(0.5f, 0.5f));
}

// A weapon's icon: its loot model from the side, a bar of its colour as long as its reach; the
// bare hands a fist.
std::shared_ptr<engine::Sprite> WeaponIcon(Color colour, float reach) {
    constexpr int size = 64;
    auto texture = std::make_shared<engine::Texture2D>(size, size);
    // A reach of 10 gives 41 pixels and a reach of 1 gives 18. From 17.6 on the bar stays at 60,
    // which leaves a margin of 2 pixels at either end of the square.
    const int length = std::clamp(static_cast<int>(16.0f + reach * 2.5f), 16, size - 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The bar is centred in the square: a length of 41 covers columns 11 to 51, in the ten
            // rows from 28 to 37.
            const bool barrel = y >= 28 && y < 38 && x >= (size - length) / 2 && x < (size + length) / 2;
            // The grip takes the first 8 columns of the bar, in the rows that end where the bar
            // begins. On a short bar it is nearly half the width, which gives the fist.
            const bool grip = y >= 16 && y < 28 && x >= (size - length) / 2 && x < (size - length) / 2 + 8;
            texture->SetPixel(x, y, barrel || grip ? colour : Color::clear);
        }
    texture->Apply();
    return engine::Sprite::Create(texture, engine::Rect(0.0f, 0.0f, size, size), Vector2(0.5f, 0.5f));
}

// Turns its object as the main camera is turned, so a world canvas on it reads upright.
// Its canvas steps aside while an end screen is up, and for a loot's mark while a unit stands
// in the loot (the ring on the ground shows the pick-up then, and the mark would cover the unit).
class FaceMainCamera : public engine::Component {
public:
    // Set for loot marks. Damage numbers and names leave it unset, and then the end screens alone
    // decide whether the canvas shows.
    engine::Ref<LootBase> Loot;

protected:
    void Start() override { Face(); }
    // The late pass follows a camera that was turned during this frame's Update, so the text does
    // not lag a frame behind.
    void LateUpdate() override { Face(); }

private:
    void Face() {
        // The camera's rotation is copied instead of aiming at its position, so the canvas stays
        // parallel to the screen even near its edges. As a world rotation it also cancels the
        // turning of the parent. Without a main camera the last rotation stays.
        if (engine::Camera* cam = engine::Camera::main()) transform().SetRotation(cam->transform().rotation());
        // The canvas is switched, not its object: an inactive object would get no more LateUpdate
        // calls and could not show itself again.
        if (auto* canvas = GetComponent<engine::ui::Canvas>()) {
            const LootBase* loot = Loot.Get();
            // With no end screen up, a loot mark shows while UnitsEntered is empty, and a label
            // without a loot shows regardless of units.
            const bool shown = !EndScreenShown() && !(loot && !loot->UnitsEntered().empty());
            if (canvas->enabled() != shown) canvas->SetEnabled(shown);
        }
    }
};

// The weapon's icon and its rounds show only while the player's unit holds a weapon.
class WeaponReadout : public engine::Component {
public:
    // The objects to switch. The one carrying this component must not be among them, or it would
    // switch itself off and never come back.
    std::vector<engine::Ref<GameObject>> Shown;

protected:
    void LateUpdate() override {
        // A link missing anywhere in this chain (hub, registry, active unit, weapon slot) leaves
        // `armed` false, so the readout is hidden when the player has no unit.
        GameControllers* hub = GameControllers::Instance();
        UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
        UnitBase* unit = registry ? registry->ActiveUnit() : nullptr;
        const IWeaponSlot* slot = unit ? unit->ModuleController.Get() : nullptr;
        const bool armed = slot && slot->HasActiveModule();
        for (const auto& object : Shown)
            if (object && object->activeSelf() != armed) object->SetActive(armed);
    }
};

// A bar: a dark back, the fill and the flash overlay above it, both centred on the back so the
// fill keeps its left edge as it narrows.
UIController::HealthBarUIOverlay Bar(GameObject& parent, const std::string& name, Vector2 position, Color fill) {
    // The back is 6 units larger both ways, which leaves a dark border of 3 units round the fill.
    const Vector2 size(360.0f, 26.0f);
    Image* back = Box(parent, name, Vector2(0.0f, 1.0f), position, size + Vector2(6.0f, 6.0f), Color(0, 0, 0, 0.55f));
    UIController::HealthBarUIOverlay bar;
    bar.Fill = Box(back->gameObject(), "Fill", Vector2(0.5f, 0.5f), Vector2::zero, size, fill);
    bar.Fill->rectTransform().SetPivot(Vector2(0.5f, 0.5f));
    // Made after the fill, so it is drawn over it. Its alpha of 0 keeps it invisible until the
    // flash raises it.
    bar.FillBright = Box(back->gameObject(), "FillBright", Vector2(0.5f, 0.5f), Vector2::zero, size, Color(1, 1, 1, 0));
    bar.FillBright->rectTransform().SetPivot(Vector2(0.5f, 0.5f));
    return bar;
}

// Grows to a little over full size and settles, over three seconds (one a key).
engine::AnimationCurve PopCurve() {
    engine::AnimationCurve curve;
    curve.AddKey(0.0f, 0.0f);
    curve.AddKey(0.1f, 1.2f);
    curve.AddKey(0.2f, 1.0f);
    return curve;
}

// The feed uses two parents of the same place and size: one holds empty slots that the layout
// stacks, the other the visible rows. As the rows are outside the layout group, they can be moved
// towards their slots without the layout putting them back.
void BuildKillFeed(GameObject& canvas, UIController& hud) {
    RectTransform* slots =
        AnchoredRect(canvas, "KillStreakSlots", Vector2(1.0f, 1.0f), Vector2(-20.0f, -20.0f), Vector2(460.0f, 400.0f));
    auto* layout = slots->gameObject().AddComponent<engine::ui::VerticalLayoutGroup>();
    // A slot is 40 high, so slots start 46 units apart. Eight take 362 of the 400 units, and a
    // ninth would reach 408.
    layout->SetSpacing(6.0f);
    layout->SetChildAlignment(engine::ui::TextAnchor::UpperRight);
    // With control and forced expansion off, the slots keep the 440 by 40 their template gives
    // them; expansion would spread a few slots over the whole height.
    layout->SetChildControlWidth(false);
    layout->SetChildControlHeight(false);
    layout->SetChildForceExpandWidth(false);
    layout->SetChildForceExpandHeight(false);
    RectTransform* rows =
        AnchoredRect(canvas, "KillStreakRows", Vector2(1.0f, 1.0f), Vector2(-20.0f, -20.0f), Vector2(460.0f, 400.0f));

    auto* feed = hud.gameObject().AddComponent<KillStreaks>();
    feed->KillStreakRTParent = &slots->gameObject();
    feed->KillStreakParent = &rows->gameObject();
    // The cause of a kill is told by the colour of the square alone, so the four colours must stay
    // easy to tell apart.
    feed->KilledByWeapon = SolidSprite(Color(1.0f, 0.8f, 0.2f, 1.0f), 28);
    feed->KilledByVehicle = SolidSprite(Color(0.3f, 0.7f, 1.0f, 1.0f), 28);
    feed->KilledByZone = SolidSprite(Color(0.9f, 0.15f, 0.15f, 1.0f), 28);
    feed->KilledByHand = SolidSprite(Color(0.9f, 0.9f, 0.9f, 1.0f), 28);
    // The builder captures nothing, so it can still run on new roots long after this function has
    // returned.
    feed->KillStreakRT = engine::Template{"HUD/KillStreakSlot", [](GameObject& root) {
                                              RectTransform& r = engine::ui::RequireRectTransform(root);
                                              r.SetSizeDelta(Vector2(440.0f, 40.0f));
                                              r.SetPivot(Vector2(1.0f, 1.0f));
                                          }};
    // A row follows its slot by anchored position, so it is anchored as the layout anchors the
    // slots (top left), in a parent placed as the slots' parent.
    feed->KillStreak =
        engine::Template{"HUD/KillStreak", [](GameObject& root) {
                             RectTransform& r = engine::ui::RequireRectTransform(root);
                             r.SetAnchors(Vector2(0.0f, 1.0f), Vector2(0.0f, 1.0f));
                             r.SetSizeDelta(Vector2(440.0f, 40.0f));
                             // The pivot and size match the slot's, so equal anchored positions
                             // cover equal rectangles. At (460, -46) both span 20 to 460 across
                             // and 46 to 86 down from the top.
                             r.SetPivot(Vector2(1.0f, 1.0f));
                             auto* row = root.AddComponent<KillStreak>();
                             row->Background = root.AddComponent<Image>();
                             row->Background->SetColor(Color(0, 0, 0, 0.5f));
                             row->Background->SetRaycastTarget(false);
                             // The killer's name is aligned right and the victim's left, so both
                             // end up against the icon between them, however short they are.
                             row->FirstName = Label(root, "Killer", Vector2(0.0f, 0.5f), Vector2(10.0f, 0.0f),
                                                    Vector2(190.0f, 36.0f), 22, engine::ui::TextAnchor::MiddleRight);
                             // White leaves the sprite's own colour unchanged, and that colour is
                             // what names the cause.
                             row->Icon = Box(root, "Icon", Vector2(0.5f, 0.5f), Vector2(0.0f, 0.0f),
                                             Vector2(28.0f, 28.0f), Color::white);
                             row->Icon->rectTransform().SetPivot(Vector2(0.5f, 0.5f));
                             row->SecondName = Label(root, "Killed", Vector2(1.0f, 0.5f), Vector2(-10.0f, 0.0f),
                                                     Vector2(190.0f, 36.0f), 22, engine::ui::TextAnchor::MiddleLeft);
                         }};
    hud.KillStreaks = feed;
}

void BuildMiniMap(GameObject& canvas, GameControllers& hub) {
    // Under the bars, clear of the move stick.
    RectTransform* frame =
        AnchoredRect(canvas, "MiniMap", Vector2(0.0f, 1.0f), Vector2(20.0f, -100.0f), Vector2(300.0f, 300.0f));
    // Clips what is larger than the frame, above all the red-zone image that BuildMapAndPointers
    // adds here, which is many times wider than the zone's ring.
    frame->gameObject().AddComponent<engine::ui::RectMask2D>();
    auto* back = frame->gameObject().AddComponent<Image>();
    back->SetColor(Color(0.05f, 0.12f, 0.2f, 0.8f));
    back->SetRaycastTarget(false);
    auto* minimap = frame->gameObject().AddComponent<MiniMap>();
    minimap->Controller = hub.UnitsController;

    // The world the map covers, 120 m square around the island's centre, drawn 300 units wide
    // (2.5 units a metre, so the frame holds the whole island): the sea, and the island as a
    // disc of its radius.
    constexpr float kWorld = 120.0f, kUnitsPerMetre = 2.5f;
    // An object that draws nothing: its scale carries the size of the world square. The large map
    // takes over the same object, so a change here reaches both maps.
    GameObject* world = GameObject::Create("WorldMap");
    world->transform().SetLocalScale(engine::Vector3(kWorld, 1.0f, kWorld));
    minimap->WorldMap = world;
    // The map must stay the frame's first child, because the red-zone image is later put at
    // sibling index 1 to lie above the map and beneath the rings.
    Image* map = Box(frame->gameObject(), "Map", Vector2(0.5f, 0.5f), Vector2::zero,
                     Vector2(kWorld * kUnitsPerMetre, kWorld * kUnitsPerMetre), Color(0.16f, 0.33f, 0.52f, 1.0f));
    map->rectTransform().SetPivot(Vector2(0.5f, 0.5f));
    minimap->Map = &map->rectTransform();
    // The diameter in map units: an island radius of 40 m would give 2 * 40 * 2.5 = 200 of the
    // map's 300 units.
    const float island = 2.0f * CurrentTuning().Island.Radius * kUnitsPerMetre;
    // This must stay the map's first child: the large map reads child 0 to size its own island, so
    // 200 units here become 200 * 900 / 300 = 600 there.
    Image* land = Box(map->gameObject(), "Island", Vector2(0.5f, 0.5f), Vector2::zero, Vector2(island, island),
                      Color(0.36f, 0.55f, 0.30f, 1.0f));
    land->rectTransform().SetPivot(Vector2(0.5f, 0.5f));
    land->SetSprite(DiscSprite(128));

    auto ring = [&](const std::string& name, Color color) {
        // The rectangle has no size of its own; it gives the line a centre, and the line's points
        // make the ring.
        RectTransform* r = AnchoredRect(frame->gameObject(), name, Vector2(0.5f, 0.5f), Vector2::zero, Vector2::zero);
        r->SetPivot(Vector2(0.5f, 0.5f));
        // The minimap lays its rings at twice the zone's radius on the map: drawn at half scale
        // they sit on the zone.
        r->SetLocalScale(engine::Vector3(0.5f, 0.5f, 1.0f));
        auto* line = r->gameObject().AddComponent<engine::ui::VectorLine>();
        line->SetColor(color);
        // The half scale shrinks the line as well, so a width of 6 is drawn 3 units wide.
        line->SetLineWidth(6.0f);
        return line;
    };
    minimap->RedZoneOutLine = ring("RedZoneOutLine", Color(0.95f, 0.15f, 0.15f, 1.0f));
    // Made after the red ring, so the white one stays visible where the two cross.
    minimap->WhiteZoneLine = ring("WhiteZoneLine", Color::white);
    // The search takes in inactive objects, but the zone must have been created before the HUD.
    // The large map later copies these circles from the minimap, so without a zone here it has
    // none either.
    if (MovingBattleArea* zone = engine::FindObjectOfType<MovingBattleArea>(true)) {
        minimap->circle = zone->RedCircle;
        minimap->whiteCircle = zone->WhiteCircle;
    }

    // The marks for flying loot are made ahead and start hidden, so showing one needs no new
    // object.
    for (int i = 0; i < 8; ++i) {
        Image* icon = Box(frame->gameObject(), "FlyLoot" + std::to_string(i), Vector2(0.5f, 0.5f), Vector2::zero,
                          Vector2(14.0f, 14.0f), Color(0.3f, 0.7f, 1.0f, 1.0f));
        icon->rectTransform().SetPivot(Vector2(0.5f, 0.5f));
        icon->gameObject().SetActive(false);
        minimap->flyLoots.emplace_back(&icon->rectTransform());
    }
    // The arrows turn about the map's centre and point up when unturned.
    auto arrow = [&](const std::string& name, Color color) {
        RectTransform* pivot =
            AnchoredRect(frame->gameObject(), name, Vector2(0.5f, 0.5f), Vector2::zero, Vector2(8.0f, 8.0f));
        pivot->SetPivot(Vector2(0.5f, 0.5f));
        // The tip is centred 40 units above the pivot and is 30 long, so it covers 25 to 55 units
        // from the middle. Turning the pivot swings it round the centre.
        Image* tip =
            Box(pivot->gameObject(), "Tip", Vector2(0.5f, 0.5f), Vector2(0.0f, 40.0f), Vector2(10.0f, 30.0f), color);
        tip->rectTransform().SetPivot(Vector2(0.5f, 0.5f));
        pivot->gameObject().SetActive(false);
        return pivot;
    };
    minimap->CenterPivot = arrow("CenterPivot", Color::white);
    minimap->LootPivot = arrow("LootPivot", Color(0.3f, 0.7f, 1.0f, 1.0f));
    // The player's mark is not handed to the minimap, so it stays in the middle of the frame.
    // Coming last here, it is drawn over the map, rings, loot marks and arrows.
    Image* player = Box(frame->gameObject(), "Player", Vector2(0.5f, 0.5f), Vector2::zero, Vector2(12.0f, 12.0f),
                        Color(1.0f, 0.85f, 0.2f, 1.0f));
    player->rectTransform().SetPivot(Vector2(0.5f, 0.5f));
}

// The two emote buttons, each in its badge's colour, on the right between the kill feed and the
// aim stick. Their canvas lies over the sticks' so a press on them is not taken for an aim.
void BuildEmoteButtons(MatchScene& scene) {
    GameObject* canvasObject = GameObject::Create("EmoteButtons");
    if (scene.Canvas) canvasObject->transform().SetParent(&scene.Canvas->transform(), false);
    // Order 1 puts the buttons above the HUD at -1 and level with the minimap's press area. The
    // vehicle indicators at 2 and the large map at 3 lie over them.
    ScreenCanvas(*canvasObject, 1);

    struct Emote {
        // Serves as object name, label and the argument of ShowEmotion, so rewording the label
        // also changes which emotion is asked for.
        const char* name;
        Color colour;
        float x;
    };
    static const std::shared_ptr<engine::Sprite> disc = DiscSprite(128);
    const engine::Ref<InputController> input(scene.Input);
    // The centres lie 130 units apart and the discs are 110 wide, which leaves a gap of 20 between
    // the buttons.
    for (const Emote& e : {Emote{"Peace", Color(0.3f, 0.9f, 0.4f, 1.0f), -160.0f},
                           Emote{"HaHa", Color(1.0f, 0.85f, 0.2f, 1.0f), -30.0f}}) {
        Image* face = Box(*canvasObject, std::string("Emote") + e.name, Vector2(1.0f, 0.5f), Vector2(e.x, 40.0f),
                          Vector2(110.0f, 110.0f), e.colour);
        face->SetSprite(disc);
        // Box turned this off, and without it the button would get no press. The label stays off,
        // so a press on the word reaches the disc.
        face->SetRaycastTarget(true);
        Text* label = Label(face->gameObject(), "Label", Vector2(0.5f, 0.5f), Vector2::zero, Vector2(110.0f, 110.0f),
                            26, engine::ui::TextAnchor::MiddleCenter);
        label->rectTransform().SetPivot(Vector2(0.5f, 0.5f));
        label->SetText(e.name);
        label->SetColor(Color(0.1f, 0.1f, 0.1f, 1.0f));
        // The listener outlives the loop, so it keeps a copy of the name and not a reference to
        // `e`.
        const std::string name = e.name;
        // The controller is looked up at the press, not now: if it is gone by then, the press does
        // nothing.
        face->gameObject().AddComponent<engine::ui::Button>()->onClick.AddListener([input, name] {
            if (InputController* controller = input.Get()) controller->ShowEmotion(name);
        });
    }
    // Gone with the sticks when the match ends.
    if (scene.EndGame) scene.EndGame->ObjectsToDisable.emplace_back(canvasObject);
}

// The aim lines are drawn in the world, not on the HUD canvas, so their root has no canvas above
// it and their width is in metres.
void BuildAimLines() {
    GameObject* root = GameObject::Create("FirePathVisualize");
    auto* aim = root->AddComponent<FirePathVisualize>();
    auto line = [&](const std::string& name, Color color) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(&root->transform(), false);
        auto* renderer = go->AddComponent<engine::LineRenderer>();
        // Without points nothing is drawn, so the lines stay unseen until the aim component gives
        // them a path.
        renderer->SetPositionCount(0);
        renderer->startColor = color;
        // The same colour at alpha 0.2 makes the line fade from 0.8 at its start towards its far
        // end.
        renderer->endColor = Color(color.r, color.g, color.b, 0.2f);
        renderer->startWidth = renderer->endWidth = 0.08f;
        return renderer;
    };
    aim->LineCharacter = line("LineCharacter", Color(1.0f, 1.0f, 1.0f, 0.8f));
    aim->LineVehicle = line("LineVehicle", Color(0.4f, 0.8f, 1.0f, 0.8f));
}

}  // namespace

// A pixel is white if its centre lies within half the size of the middle. At size 128 the corner
// pixel is 63.5 off both ways, and 8064.5 is more than 64 squared = 4096, so it is clear. The edge
// is not smoothed, hence larger sizes for larger pictures. Each call makes a new texture; callers
// that draw many discs keep the sprite in a static.
std::shared_ptr<engine::Sprite> DiscSprite(int size) {
    auto texture = std::make_shared<engine::Texture2D>(size, size);
    const float r = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - r, dy = static_cast<float>(y) + 0.5f - r;
            texture->SetPixel(x, y, dx * dx + dy * dy <= r * r ? Color::white : Color::clear);
        }
    texture->Apply();
    return engine::Sprite::Create(texture, engine::Rect(0.0f, 0.0f, static_cast<float>(size), static_cast<float>(size)),
                                  Vector2(0.5f, 0.5f));
}

// Needs scene.Hub set, with its UnitsController in place for the minimap, and the moving zone
// already in the scene. The controller's fields are filled here directly, so a widget added to
// UIController has to be made and assigned here too.
void BuildHud(MatchScene& scene) {
    GameControllers& hub = *scene.Hub;
    GameObject* canvasObject = GameObject::Create("Hud");
    // Under the scene's canvas, drawn beneath the sticks, panels and end screens.
    if (scene.Canvas) canvasObject->transform().SetParent(&scene.Canvas->transform(), false);
    ScreenCanvas(*canvasObject, -1);

    GameObject* hudObject = GameObject::Create("UIController");
    hudObject->transform().SetParent(&canvasObject->transform(), false);
    auto* hud = hudObject->AddComponent<UIController>();
    hud->SetMainCanvas(canvasObject);
    // Filed with the hub so that other code can reach the HUD through it.
    hub.UIController = hud;

    hud->HealthBar = Bar(*canvasObject, "HealthBar", Vector2(20.0f, -20.0f), Color(0.85f, 0.2f, 0.2f, 1.0f));
    // The bars start 38 units apart and their backs are 32 high, which leaves 6 between them. The
    // minimap's offset of -100 counts on both, so moving or adding a bar means moving the map.
    hud->ArmorBar = Bar(*canvasObject, "ArmorBar", Vector2(20.0f, -58.0f), Color(0.25f, 0.55f, 0.95f, 1.0f));

    Image* weapon = Box(*canvasObject, "ActiveModule", Vector2(1.0f, 0.0f), Vector2(-200.0f, 40.0f),
                        Vector2(64.0f, 64.0f), Color::white);
    hud->ActiveModule = weapon;
    weapon->SetSprite(DiscSprite(64));
    weapon->SetColor(Color(0.85f, 0.8f, 0.7f, 1.0f));
    const std::vector<WeaponTuning>& weapons = CurrentTuning().Weapons;
    // One index picks both the weapon's colour and its settings, so the order of the tuning list
    // matters. The module type stored beside the icon tells which weapon it belongs to.
    for (std::size_t i = 0; i < weapons.size(); ++i)
        hud->ActiveModuleIcons.push_back(UIController::ActiveModuleIcon{
            WeaponIcon(WeaponColour(i), weapons[i].Config->Range), weapons[i].Config->ModuleType});
    hud->AmmoCount = Label(*canvasObject, "AmmoCount", Vector2(1.0f, 0.0f), Vector2(-40.0f, 40.0f),
                           Vector2(140.0f, 64.0f), 40, engine::ui::TextAnchor::MiddleLeft);
    // The two counts sit 70 units either side of the middle and are 120 wide, so 20 units stay
    // free between them. Their captions repeat the same offsets and must move with them.
    hud->CountOfPlayers = Label(*canvasObject, "CountOfPlayers", Vector2(0.5f, 1.0f), Vector2(-70.0f, -20.0f),
                                Vector2(120.0f, 50.0f), 36, engine::ui::TextAnchor::MiddleCenter);
    hud->CountOfDestroyedEnemies =
        Label(*canvasObject, "CountOfDestroyedEnemies", Vector2(0.5f, 1.0f), Vector2(70.0f, -20.0f),
              Vector2(120.0f, 50.0f), 36, engine::ui::TextAnchor::MiddleCenter);
    // Kills start from a known count, so the zero is written here; the number of players is left
    // for the controller to fill.
    hud->CountOfDestroyedEnemies->SetText("0");
    hud->CountOfDestroyedEnemies->SetColor(Color(1.0f, 0.45f, 0.35f, 1.0f));
    // What the two counts are, under them.
    for (const auto& [name, x, caption] : {std::tuple{"CountOfPlayersCaption", -70.0f, "ALIVE"},
                                           std::tuple{"CountOfDestroyedEnemiesCaption", 70.0f, "KILLS"}}) {
        Text* label = Label(*canvasObject, name, Vector2(0.5f, 1.0f), Vector2(x, -68.0f), Vector2(120.0f, 26.0f), 20,
                            engine::ui::TextAnchor::MiddleCenter);
        label->SetText(caption);
        label->SetColor(Color(0.85f, 0.85f, 0.9f, 0.9f));
    }
    // Placed on the controller's object, which stays active while the icon and the rounds are
    // switched off.
    auto* readout = hudObject->AddComponent<WeaponReadout>();
    readout->Shown = {&weapon->gameObject(), &hud->AmmoCount->gameObject()};

    RectTransform* bannerRect = AnchoredRect(*canvasObject, "PopupHowMuchLeft", Vector2(0.5f, 0.5f),
                                             Vector2(0.0f, 200.0f), Vector2(600.0f, 100.0f));
    bannerRect->SetPivot(Vector2(0.5f, 0.5f));
    auto* banner = bannerRect->gameObject().AddComponent<PopupHowMuchLeft>();
    banner->Curve = PopCurve();
    banner->Text = Label(bannerRect->gameObject(), "Text", Vector2(0.5f, 0.5f), Vector2::zero, Vector2(600.0f, 100.0f),
                         72, engine::ui::TextAnchor::MiddleCenter);
    banner->Text->rectTransform().SetPivot(Vector2(0.5f, 0.5f));
    // Switched off after its curve and text are set, so whoever shows the banner finds it ready.
    bannerRect->gameObject().SetActive(false);
    hud->PopupHowMuchLeft = banner;

    // A small square beside the kill count, in the same red, so that its pop draws the eye to the
    // number that changed.
    Image* killMark = Box(*canvasObject, "PopupKill", Vector2(0.5f, 1.0f), Vector2(150.0f, -45.0f),
                          Vector2(40.0f, 40.0f), Color(1.0f, 0.45f, 0.35f, 1.0f));
    killMark->rectTransform().SetPivot(Vector2(0.5f, 0.5f));
    auto* killPopup = killMark->gameObject().AddComponent<PopupKill>();
    killPopup->Curve = PopCurve();
    killMark->gameObject().SetActive(false);
    hud->PopupKill = killPopup;

    BuildKillFeed(*canvasObject, *hud);
    BuildMiniMap(*canvasObject, hub);
    // Comes after BuildMiniMap: it searches for the minimap, and without one it would leave out
    // the red zone, the zone warning and the large map.
    BuildMapAndPointers(scene, *canvasObject);
    BuildEmoteButtons(scene);
    BuildAimLines();
}

// Dresses an empty root as a damage number. The root keeps the behaviour and the lifetime, while a
// child carries the canvas, so turning to the camera leaves the root's own rotation alone.
void BuildDamageText(GameObject& root) {
    root.SetName("DamageText");
    root.AddComponent<DamageTextBehaviour>();
    // The number has faded by then.
    root.AddComponent<DestroyAfterTime>()->deathTime = 1.0f;
    GameObject* face = GameObject::Create("Face");
    face->transform().SetParent(&root.transform(), false);
    face->transform().SetLocalPosition(engine::Vector3(0.0f, 2.0f, 0.0f));
    face->AddComponent<FaceMainCamera>();
    // Small (30 to 40 canvas units are 0.7 to 1 m, under a unit's height) and 1.7 m up the
    // screen, above the name over the unit, so that a number never hides the unit it hit.
    face->transform().SetLocalScale(engine::Vector3::one * 0.024f);
    auto* canvas = face->AddComponent<engine::ui::Canvas>();
    canvas->SetRenderMode(engine::ui::RenderMode::WorldSpace);
    engine::ui::RequireRectTransform(*face).SetSizeDelta(Vector2(160.0f, 60.0f));
    // The offset is along the canvas's own up, which is the screen's up once the face is turned:
    // 70 * 0.024 = 1.68 m. The same distance as world height would shrink to almost nothing seen
    // from above.
    const Vector2 up(0.0f, 70.0f);
    // Starts at alpha 0, so the number stands alone until something raises it.
    Image* backdrop = Box(*face, "Backdrop", Vector2(0.5f, 0.5f), up, Vector2(110.0f, 46.0f), Color(1, 1, 1, 0));
    backdrop->rectTransform().SetPivot(Vector2(0.5f, 0.5f));
    Text* number = Label(*face, "Number", Vector2(0.5f, 0.5f), up, Vector2(160.0f, 60.0f), 30,
                         engine::ui::TextAnchor::MiddleCenter);
    number->rectTransform().SetPivot(Vector2(0.5f, 0.5f));
    // A number wider than its 160 units runs on past the rectangle instead of wrapping onto a
    // second line.
    number->SetHorizontalOverflow(engine::ui::HorizontalWrapMode::Overflow);
    // A dark edge, fading with the number, keeps a white number readable over pale ground.
    auto* edge = number->gameObject().AddComponent<engine::ui::Outline>();
    edge->SetEffectColor(Color(0.0f, 0.0f, 0.0f, 0.85f));
    edge->SetEffectDistance(Vector2(2.5f, -2.5f));
}

// `height` is in the loot's own space, so a scaled loot moves and resizes its mark. The disc
// sprite is shared by the marks, and `colour` tints the image, not the sprite.
void AddLootMark(LootBase& loot, const std::string& letter, Color colour, float height) {
    static const std::shared_ptr<engine::Sprite> disc = DiscSprite(64);
    GameObject* face = GameObject::Create("LootMark");
    face->transform().SetParent(&loot.transform(), false);
    face->transform().SetLocalPosition(engine::Vector3(0.0f, height, 0.0f));
    face->AddComponent<FaceMainCamera>()->Loot = &loot;
    // A hundredth of a metre to the unit: the disc of 80 units is 0.8 m across under an unscaled
    // loot.
    face->transform().SetLocalScale(engine::Vector3::one * 0.01f);
    face->AddComponent<engine::ui::Canvas>()->SetRenderMode(engine::ui::RenderMode::WorldSpace);
    engine::ui::RequireRectTransform(*face).SetSizeDelta(Vector2(90.0f, 90.0f));
    Image* back = Box(*face, "Disc", Vector2(0.5f, 0.5f), Vector2::zero, Vector2(80.0f, 80.0f), colour);
    back->rectTransform().SetPivot(Vector2(0.5f, 0.5f));
    back->SetSprite(disc);
    // Made after the disc so that the letter is drawn on top of it.
    Text* mark = Label(*face, "Letter", Vector2(0.5f, 0.5f), Vector2::zero, Vector2(90.0f, 90.0f), 54,
                       engine::ui::TextAnchor::MiddleCenter);
    mark->rectTransform().SetPivot(Vector2(0.5f, 0.5f));
    mark->SetText(letter);
    mark->SetColor(Color(0.08f, 0.08f, 0.1f, 1.0f));
}

// `body` carries the label and so moves it, while `unit` receives the text and drives it; the two
// are passed separately. No text is set here, so the label stays blank until the unit writes its
// name.
void AddNameLabel(GameObject& body, UnitBase& unit) {
    GameObject* face = GameObject::Create("NickName");
    face->transform().SetParent(&body.transform(), false);
    face->transform().SetLocalPosition(engine::Vector3(0.0f, 2.4f, 0.0f));
    face->AddComponent<FaceMainCamera>();
    // A canvas unit a centimetre; the name sits 0.75 m up the screen from the unit's centre, clear
    // of the unit and of the emote badge over it, whichever way the camera looks down.
    face->transform().SetLocalScale(engine::Vector3::one * 0.01f);
    face->AddComponent<engine::ui::Canvas>()->SetRenderMode(engine::ui::RenderMode::WorldSpace);
    engine::ui::RequireRectTransform(*face).SetSizeDelta(Vector2(400.0f, 200.0f));
    // Centred 75 units up and 40 high, the name reaches 95, just inside the canvas, whose upper
    // half is 100 units. A larger offset needs a taller canvas.
    Text* name = Label(*face, "Name", Vector2(0.5f, 0.5f), Vector2(0.0f, 75.0f), Vector2(400.0f, 40.0f), 26,
                       engine::ui::TextAnchor::MiddleCenter);
    name->rectTransform().SetPivot(Vector2(0.5f, 0.5f));
    // Long names run past the 400 units on one line instead of wrapping down towards the unit.
    name->SetHorizontalOverflow(engine::ui::HorizontalWrapMode::Overflow);
    unit.NickNameText = name;
}

}  // namespace content
