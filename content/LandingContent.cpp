#include "content/LandingContent.h"

#include <string>

#include "content/HudContent.h"
#include "content/MatchAudio.h"
#include "content/MatchContent.h"
#include "content/Scenes.h"
#include "content/WidgetRects.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "match/CharacterFallAnimation.h"
#include "match/GameSessionManager.h"
#include "match/MapPlaceSelection.h"
#include "match/Marker.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using engine::ui::Image;
using engine::ui::RectTransform;

// The map is laid out 700 units square, the span the marker's random first placement covers,
// and drawn at this scale where the minimap stands, over it (under the bars, above the move
// stick, left of the count-down's texts even on a 4:3 screen).
constexpr float kMapSize = 700.0f;
constexpr float kMapScale = 0.75f;
const Vector2 kMapAt(20.0f, -100.0f);
constexpr float kMarkerSize = 44.0f;

// A press on the map places the start canvas's marker where it was pressed (the press's own
// position, so a touch places it as well as the mouse).
class PlaceMarkerOnPress : public engine::Component, public engine::ui::IPointerDownHandler {
public:
    engine::Ref<MainMenu::Marker> Marker;
    void OnPointerDown(engine::ui::PointerEventData& data) override {
        if (MainMenu::Marker* marker = Marker.Get()) marker->PlaceMarkerAt(data.position);
    }
};

GameObject* MakeChild(GameObject& parent, const std::string& name) {
    GameObject* child = GameObject::Create(name);
    child->transform().SetParent(&parent.transform(), false);
    return child;
}

Image* Picture(GameObject& parent, const std::string& name, Vector2 size, Color colour) {
    RectTransform* rect = AnchoredRect(parent, name, Vector2(0.5f, 0.5f), Vector2::zero, size);
    auto* image = rect->gameObject().AddComponent<Image>();
    image->SetColor(colour);
    image->SetRaycastTarget(false);
    return image;
}

// The fall under the main camera, from 10 m before the lens out past its right edge, started
// with the match; the parachute it opens comes down at the world landing marker.
void BuildFall(GameSessionManager& session) {
    engine::Camera* cam = engine::FindObjectOfType<engine::Camera>(true);
    if (!cam) return;
    GameObject* fallObject = MakeChild(cam->gameObject(), "CharacterFall");
    auto* fall = fallObject->AddComponent<CharacterFallAnimation>();
    for (Vector3 local : {Vector3(0.0f, 0.0f, 10.0f), Vector3(4.0f, -1.0f, 10.0f), Vector3(300.0f, -2.0f, 10.0f)}) {
        GameObject* knot = MakeChild(cam->gameObject(), "FallKnot");
        knot->transform().SetLocalPosition(local);
        fall->CurvePoints.emplace_back(knot);
    }
    GameObject* body = MakeChild(*fallObject, "FallingCharacter");
    body->transform().SetLocalScale(Vector3::one * 0.01f);
    body->AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Cylinder, Color(0.2f, 0.5f, 0.9f, 1.0f));
    body->AddComponent<Invisble>();
    body->AddComponent<engine::Animator>(engine::AnimatorController::Load(FallAnimatorPath));
    fall->ParachuteCharacter = engine::Resources::LoadTemplate(ParachutePath);
    session.AfterGameStartedEvent.AddListener(*fall, [fall] { fall->StartAnimation(); });
}

