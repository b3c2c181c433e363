#include "content/LoginContent.h"
#include "content/Scenes.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "online/FireBaseInstance.h"
#include "online/GameSparksManager.h"
#include "online/LoginSystem.h"

namespace content {

namespace {

void RegisterLoginTemplates() {
    if (!engine::Resources::LoadTemplate(BackendHubPath))
        engine::Resources::RegisterTemplate(BackendHubPath, [](engine::GameObject& root) {
            root.SetName("GameSparksManager");
            root.AddComponent<GameSparksManager>();
        });
    if (!engine::Resources::LoadTemplate(AnalyticsPath))
        engine::Resources::RegisterTemplate(AnalyticsPath, [](engine::GameObject& root) {
            root.SetName("FireBaseInstance");
            root.AddComponent<FireBaseInstance>();
        });
}

}  // namespace

void BuildLoginManager(MenuScene&) {
    RegisterLoginTemplates();
    // Built as a template is, so the manager's creation step sees its templates.
    engine::BuildObject("LoginSystem", [](engine::GameObject& object) {
        auto* login = object.AddComponent<LoginSystem>();
        login->MainNetworkManager = engine::Resources::LoadTemplate(BackendHubPath);
        login->FireBaseInstance = engine::Resources::LoadTemplate(AnalyticsPath);
    });
}

}  // namespace content
