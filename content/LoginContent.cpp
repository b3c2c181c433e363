#include "content/LoginContent.h"

#include <string>

#include "content/Scenes.h"
#include "content/WidgetRects.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/AnimationCurve.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "online/FireBaseInstance.h"
#include "online/GameSparksManager.h"
#include "online/LoginSystem.h"
#include "ui/hud/PopupNotification.h"
#include "ui/menu/AnimateButton.h"
#include "ui/menu/UITweens.h"
#include "units/visual/TextLabel.h"

namespace content {

namespace {

using engine::Vector2;

// The popup's button as the queue knows it: the animated button's end event.
class PopupButtonHook : public engine::Component, public IPopupButton {
public:
    engine::Ref<MainMenu::AnimateButton> Button;
    engine::EventList<>& AnimationEndEvent() override { return Button ? Button->OnAnimationEnd : _none; }

private:
    engine::EventList<> _none;
};

TextLabel* MakeLabel(engine::GameObject& parent, const std::string& name, Vector2 at, Vector2 size, int fontSize) {
    auto* text = CentredRect(parent, name, at, size)->AddComponent<TextLabel>();
    text->SetFontSize(fontSize);
    text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    return text;
}

// What the window shows while the login runs: the game's name on the menu's background.
void BuildLoginScreen(engine::GameObject& parent) {
    engine::GameObject* root = engine::GameObject::Create("LoginScreen");
    root->transform().SetParent(&parent.transform(), false);
    ScreenCanvas(*root);
    engine::GameObject* back = engine::GameObject::Create("LoginBackground");
    back->transform().SetParent(&root->transform(), false);
    engine::ui::RectTransform& backRect = engine::ui::RequireRectTransform(*back);
    backRect.SetAnchors(Vector2::zero, Vector2::one);
    backRect.SetSizeDelta(Vector2::zero);
    back->AddComponent<engine::ui::Image>()->SetColor(engine::Color(0.09f, 0.12f, 0.19f, 1.0f));
    MakeLabel(*root, "Title", Vector2(0.0f, 120.0f), Vector2(900.0f, 140.0f), 110)->SetText("QUORVEX");
}

// The run's one popup notification, kept across scenes: failure popups load "Empty" as they
// come up and must still be there to be answered.
void EnsurePopupNotification() {
    if (PopupNotification::Instance() || engine::FindObjectOfType<PopupNotification>(true)) return;
    engine::GameObject* root = engine::GameObject::Create("PopupNotification");
    // A canvas of its own over every scene's interface, so a popup shows wherever it comes up.
    ScreenCanvas(*root, 50);
    engine::GameObject* panel = CentredRect(*root, "PopupParent", Vector2::zero, Vector2(700.0f, 360.0f));
    panel->AddComponent<engine::ui::Image>()->SetColor(engine::Color(0.05f, 0.05f, 0.1f, 0.9f));
    auto* scale = panel->AddComponent<MainMenu::EventUIScaleAnimation>();
    scale->ShowAnimationCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    scale->HideAnimationCurve = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    // The queue moves on only through the button.
    scale->HideByTime = false;
    TextLabel* message = MakeLabel(*panel, "PopupText", Vector2(0.0f, 50.0f), Vector2(640.0f, 200.0f), 32);
    engine::GameObject* buttonObject = CentredRect(*panel, "PopupButton", Vector2(0.0f, -120.0f), Vector2(280.0f, 70.0f));
    buttonObject->AddComponent<engine::ui::Image>()->SetColor(engine::Color(0.95f, 0.75f, 0.1f, 1.0f));
    TextLabel* caption = MakeLabel(*buttonObject, "ButtonText", Vector2::zero, Vector2(280.0f, 70.0f), 30);
    auto* button = buttonObject->AddComponent<MainMenu::AnimateButton>();
    auto* hook = buttonObject->AddComponent<PopupButtonHook>();
    hook->Button = button;
    panel->SetActive(false);

    auto* popups = root->AddComponent<PopupNotification>();
    popups->PopupParent = scale;
    popups->PopupButton = hook;
    popups->PopupText = message;
    popups->ButtonText = caption;
    engine::Object::DontDestroyOnLoad(root);
}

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

void BuildLoginManager(MenuScene& scene) {
    RegisterLoginTemplates();
    if (scene.Canvas) BuildLoginScreen(*scene.Canvas);
    EnsurePopupNotification();
    // Built as a template is, so the manager's creation step sees its templates.
    engine::BuildObject("LoginSystem", [](engine::GameObject& object) {
        auto* login = object.AddComponent<LoginSystem>();
        login->MainNetworkManager = engine::Resources::LoadTemplate(BackendHubPath);
        login->FireBaseInstance = engine::Resources::LoadTemplate(AnalyticsPath);
    });
}

}  // namespace content
