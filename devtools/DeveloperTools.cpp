/*
 * Draws the developer tools' window and builds the objects its tools need in the loaded scene.
 * InstallDeveloperTools puts a DeveloperTools component on a lasting object; enabling it
 * subscribes a callback to the render system's imGui step, and that callback draws the window
 * while _open is set. DrawWindow reads the table held by ToolKinds: a pressed button goes through
 * AddTool to that row's Add function, many of which use the builders in the unnamed namespace. The
 * same pass then lists the tool components found in the scenes with their own controls and
 * commands. Button and Header record where they were drawn, for ButtonBox to look up.
 */
#include "devtools/DeveloperTools.h"

#include <imgui.h>

#include <algorithm>

#include "devtools/DebugDrawing.h"
#include "devtools/authoring/DestructPreparation.h"
#include "devtools/authoring/LevelTools.h"
#include "devtools/ScreenCapture.h"
#include "devtools/TestProto.h"
#include "devtools/TestScripts.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VectorLine.h"
#include "match/MovingBattleArea.h"
#include "network/DebugRemotePosition.h"

// With no render system nothing is subscribed and _subscribed stays false, so a later enable can
// try again. The flag also stops a second subscription, which would draw the window twice and
// overwrite the id that OnDisable needs.
void DeveloperTools::OnEnable() {
    engine::RenderSystem* rendering = engine::RenderSystem::Current();
    if (!rendering || _subscribed) return;
    // The callback stays subscribed while the window is closed and tests _open on each call, so
    // opening and closing never touch the subscription. It holds `this`, which is why OnDisable
    // has to remove it.
    _gui = rendering->imGui.Subscribe(*this, [this] {
        if (_open) DrawWindow();
    });
    _subscribed = true;
}

// The flag is cleared even when the render system is already gone. Closing through SetOpen also
// turns the gizmos off, which would otherwise stay on with no window to close.
void DeveloperTools::OnDisable() {
    if (!_subscribed) return;
    if (engine::RenderSystem* rendering = engine::RenderSystem::Current()) rendering->imGui.Unsubscribe(_gui);
    _subscribed = false;
    SetOpen(false);
}

// The key, the window's close button and OnDisable all come through here, so _open and the gizmo
// switch change together. Without a render system only the flag changes.
void DeveloperTools::SetOpen(bool open) {
    _open = open;
    if (engine::RenderSystem* rendering = engine::RenderSystem::Current()) rendering->SetDrawGizmos(open);
}

void DeveloperTools::Update() {
    if (engine::Input::GetKeyDown(ToggleKey)) SetOpen(!_open);
}

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

GameObject* NewObject(const std::string& name, const Vector3& at = Vector3::zero) {
    GameObject* object = GameObject::Create(name);
    object->transform().SetPosition(at);
    return object;
}

// For tools that need nothing but their own object, which is placed at the world origin.
template <class T>
T* Plain(const std::string& name) {
    return NewObject(name)->AddComponent<T>();
}

// Position and scale are set after parenting and as local values, so `at` and `size` are measured
// in the parent's space and the mesh follows the parent.
GameObject* Mesh(GameObject& parent, const std::string& name, engine::PrimitiveShape shape, const Vector3& at,
                 const Vector3& size, const engine::Color& colour) {
    GameObject* object = GameObject::Create(name);
    object->transform().SetParent(&parent.transform(), false);
    object->transform().SetLocalPosition(at);
    object->transform().SetLocalScale(size);
    object->AddComponent<engine::MeshRenderer>(shape, colour);
    return object;
}

