#include "content/HudPointers.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/GroundRing.h"
#include "content/HudContent.h"
#include "content/MatchContent.h"
#include "content/Scenes.h"
#include "content/WidgetRects.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VectorLine.h"
#include "match/MovingBattleArea.h"
#include "ui/hud/MiniMap.h"
#include "ui/hud/Pointers.h"
#include "ui/hud/SmallFades.h"
#include "units/kinds/FlyingUnit.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"
#include "foundation/GameControllers.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::ui::Image;
using engine::ui::RectTransform;

// The red-zone image's size over the ring's diameter, as the minimap and the large map size it.
constexpr float kRedZoneSize = 36.79f;

Image* Picture(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 at, Vector2 size, Color colour) {
    RectTransform* rect = AnchoredRect(parent, name, anchor, at, size);
    rect->SetPivot(Vector2(0.5f, 0.5f));
    auto* image = rect->gameObject().AddComponent<Image>();
    image->SetColor(colour);
    image->SetRaycastTarget(false);
    return image;
}

// Red outside a clear disc whose diameter is the image's size over kRedZoneSize: laid under a
// zone ring it tints everything beyond the ring.
std::shared_ptr<engine::Sprite> RedZoneSprite() {
    constexpr int size = 1024;
    auto texture = std::make_shared<engine::Texture2D>(size, size);
    const float c = size * 0.5f, hole = size * 0.5f / kRedZoneSize;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - c, dy = static_cast<float>(y) + 0.5f - c;
            texture->SetPixel(x, y, dx * dx + dy * dy <= hole * hole ? Color::clear : Color::white);
        }
    texture->Apply();
    return engine::Sprite::Create(texture, engine::Rect(0.0f, 0.0f, size, size), Vector2(0.5f, 0.5f));
}

const std::shared_ptr<engine::Sprite>& RedZone() {
    static const std::shared_ptr<engine::Sprite> sprite = RedZoneSprite();
    return sprite;
}

engine::ui::VectorLine* Ring(GameObject& parent, const std::string& name, Color colour, float scale) {
    RectTransform* r = AnchoredRect(parent, name, Vector2(0.5f, 0.5f), Vector2::zero, Vector2::zero);
    r->SetPivot(Vector2(0.5f, 0.5f));
    r->SetLocalScale(engine::Vector3(scale, scale, 1.0f));
    auto* line = r->gameObject().AddComponent<engine::ui::VectorLine>();
    line->SetColor(colour);
    line->SetLineWidth(6.0f / scale);
    return line;
}

// A press shows or hides a panel: the minimap's press opens the large map, a press anywhere on
// the open map closes it.
class TogglePanelOnPress : public engine::Component, public engine::ui::IPointerClickHandler {
public:
    engine::Ref<GameObject> Panel;
    void OnPointerClick(engine::ui::PointerEventData&) override {
        GameObject* panel = Panel.Get();
        if (!panel) return;
        // A panel that slides in slides away before it hides.
        if (auto* slide = panel->GetComponent<FadeChangePositionUI>(); slide && panel->activeSelf())
            slide->OnDisableNew();
        else
            panel->SetActive(!panel->activeSelf());
    }
};

// The zone warning pulses on the minimap while the player stands outside the current red circle,
// where the zone hurts.
class ZoneWarningSwitch : public engine::Component {
public:
    engine::Ref<GameObject> Warning;

protected:
    void Update() override {
        GameObject* warning = Warning.Get();
        if (!warning) return;
        bool outside = false;
        const MovingBattleArea* zone = MovingBattleArea::Instance();
        const GameControllers* hub = GameControllers::Instance();
        const UnitsController* units = hub ? hub->UnitsController.Get() : nullptr;
        const UnitBase* player = units ? units->ActiveUnit() : nullptr;
        if (const Circle* circle = zone ? zone->RedCircle.Get() : nullptr; circle && player) {
            const Circle& red = *circle;
            engine::Vector3 d = player->transform().position() - red.transform().position();
            d.y = 0.0f;
            outside = d.magnitude() > red.Radius;
        }
        if (warning->activeSelf() != outside) warning->SetActive(outside);
    }
};