// The island's map on the count-down panel's canvas, at its top left: the island's square (the disc
// touches its edges, so the random first placement mostly falls on land) with the sea at its
// corners, and the marker. A press moves the marker and the world landing marker; the marker's
// point, snapped to the island (a corner to the nearest shore), is where the player lands.
bool BuildMap(MatchScene& scene, GameObject& worldMarker) {
    engine::Component* panel = scene.Session->BattlePrepareMenu.component();
    engine::ui::Canvas* canvas = panel ? panel->gameObject().GetComponentInParent<engine::ui::Canvas>(true) : nullptr;
    if (!canvas) return false;
    const float side = 2.0f * CurrentTuning().Island.Radius;
    // The world the map depicts, flat on the ground at the island's centre.
    GameObject* world = GameObject::Create("LandingWorldMap");
    world->transform().SetLocalScale(Vector3(side, 1.0f, side));
    // The same square as the selection reads a plane: lying flat, its height along the world's z.
    GameObject* plane = GameObject::Create("MapPlane");
    plane->transform().SetRotation(engine::Quaternion::Euler(90.0f, 0.0f, 0.0f));
    plane->transform().SetLocalScale(Vector3(side, side, 1.0f));

    RectTransform* mapRect =
        AnchoredRect(canvas->gameObject(), "LandingMap", Vector2(0.0f, 1.0f), kMapAt, Vector2(kMapSize, kMapSize));
    mapRect->SetLocalScale(Vector3(kMapScale, kMapScale, 1.0f));
    GameObject& map = mapRect->gameObject();
    auto* sea = map.AddComponent<Image>();
    sea->SetColor(Color(0.16f, 0.33f, 0.52f, 0.92f));
    Picture(map, "Island", Vector2(kMapSize, kMapSize), Color(0.36f, 0.55f, 0.30f, 1.0f))->SetSprite(DiscSprite(256));

    RectTransform* markerRect =
        AnchoredRect(map, "Marker", Vector2(0.5f, 0.5f), Vector2::zero, Vector2(kMarkerSize, kMarkerSize));
    Picture(markerRect->gameObject(), "Pulse", Vector2(kMarkerSize, kMarkerSize), Color(1.0f, 0.85f, 0.2f, 1.0f))
        ->SetSprite(DiscSprite(64));
    Picture(markerRect->gameObject(), "Pin", Vector2(12.0f, 12.0f), Color(0.1f, 0.1f, 0.1f, 1.0f))
        ->SetSprite(DiscSprite(32));

    // The selection first (it puts the world marker at the depicted point), then the marker
    // (it moves the world marker on to the point snapped to the island).
    auto* selection = map.AddComponent<MapPlaceSelection>();
    selection->marker = markerRect;
    selection->MarkerRectTransform = markerRect;
    selection->MapPlane = plane;
    selection->TestCube = &worldMarker;
    auto* marker = markerRect->gameObject().AddComponent<MainMenu::Marker>();
    marker->canvas = canvas;
    marker->Map = mapRect;
    marker->WorldMap = world;
    marker->seconds = 0.4f;
    // Each placement pops the marker up past its size and lets it settle.
    marker->MarkerCurve = engine::AnimationCurve({{0.0f, 0.0f}, {0.6f, 1.35f}, {1.0f, 1.0f}});
    marker->sound = CurrentMatchAudio().ZoneTick;
    const engine::Ref<GameObject> landing(&worldMarker);
    marker->OnMapPointSet.Subscribe(worldMarker, [landing](Vector3 point) {
        if (GameObject* cube = landing.Get()) cube->transform().SetPosition(point);
    });
    map.AddComponent<PlaceMarkerOnPress>()->Marker = marker;

    // The choice ends with the count-down, as the panel does.
    const engine::Ref<GameObject> shown(&map);
    scene.Session->BeforeGameStartedEvent.AddListener(map, [shown] {
        if (GameObject* m = shown.Get()) m->SetActive(false);
    });
    return true;
}

}  // namespace

void BuildLanding(MatchScene& scene) {
    if (!CurrentTuning().PlayerLands) return;
    // The world landing marker: the island's centre until the marker's first placement.
    GameObject* cube = GameObject::Create("TestCube");
    BuildFall(*scene.Session);
    // Without the count-down panel there is no map: the player lands at the centre.
    if (!BuildMap(scene, *cube)) GameObject::Create("MapPlaceSelection")->AddComponent<MapPlaceSelection>()->TestCube = cube;
}

}  // namespace content