// The canvas the tools draw on in the loaded scene, over every other.
engine::ui::Canvas& ToolsCanvas() {
    // Looked up by name on each call instead of being kept in a static: the tools share one
    // canvas, and one that went away with its scene is simply made again. An object of that name
    // without a Canvas is passed over.
    if (GameObject* found = engine::FindGameObject("DeveloperToolsCanvas"))
        if (auto* canvas = found->GetComponent<engine::ui::Canvas>()) return *canvas;
    GameObject* object = GameObject::Create("DeveloperToolsCanvas");
    engine::ui::RectTransform& r = engine::ui::RequireRectTransform(*object);
    // Anchors at opposite corners with a zero size delta stretch the rectangle over its whole
    // parent.
    r.SetAnchors(Vector2::zero, Vector2::one);
    r.SetSizeDelta(Vector2::zero);
    auto* canvas = object->AddComponent<engine::ui::Canvas>();
    canvas->SetSortingOrder(100);
    auto* scaler = object->AddComponent<engine::ui::CanvasScaler>();
    scaler->SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    // Sizes below are in units of this layout: at 1920 x 1080 one unit is one pixel, at 3840 x
    // 2160 it is two.
    scaler->SetReferenceResolution(Vector2(1920.0f, 1080.0f));
    scaler->SetMatchWidthOrHeight(0.5f);
    return *canvas;
}

// The pivot is always the centre, so `at` runs from the anchor point to the middle of the
// rectangle, not to its edge.
engine::ui::RectTransform& CanvasRect(const std::string& name, Vector2 anchor, Vector2 at, Vector2 size) {
    GameObject* object = GameObject::Create(name);
    object->transform().SetParent(&ToolsCanvas().transform(), false);
    engine::ui::RectTransform& r = engine::ui::RequireRectTransform(*object);
    r.SetAnchors(anchor, anchor);
    r.SetPivot(Vector2(0.5f, 0.5f));
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(at);
    return r;
}

// The frame rate at the bottom right of the screen.
engine::Component* AddFrameRate() {
    // Anchored at the bottom right corner: the centre is 330 units in and half the width is 310,
    // which leaves 20 units to the right edge; 36 up less half of 52 leaves 10 below.
    engine::ui::RectTransform& r =
        CanvasRect("FPSDisplay", Vector2(1.0f, 0.0f), Vector2(-330.0f, 36.0f), Vector2(620.0f, 52.0f));
    auto* text = r.gameObject().AddComponent<engine::ui::Text>();
    text->SetFontSize(30);
    text->SetAlignment(engine::ui::TextAnchor::MiddleRight);
    text->SetColor(engine::Color(1.0f, 0.95f, 0.3f, 1.0f));
    // Keeps the text from catching pointer hits meant for the interface under it.
    text->SetRaycastTarget(false);
    return r.gameObject().AddComponent<FPSDisplay>();
}

// The zone's ring (or a ring of its own where there is no zone) mirrored in a square at the
// bottom left of the screen that stands for the zone's whole area.
engine::Component* AddTestCircles() {
    ::Circle* ring = engine::FindObjectOfType<::Circle>();
    MovingBattleArea* zone = engine::FindObjectOfType<MovingBattleArea>();
    GameObject* centre = NewObject("TestCirclesCentre", zone ? zone->transform().position() : Vector3::zero);
    // The width of world the square stands for: the zone's diameter, or 60 without a zone. The
    // same value gives canvasMult below, so scale and area agree. With 60, 400 / 60 is about 6.67
    // canvas units a world unit, and a ring of radius 8 is drawn with a radius of about 53.
    const float span = zone ? zone->OverallRadius * 2.0f : 60.0f;
    centre->transform().SetLocalScale(Vector3(span, 1.0f, span));
    if (!ring) {
        GameObject* object = NewObject("TestCirclesRing", Vector3(10.0f, 0.1f, 6.0f));
        // The ring lies in its object's x/y plane: turned onto the ground.
        object->transform().SetRotation(engine::Quaternion::Euler(90.0f, 0.0f, 0.0f));
        auto* line = object->AddComponent<engine::LineRenderer>();
        line->startColor = line->endColor = engine::Color(1.0f, 0.3f, 0.2f, 1.0f);
        ring = object->AddComponent<::Circle>();
        ring->Radius = 8.0f;
    }
    // A square of 400 centred at 240, 240 from the bottom left corner, so it covers 40 to 440 on
    // both axes.
    engine::ui::RectTransform& area = CanvasRect("TestCirclesArea", Vector2::zero, Vector2(240.0f, 240.0f),
                                                 Vector2(400.0f, 400.0f));
    area.gameObject().AddComponent<engine::ui::Image>()->SetColor(engine::Color(0.0f, 0.0f, 0.0f, 0.45f));
    // A sibling of the area with the same anchor, so copying the area's anchored position puts
    // both centres on one point.
    engine::ui::RectTransform& circle = CanvasRect("TestCirclesLine", Vector2::zero, area.anchoredPosition(), Vector2::zero);
    auto* line = circle.gameObject().AddComponent<engine::ui::VectorLine>();
    line->SetColor(engine::Color(1.0f, 0.3f, 0.2f, 1.0f));
    line->SetLineWidth(4.0f);
    auto* test = NewObject("TestCircles")->AddComponent<TestCircles>();
    test->WorldCircle = ring;
    test->CanvasCircle = line;
    test->WorldCenter = centre;
    test->CanvasCenter = &area;
    // Canvas units per world unit, so the drawn ring is the world ring's size on the map.
    test->canvasMult = 400.0f / span;
    return test;
}