// Shows its target only while the player has a unit in the match: before the landing the
// start panel lies where the minimap is.
class ShowWhilePlaying : public engine::Component {
public:
    engine::Ref<GameObject> Target;

protected:
    void Update() override {
        GameObject* target = Target.Get();
        if (!target) return;
        const GameControllers* hub = GameControllers::Instance();
        const UnitsController* units = hub ? hub->UnitsController.Get() : nullptr;
        const bool playing = units && units->ActiveUnit();
        if (target->activeSelf() != playing) target->SetActive(playing);
    }
};

// Starts the one-second dial of an indicator each time the indicator comes up (the dial hides
// itself when it has run).
class EnableClockOnShow : public engine::Component {
public:
    engine::Ref<GameObject> Clock;

protected:
    void OnEnable() override { _pending = true; }
    void Update() override {
        if (!_pending) return;
        _pending = false;
        if (GameObject* clock = Clock.Get()) clock->SetActive(true);
    }

private:
    bool _pending = false;
};

// An edge indicator: the placer on a rectangle anchored at the canvas's bottom-left, its badge
// (what a press hits) and the vehicle's icon in the badge, with the dial round it.
UnitIndicatorPlacer* MakeIndicator(GameObject& canvasObject) {
    RectTransform* root =
        AnchoredRect(canvasObject, "VehicleIndicator", Vector2::zero, Vector2::zero, Vector2(90.0f, 90.0f));
    root->SetPivot(Vector2(0.5f, 0.5f));
    auto* placer = root->gameObject().AddComponent<UnitIndicatorPlacer>();
    placer->canvas = canvasObject.GetComponent<engine::ui::Canvas>();
    placer->cam = engine::Camera::main();
    root->gameObject().AddComponent<CheckVisibility>();
    static const std::shared_ptr<engine::Sprite> disc = DiscSprite(128);
    Image* badge = Picture(root->gameObject(), "Indicator", Vector2(0.5f, 0.5f), Vector2::zero, Vector2(90.0f, 90.0f),
                           Color(0.05f, 0.1f, 0.2f, 0.85f));
    badge->SetSprite(disc);
    badge->SetRaycastTarget(true);
    Image* icon = Picture(badge->gameObject(), "Icon", Vector2(0.5f, 0.5f), Vector2::zero, Vector2(54.0f, 54.0f),
                          Color(0.3f, 0.7f, 1.0f, 1.0f));
    icon->SetSprite(disc);
    placer->flyUnit = placer->tankUnit = disc;
    Image* dial = Picture(badge->gameObject(), "Clock", Vector2(0.5f, 0.5f), Vector2::zero, Vector2(90.0f, 90.0f),
                          Color(0.4f, 1.0f, 0.4f, 0.9f));
    dial->SetSprite(RingSprite());
    dial->SetType(Image::Type::Filled);
    dial->SetFillMethod(Image::FillMethod::Radial360);
    dial->gameObject().AddComponent<UnitClock>()->greenMask = dial;
    badge->gameObject().AddComponent<EnableClockOnShow>()->Clock = &dial->gameObject();
    return placer;
}

// Gives each flying vehicle of the match an edge indicator, reusing one whose vehicle is gone.
class VehicleIndicators : public engine::Component {
protected:
    void Update() override {
        if (++_frame % 15 != 0) return;
        std::vector<UnitIndicatorPlacer*> placers = gameObject().GetComponentsInChildren<UnitIndicatorPlacer>(true);
        for (FlyingUnit* vehicle : engine::FindObjectsOfType<FlyingUnit>()) {
            GameObject* body = &vehicle->gameObject();
            if (std::any_of(placers.begin(), placers.end(), [body](auto* p) { return p->unit() == body; })) continue;
            auto idle = std::find_if(placers.begin(), placers.end(), [](auto* p) { return p->IsEmpty(); });
            UnitIndicatorPlacer* placer = idle != placers.end() ? *idle : MakeIndicator(gameObject());
            if (!placer->cam) placer->cam = engine::Camera::main();
            placer->SetObject(ObjectType::FlyUnit, body);
            if (idle == placers.end()) placers.push_back(placer);
        }
    }

private:
    int _frame = 0;
};

