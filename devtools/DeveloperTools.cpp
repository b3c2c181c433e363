/*
 * Opens and closes a window that gathers tool components from the engine's objects and draws their
 * controls. OnEnable hooks a callback into the render system's interface step, and that callback
 * draws the window only while _open is set. The toggle key, the window's close button and
 * OnDisable go through SetOpen, which keeps the gizmo switch in step with _open.
 * InstallDeveloperTools builds the object that carries the window and its standard tools.
 */
#include "devtools/DeveloperTools.h"

#include <imgui.h>

#include "devtools/DebugDrawing.h"
#include "devtools/ScreenCapture.h"
#include "devtools/TestProto.h"
#include "devtools/TestScripts.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "network/DebugRemotePosition.h"

void DeveloperTools::OnEnable() {
    engine::RenderSystem* rendering = engine::RenderSystem::Current();
    // With no render system _subscribed stays false, so a later enable can still subscribe; when
    // it is true, a second subscription is refused.
    if (!rendering || _subscribed) return;
    _gui = rendering->imGui.Subscribe(*this, [this] {
        if (_open) DrawWindow();
    });
    _subscribed = true;
}

void DeveloperTools::OnDisable() {
    if (!_subscribed) return;
    if (engine::RenderSystem* rendering = engine::RenderSystem::Current()) rendering->imGui.Unsubscribe(_gui);
    _subscribed = false;
    SetOpen(false);
}

void DeveloperTools::SetOpen(bool open) {
    _open = open;
    if (engine::RenderSystem* rendering = engine::RenderSystem::Current()) rendering->SetDrawGizmos(open);
}

void DeveloperTools::Update() {
    if (engine::Input::GetKeyDown(ToggleKey)) SetOpen(!_open);
}

void DeveloperTools::DrawWindow() {
    // ImGui clears this copy when the close button is pressed; the change then goes through
    // SetOpen, so the gizmos go off too.
    bool open = _open;
    ImGui::SetNextWindowSize(ImVec2(640.0f, 480.0f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin(WindowTitle, &open)) {
        // Collected first: a command may create or destroy objects.
        std::vector<engine::Ref<engine::Component>> tools;
        for (const auto& object : engine::Engine::Current().objects())
            for (const auto& component : object->components())
                if (dynamic_cast<IToolGui*>(component.get()) || dynamic_cast<IEditorCommands*>(component.get()))
                    tools.emplace_back(component.get());
        int id = 0;
        for (const auto& tool : tools) {
            engine::Component* component = tool.Get();
            if (!component) continue;
            // Two components can share a header text; the pushed number keeps their ImGui ids
            // apart.
            ImGui::PushID(id++);
            const std::string header = component->gameObject().name() + " / " + component->TypeName();
            if (ImGui::CollapsingHeader(header.c_str())) {
                if (auto* gui = dynamic_cast<IToolGui*>(component)) gui->OnGUI();
                if (auto* commands = dynamic_cast<IEditorCommands*>(component))
                    for (const IEditorCommands::Command& command : commands->EditorCommands())
                        if (ImGui::Button(command.Name.c_str())) command.Run();
            }
            ImGui::PopID();
        }
        if (tools.empty()) ImGui::TextUnformatted("No tool components in the loaded scenes.");
    }
    // ImGui needs End even when Begin returned false.
    ImGui::End();
    if (!open) SetOpen(false);
}

void InstallDeveloperTools() {
    using GameSparks::NetworkFramework::Extention::DebugRemotePosition;
    DebugRemotePosition::WireSphereDrawer() = [](const engine::Color& color, const engine::Vector3& at,
                                                 float radius) {
        Extentions::DebugDrawing::DebugWireSphere(at, color, radius);
    };
    // A repeated call sets the sphere drawer again but adds no second tools object.
    if (engine::FindObjectOfType<DeveloperTools>(true)) return;
    engine::GameObject* object = engine::GameObject::Create("DeveloperTools");
    object->AddComponent<DeveloperTools>();
    // The tools that fit any scene: the log, the screenshots, the serialization check. The
    // time-scale slider is left out: it would hold the match's slow motion at its value.
    object->AddComponent<TestLog>();
    object->AddComponent<ScreenCapture>();
    object->AddComponent<TestProto>();
    engine::Object::DontDestroyOnLoad(object);
}