engine::Component* AddModelViewer() {
    GameObject* object = NewObject("ModelViewer", Vector3(0.0f, 1.0f, 0.0f));
    Mesh(*object, "Model", engine::PrimitiveShape::Box, Vector3::zero, Vector3(1.5f, 1.5f, 1.5f),
         engine::Color(0.7f, 0.7f, 0.8f, 1.0f));
    return object->AddComponent<AddRotatationByMouse>();
}

engine::Component* AddCharacter() {
    GameObject* object = NewObject("PrototypeCharacter");
    Mesh(*object, "Body", engine::PrimitiveShape::Cylinder, Vector3(0.0f, 0.9f, 0.0f), Vector3(0.8f, 0.9f, 0.8f),
         engine::Color(0.9f, 0.9f, 0.95f, 1.0f));
    return object->AddComponent<Character>();
}

// The marker has no mesh: it shows through the gizmo step, which SetOpen switches on and off with
// the window.
engine::Component* AddGizmo() {
    auto* gizmo = NewObject("Gizmo", Vector3(0.0f, 1.0f, 0.0f))->AddComponent<DisplayGizmo>();
    gizmo->Type = DisplayGizmo::GizmoType::WireSphere;
    gizmo->SphereSize = 2.0f;
    gizmo->GizmoColor = engine::Color(1.0f, 0.9f, 0.2f, 1.0f);
    return gizmo;
}

// Markers on a grid of `n` by `n`, 4 apart, each with a small marker of its own as first child.
void AddMarkers(GameObject& parent, int n) {
    // The remainder gives the column along x and the quotient the row along z. For n = 3, point 5
    // is column 2, row 1, at (8, 0, 4). The grid grows from the parent's origin and is not centred
    // on it.
    for (int i = 0; i < n * n; ++i) {
        GameObject* point = GameObject::Create("Point " + std::to_string(i));
        point->transform().SetParent(&parent.transform(), false);
        point->transform().SetLocalPosition(Vector3(4.0f * static_cast<float>(i % n), 0.0f, 4.0f * static_cast<float>(i / n)));
        point->AddComponent<DisplayGizmo>()->Type = DisplayGizmo::GizmoType::WireCube;
        GameObject* marker = GameObject::Create("Marker");
        marker->transform().SetParent(&point->transform(), false);
    }
}

engine::Component* AddSpawnGrid() {
    GameObject* object = NewObject("SpawnGrid");
    AddMarkers(*object, 3);
    // The component goes on last, so the markers are already children when its first callbacks
    // run.
    return object->AddComponent<SpawnGridSnaping>();
}

engine::Component* AddImagesInPoints() {
    GameObject* object = NewObject("GridImages");
    AddMarkers(*object, 2);
    // Each box stands 1 unit off its marker on x and z, so the nearest marker is never in doubt:
    // box 3 at (5, 0.5, 5) is 1.5 from the marker at (4, 0, 4) and over 5 from the next.
    for (int i = 0; i < 4; ++i)
        Mesh(*object, "Image " + std::to_string(i), engine::PrimitiveShape::Box,
             Vector3(4.0f * static_cast<float>(i % 2) + 1.0f, 0.5f, 4.0f * static_cast<float>(i / 2) + 1.0f),
             Vector3::one * 0.8f, engine::Color(0.3f, 0.6f, 0.9f, 1.0f));
    return object->AddComponent<SciptForParentImagesInPoints>();
}