void BuildMiniMapZone(GameObject& hudCanvas, MatchScene& scene) {
    auto* minimap = engine::FindObjectOfType<MiniMap>(true);
    if (!minimap) return;
    GameObject& frame = minimap->gameObject();
    // Beneath the rings, above the map.
    Image* red = Picture(frame, "RedZone", Vector2(0.5f, 0.5f), Vector2::zero, Vector2::zero,
                         Color(0.9f, 0.1f, 0.1f, 0.35f));
    red->SetSprite(RedZone());
    red->transform().SetSiblingIndex(1);
    minimap->redZone = &red->rectTransform();

    Image* warning = Picture(frame, "ZoneWarning", Vector2(0.5f, 0.5f), Vector2::zero, Vector2(100.0f, 100.0f),
                             Color(1.0f, 0.15f, 0.1f, 0.8f));
    warning->SetSprite(RingSprite());
    warning->gameObject().AddComponent<MovingAreaRedImageFlow>();
    warning->gameObject().SetActive(false);
    frame.AddComponent<ZoneWarningSwitch>()->Warning = &warning->gameObject();

    // The large map over the HUD and the sticks, opened by a press on the minimap. The press is
    // taken on a canvas of its own over the sticks' (the minimap lies in the move stick's half).
    GameObject* mapCanvas = GameObject::Create("ZoneMap");
    mapCanvas->transform().SetParent(&scene.Canvas->transform(), false);
    ScreenCanvas(*mapCanvas, 3);
    RectTransform* panelRect = AnchoredRect(*mapCanvas, "ZoneMapPanel", Vector2::zero, Vector2::zero, Vector2::zero);
    panelRect->SetAnchors(Vector2::zero, Vector2::one);
    GameObject& panel = panelRect->gameObject();
    auto* dim = panel.AddComponent<Image>();
    dim->SetColor(Color(0.0f, 0.0f, 0.0f, 0.6f));
    panel.AddComponent<TogglePanelOnPress>()->Panel = &panel;

    // The same world square as the minimap's, 900 units wide.
    const RectTransform* smallMap = minimap->Map.Get();
    const float mapSize = 900.0f;
    const float perMetre = smallMap ? mapSize / smallMap->sizeDelta().x : 1.0f;
    Image* sea = Picture(panel, "Map", Vector2(0.5f, 0.5f), Vector2::zero, Vector2(mapSize, mapSize),
                         Color(0.16f, 0.33f, 0.52f, 1.0f));
    GameObject& map = sea->gameObject();
    // Masked, so the red-zone image stays on the map.
    map.AddComponent<engine::ui::RectMask2D>();
    // The minimap's island disc, first on its map.
    const RectTransform* island = smallMap && smallMap->transform().childCount() > 0
                                      ? smallMap->transform().GetChild(0)->gameObject().GetComponent<RectTransform>()
                                      : nullptr;
    if (island) {
        const Vector2 size = island->sizeDelta() * perMetre;
        Picture(map, "Island", Vector2(0.5f, 0.5f), Vector2::zero, size, Color(0.36f, 0.55f, 0.30f, 1.0f))
            ->SetSprite(DiscSprite(256));
    }
    auto* large = panel.AddComponent<MovingAreaUI>();
    large->Map = &sea->rectTransform();
    large->WorldMap = minimap->WorldMap;
    large->circle = minimap->circle;
    large->whiteCircle = minimap->whiteCircle;
    Image* bigRed = Picture(map, "RedZone", Vector2(0.5f, 0.5f), Vector2::zero, Vector2::zero,
                            Color(0.9f, 0.1f, 0.1f, 0.35f));
    bigRed->SetSprite(RedZone());
    // The large map lays its rings and image at 1.5 times the zone's radius: drawn at 2/3 the
    // rings sit on the zone, and the image at 4/3 leaves its clear disc the ring's size.
    const float coef = large->CircleSizeCoef;
    bigRed->transform().SetLocalScale(engine::Vector3(2.0f / coef, 2.0f / coef, 1.0f));
    large->redZone = &bigRed->rectTransform();
    large->RedZoneOutLine = Ring(map, "RedZoneOutLine", Color(0.95f, 0.15f, 0.15f, 1.0f), 1.0f / coef);
    large->WhiteZoneLine = Ring(map, "WhiteZoneLine", Color::white, 1.0f / coef);
    // It slides up from below the screen as it opens, and the map's sea fades in the first time.
    auto* slide = panel.AddComponent<FadeChangePositionUI>();
    slide->StartPos = Vector2(0.0f, -1100.0f);
    slide->NewPos = Vector2::zero;
    slide->MoveToNewOnEnable = true;
    sea->SetColor(Color(0.16f, 0.33f, 0.52f, 0.0f));
    sea->gameObject().AddComponent<FadeImage>()->Fade = true;
    panel.SetActive(false);

    GameObject* pressCanvas = GameObject::Create("MiniMapPress");
    pressCanvas->transform().SetParent(&scene.Canvas->transform(), false);
    ScreenCanvas(*pressCanvas, 1);
    const RectTransform& frameRect = engine::ui::RequireRectTransform(frame);
    RectTransform* press = AnchoredRect(*pressCanvas, "OpenZoneMap", frameRect.anchorMin(), frameRect.anchoredPosition(),
                                        frameRect.sizeDelta());
    auto* pressArea = press->gameObject().AddComponent<Image>();
    pressArea->SetColor(Color(1.0f, 1.0f, 1.0f, 0.0f));
    press->gameObject().AddComponent<TogglePanelOnPress>()->Panel = &panel;
    press->gameObject().SetActive(false);
    pressCanvas->AddComponent<ShowWhilePlaying>()->Target = &press->gameObject();
    (void)hudCanvas;
}