engine::Component* AddPrepareAll() {
    auto* tool = Plain<PrepareAllDestructedObjects>("PrepareAllDestructedObjects");
    tool->DefaultMat = std::make_shared<engine::Material>();
    return tool;
}

// A broken crate of four pieces beside its intact box, ready for the tool's command.
engine::Component* AddPrepareOne() {
    GameObject* broken = NewObject("BrokenCrate", Vector3(3.0f, 0.0f, 0.0f));
    // Even pieces go left and odd ones right, the first two below and the last two above: piece 2
    // is at (-0.3, 0.9, 0). Together they fill a 1.2 cube standing on the object's origin.
    for (int i = 0; i < 4; ++i)
        Mesh(*broken, "Piece" + std::to_string(i), engine::PrimitiveShape::Box,
             Vector3(i % 2 == 0 ? -0.3f : 0.3f, i < 2 ? 0.3f : 0.9f, 0.0f), Vector3(0.6f, 0.6f, 1.2f),
             engine::Color(0.55f, 0.4f, 0.25f, 1.0f));
    // Same origin and same extents as the four pieces: a 1.2 cube centred at height 0.6 also
    // reaches from 0 to 1.2.
    GameObject* intact = NewObject("Crate", Vector3(3.0f, 0.0f, 0.0f));
    Mesh(*intact, "Mesh", engine::PrimitiveShape::Box, Vector3(0.0f, 0.6f, 0.0f), Vector3::one * 1.2f,
         engine::Color(0.55f, 0.4f, 0.25f, 1.0f));
    // The tool sits on the broken model and is pointed at the intact one, which has to be set
    // before its command runs.
    auto* tool = broken->AddComponent<DestructedObjectPrepareTool>();
    tool->StaticMesh = intact;
    return tool;
}

}  // namespace

// Built on the first call and handed out by reference, so a change made by ReplaceTool lasts for
// the rest of the run. A row's Name should equal its component's TypeName: DrawWindow finds the
// hint by that name, and a component without one of the tool interfaces is listed only if its type
// name is in this table.
std::vector<DeveloperTools::ToolKind>& DeveloperTools::ToolKinds() {
    static std::vector<ToolKind> kinds = {
        {"TestLog", "the last log messages", [] { return Plain<TestLog>("TestLog"); }},
        {"TimeControl", "a slider for the time scale", [] { return Plain<TimeControl>("TimeControl"); }},
        {"FPSDisplay", "the frame rate and resolution at the bottom right", AddFrameRate},
        {"TestCircles", "the zone's ring mirrored on a canvas, bottom left", AddTestCircles},
        {"Character", "a prototype body that walks with the move stick", AddCharacter},
        {"AddRotatationByMouse", "a model turned with the right mouse button", AddModelViewer},
        {"TestProto", "JSON against protocol-buffer timings", [] { return Plain<TestProto>("TestProto"); }},
        {"ScreenCapture", "six ways to save a screenshot", [] { return Plain<ScreenCapture>("ScreenCapture"); }},
        {"ListTester", "data for the inspector", [] { return Plain<ListTester>("ListTester"); }},
        {"ColorPointTester", "data for the inspector", [] { return Plain<ColorPointTester>("ColorPointTester"); }},
        {"FloorSetup", "tiles the floor", [] { return Plain<FloorSetup>("FloorSetup"); }},
        {"AddCollidersToObstacles", "box colliders for the obstacles",
         [] { return Plain<AddCollidersToObstacles>("AddCollidersToObstacles"); }},
        {"ReplaceTag", "tags and models of the two map themes", [] { return Plain<ReplaceTag>("ReplaceTag"); }},
        {"CreatePointsInAreaOnNavMesh", "random points on the navigation mesh",
         [] { return Plain<CreatePointsInAreaOnNavMesh>("CreatePointsInAreaOnNavMesh"); }},
        {"setsoundscript", "one sound for every destructible", [] { return Plain<setsoundscript>("setsoundscript"); }},
        {"DisplayGizmo", "a gizmo marker", AddGizmo},
        {"SpawnGridSnaping", "markers as grid points", AddSpawnGrid},
        {"SciptForParentImagesInPoints", "puts models under their nearest markers", AddImagesInPoints},
        {"PrepareAllDestructedObjects", "builds destructibles from model pairs", AddPrepareAll},
        {"DestructedObjectPrepareTool", "builds one destructible from a broken model", AddPrepareOne},
    };
    return kinds;
}

// An unknown name changes nothing. Names must be unique, because `add` is moved into the first row
// that matches.
void DeveloperTools::ReplaceTool(const std::string& name, std::function<engine::Component*()> add) {
    for (ToolKind& kind : ToolKinds())
        if (kind.Name == name) kind.Add = std::move(add);
}

// The pointer leads into the table itself, so it must not be kept across a change to the number of
// rows.
const DeveloperTools::ToolKind* DeveloperTools::FindTool(const std::string& name) {
    for (const ToolKind& kind : ToolKinds())
        if (kind.Name == name) return &kind;
    return nullptr;
}

// Gives null for an unknown name and for a row with an empty Add, since calling an empty
// std::function throws. Add may itself return null; then nothing is logged.
engine::Component* DeveloperTools::AddTool(const std::string& name) {
    const ToolKind* kind = FindTool(name);
    if (!kind || !kind->Add) return nullptr;
    engine::Component* tool = kind->Add();
    if (tool) engine::Log::Info("Developer tools: added " + name + " to the scene");
    return tool;
}

// The key is the id given to Button, such as "add TestLog", not the text shown. Entries are not
// erased when the window closes, so a box tells where the item was last drawn, not that it is
// visible now.
std::optional<DeveloperTools::ScreenBox> DeveloperTools::ButtonBox(const std::string& label) const {
    auto it = _buttons.find(label);
    if (it == _buttons.end()) return std::nullopt;
    return it->second;
}

// ImGui hides what follows "##" but counts it in the widget's identity, so two buttons with the
// same text stay separate as long as their ids differ.
bool DeveloperTools::Button(const std::string& label, const std::string& id) {
    const bool pressed = ImGui::Button((label + "##" + id).c_str());
    // These calls describe the last item submitted, so they must come straight after the button.
    // The box is stored whether or not it was pressed.
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    _buttons[id] = ScreenBox{min.x, min.y, max.x - min.x, max.y - min.y};
    return pressed;
}

// The label alone is the identity here, so equal headers need the PushID that DrawWindow puts
// around them. In the box map they share one entry, which holds the one drawn last.
bool DeveloperTools::Header(const std::string& label, int flags) {
    const bool open = ImGui::CollapsingHeader(label.c_str(), flags);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    _buttons["header " + label] = ScreenBox{min.x, min.y, max.x - min.x, max.y - min.y};
    return open;
}