// An arrow turning about the screen's middle (where the camera keeps the player), its tip
// `reach` units out; the pointer's component turns the pivot and shows the arrow.
GameObject& ArrowPivot(GameObject& canvas, const std::string& name, Color colour, float reach, GameObject*& arrow) {
    RectTransform* pivot = AnchoredRect(canvas, name, Vector2(0.5f, 0.5f), Vector2::zero, Vector2(10.0f, 10.0f));
    pivot->SetPivot(Vector2(0.5f, 0.5f));
    Image* tip = Picture(pivot->gameObject(), "Arrow", Vector2(0.5f, 0.5f), Vector2(0.0f, reach), Vector2(22.0f, 44.0f),
                         colour);
    Picture(tip->gameObject(), "Head", Vector2(0.5f, 1.0f), Vector2(0.0f, 4.0f), Vector2(36.0f, 12.0f), colour);
    tip->gameObject().SetActive(false);
    arrow = &tip->gameObject();
    return pivot->gameObject();
}

void BuildPointers(GameObject& hudCanvas) {
    GameObject* lootArrow = nullptr;
    GameObject& loot = ArrowPivot(hudCanvas, "ShowWhereLoot", Color(0.3f, 0.7f, 1.0f, 0.9f), 150.0f, lootArrow);
    loot.AddComponent<ShowWhereLoot>()->Arrow = lootArrow;
    GameObject* zoneArrow = nullptr;
    GameObject& zone = ArrowPivot(hudCanvas, "ShowWhereWhiteArea", Color(1.0f, 1.0f, 1.0f, 0.9f), 190.0f, zoneArrow);
    zone.AddComponent<ShowWhereWhiteArea>()->Arrow = zoneArrow;
}

// The vehicles' edge indicators, on a canvas over the sticks so that a press on one reaches it
// and moves the camera to its vehicle; one is made at the start, hidden until it has a vehicle.
void BuildVehicleIndicators(MatchScene& scene) {
    GameObject* canvasObject = GameObject::Create("UnitIndicators");
    canvasObject->transform().SetParent(&scene.Canvas->transform(), false);
    ScreenCanvas(*canvasObject, 2);
    MakeIndicator(*canvasObject);
    canvasObject->AddComponent<VehicleIndicators>();
}

}  // namespace

void BuildMapAndPointers(MatchScene& scene, GameObject& hudCanvas) {
    BuildMiniMapZone(hudCanvas, scene);
    BuildPointers(hudCanvas);
    BuildVehicleIndicators(scene);
}

}  // namespace content