void DeveloperTools::DrawWindow() {
    // ImGui clears this copy when the close button is pressed. _open itself is left alone until
    // the end, so that closing goes through SetOpen and the gizmos go off too.
    bool open = _open;
    // At the right, clear of what the canvas tools draw at the left.
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // Applied only on first use, so a window the user has moved stays put. On a screen 1920 wide
    // it starts at 1240 and, being 660 wide, ends 20 short of the right edge; on a narrow screen
    // it starts at 0.
    ImGui::SetNextWindowPos(ImVec2(std::max(0.0f, screen.x - 680.0f), 90.0f), ImGuiCond_FirstUseEver);
    // The height leaves 180 of the screen free but stays between 200 and 520: a screen 1080 high
    // gives 520, one of 500 gives 320, one of 300 gives 200.
    ImGui::SetNextWindowSize(ImVec2(660.0f, std::min(520.0f, std::max(200.0f, screen.y - 180.0f))), ImGuiCond_FirstUseEver);
    if (ImGui::Begin(WindowTitle, &open)) {
        // What a designer can put into the loaded scene: one row a tool, the button first, so
        // no label runs into another.
        if (Header("Add a tool to the scene", ImGuiTreeNodeFlags_DefaultOpen) &&
            ImGui::BeginTable("ToolKinds", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
            std::string toAdd;
            for (const ToolKind& kind : ToolKinds()) {
                ImGui::TableNextRow();
                ImGui::TableSetColumnIndex(0);
                if (Button("Add " + kind.Name, "add " + kind.Name)) toAdd = kind.Name;
                ImGui::TableSetColumnIndex(1);
                ImGui::TextDisabled("%s", kind.Hint.c_str());
            }
            // Belongs inside this branch: ImGui allows EndTable only after a BeginTable that
            // returned true.
            ImGui::EndTable();
            // Added once the list is drawn: the tool's creation may add objects.
            if (!toAdd.empty()) AddTool(toAdd);
        }
        // Collected first: a command may create or destroy objects.
        std::vector<engine::Ref<engine::Component>> tools;
        // A component qualifies by having controls, by having commands, or by its type name being
        // in the table, and enters the list once even when several of these hold.
        for (const auto& object : engine::Engine::Current().objects())
            for (const auto& component : object->components())
                if (dynamic_cast<IToolGui*>(component.get()) || dynamic_cast<IEditorCommands*>(component.get()) ||
                    FindTool(component->TypeName()))
                    tools.emplace_back(component.get());
        ImGui::Separator();
        ImGui::TextUnformatted("Tools in the loaded scenes");
        int id = 0;
        for (const auto& tool : tools) {
            // A command run for an earlier entry may have destroyed this component, so the
            // reference is resolved only now and an empty one is skipped.
            engine::Component* component = tool.Get();
            if (!component) continue;
            // The counter keeps apart two components with the same object name and type, whose
            // headers would otherwise open and close as one.
            ImGui::PushID(id++);
            const std::string header = component->gameObject().name() + " / " + component->TypeName();
            if (Header(header, 0)) {
                if (const ToolKind* kind = FindTool(component->TypeName())) ImGui::TextDisabled("%s", kind->Hint.c_str());
                if (auto* gui = dynamic_cast<IToolGui*>(component)) gui->OnGUI();
                // The commands are asked for again on each frame the header is open. The returned
                // vector lives until the loop ends, so a command's function is still there while
                // it runs.
                if (auto* commands = dynamic_cast<IEditorCommands*>(component))
                    for (const IEditorCommands::Command& command : commands->EditorCommands())
                        if (Button(command.Name, header + " / " + command.Name)) command.Run();
            }
            ImGui::PopID();
        }
        if (tools.empty()) ImGui::TextUnformatted("No tool components in the loaded scenes.");
    }
    // ImGui requires End after every Begin, even one that returned false for a collapsed window,
    // so it stands outside the branch.
    ImGui::End();
    if (!open) SetOpen(false);
}

void InstallDeveloperTools() {
    using GameSparks::NetworkFramework::Extention::DebugRemotePosition;
    // Set ahead of the check below, so it is in place even when the tools' object already exists.
    // The lambda captures nothing and so depends on no object's lifetime; it only reorders the
    // arguments, colour first to position first.
    DebugRemotePosition::WireSphereDrawer() = [](const engine::Color& color, const engine::Vector3& at,
                                                 float radius) {
        Extentions::DebugDrawing::DebugWireSphere(at, color, radius);
    };
    // The object outlives scene loads, so a repeated call finds it and does not add a second
    // window.
    if (engine::FindObjectOfType<DeveloperTools>(true)) return;
    engine::GameObject* object = engine::GameObject::Create("DeveloperTools");
    object->AddComponent<DeveloperTools>();
    // The tools that fit any scene: the log, the screenshots, the serialization check. The
    // time-scale slider is left out: it would hold the match's slow motion at its value.
    object->AddComponent<TestLog>();
    object->AddComponent<ScreenCapture>();
    object->AddComponent<TestProto>();
    // All the components above share this object, so this one call keeps them all across scene
    // loads.
    engine::Object::DontDestroyOnLoad(object);
}
