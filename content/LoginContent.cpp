/*
 * Builds what the login needs: templates for the backend hub and the analytics wrapper, a
 * background with a title and a hidden form, a popup that outlives the scene, and the manager that
 * runs the login. BuildLoginManager drives it in that order, because the manager loads both
 * templates and takes the form's widgets while it is being built. The widgets travel as plain
 * pointers in a LoginForm. Settings choose between two manager classes, which are filled in the
 * same way.
 */
#include "content/LoginContent.h"

#include <string>

#include "content/Scenes.h"
#include "content/WidgetRects.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/AnimationCurve.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/core/Settings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "online/BackendConnection.h"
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
    // Hands out the button's own event list by reference, so listeners attach directly to the
    // button. With no button it gives the silent list instead, and listeners added there do not
    // move over when a button is set later.
    engine::EventList<>& AnimationEndEvent() override { return Button ? Button->OnAnimationEnd : _none; }

private:
    // Nothing here raises it; it exists so that a reference can be returned even without a button.
    engine::EventList<> _none;
};

// Centres the text by default; a caller that wants another alignment sets it afterwards, as
// FormField does. The label starts without text, so the caller supplies that too.
TextLabel* MakeLabel(engine::GameObject& parent, const std::string& name, Vector2 at, Vector2 size, int fontSize) {
    auto* text = CentredRect(parent, name, at, size)->AddComponent<TextLabel>();
    text->SetFontSize(fontSize);
    text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    return text;
}

// The desktop login form's widgets, hidden until the desktop path asks for them.
struct LoginForm {
    // These stay null when no form is built, so whoever receives the struct has to allow for that.
    engine::ui::Button* LoginBtn = nullptr;
    engine::ui::InputField* UserName = nullptr;
    engine::ui::InputField* Password = nullptr;
    engine::ui::Text* DebugText = nullptr;
};

// Makes one input box with two labels of equal size in the same place, one for the typed text and
// one for the hint, then hands both to the field.
engine::ui::InputField* FormField(engine::GameObject& parent, const std::string& name, float y,
                                  const std::string& hint) {
    const Vector2 size(600.0f, 70.0f);
    engine::GameObject* object = CentredRect(parent, name, Vector2(0.0f, y), size);
    object->AddComponent<engine::ui::Image>()->SetColor(engine::Color(1.0f, 1.0f, 1.0f, 0.92f));
    // Thirty units narrower than the box and centred in it: 600 - 30 = 570, which leaves a margin
    // of 15 at each end.
    TextLabel* text = MakeLabel(*object, "Text", Vector2::zero, size - Vector2(30.0f, 0.0f), 32);
    text->SetAlignment(engine::ui::TextAnchor::MiddleLeft);
    text->SetColor(engine::Color(0.08f, 0.08f, 0.1f, 1.0f));
    TextLabel* placeholder = MakeLabel(*object, "Placeholder", Vector2::zero, size - Vector2(30.0f, 0.0f), 32);
    placeholder->SetAlignment(engine::ui::TextAnchor::MiddleLeft);
    placeholder->SetColor(engine::Color(0.45f, 0.45f, 0.5f, 1.0f));
    placeholder->SetText(hint);
    auto* field = object->AddComponent<engine::ui::InputField>();
    field->SetTextComponent(text);
    field->SetPlaceholder(placeholder);
    field->SetCharacterLimit(64);
    return field;
}

// Stacks the rows downwards by their centres. The name field at -40, 70 high, ends at -75 and the
// password field at -130 starts at -95, a gap of 20; the button and the message panel follow with
// gaps of 30. A change of height means moving the rows below it.
LoginForm BuildLoginForm(engine::GameObject& root) {
    LoginForm form;
    form.UserName = FormField(root, "UserName", -40.0f, "User name");
    form.Password = FormField(root, "Password", -130.0f, "Password");
    form.Password->SetContentType(engine::ui::InputField::ContentType::Password);
    engine::GameObject* button = CentredRect(root, "LoginBtn", Vector2(0.0f, -235.0f), Vector2(300.0f, 80.0f));
    button->AddComponent<engine::ui::Image>()->SetColor(engine::Color(0.95f, 0.75f, 0.1f, 1.0f));
    TextLabel* caption = MakeLabel(*button, "Text", Vector2::zero, Vector2(300.0f, 80.0f), 34);
    caption->SetText("LOGIN");
    caption->SetColor(engine::Color(0.1f, 0.1f, 0.1f, 1.0f));
    form.LoginBtn = button->AddComponent<engine::ui::Button>();
    engine::GameObject* panel = CentredRect(root, "DebugPanel", Vector2(0.0f, -340.0f), Vector2(1000.0f, 70.0f));
    panel->AddComponent<engine::ui::Image>()->SetColor(engine::Color(0.0f, 0.0f, 0.0f, 0.35f));
    form.DebugText = MakeLabel(*panel, "DebugText", Vector2::zero, Vector2(980.0f, 70.0f), 28);
    form.DebugText->SetColor(engine::Color(1.0f, 0.45f, 0.4f, 1.0f));
    // The panel is switched off rather than the text inside it, so showing a message means
    // activating the panel, not just DebugText's own object.
    for (engine::GameObject* widget : {&form.UserName->gameObject(), &form.Password->gameObject(), button, panel})
        widget->SetActive(false);
    return form;
}

// What the window shows while the login runs: the game's name on the menu's background, and the
// desktop login form.
LoginForm BuildLoginScreen(engine::GameObject& parent) {
    engine::GameObject* root = engine::GameObject::Create("LoginScreen");
    root->transform().SetParent(&parent.transform(), false);
    ScreenCanvas(*root);
    // Made before the title and the form, so that as later siblings they are drawn over it.
    engine::GameObject* back = engine::GameObject::Create("LoginBackground");
    back->transform().SetParent(&root->transform(), false);
    engine::ui::RectTransform& backRect = engine::ui::RequireRectTransform(*back);
    backRect.SetAnchors(Vector2::zero, Vector2::one);
    backRect.SetSizeDelta(Vector2::zero);
    back->AddComponent<engine::ui::Image>()->SetColor(engine::Color(0.09f, 0.12f, 0.19f, 1.0f));
    MakeLabel(*root, "Title", Vector2(0.0f, 120.0f), Vector2(900.0f, 140.0f), 110)->SetText("QUORVEX");
    return BuildLoginForm(*root);
}

// The run's one popup notification, kept across scenes: failure popups load "Empty" as they
// come up and must still be there to be answered.
void EnsurePopupNotification() {
    // With a popup already present nothing is built, so building the login manager again does not
    // add a second one.
    if (PopupNotification::Instance() || engine::FindObjectOfType<PopupNotification>(true)) return;
    engine::GameObject* root = engine::GameObject::Create("PopupNotification");
    // A canvas of its own over every scene's interface, so a popup shows wherever it comes up.
    ScreenCanvas(*root, 50);
    engine::GameObject* panel = CentredRect(*root, "PopupParent", Vector2::zero, Vector2(700.0f, 360.0f));
    panel->AddComponent<engine::ui::Image>()->SetColor(engine::Color(0.05f, 0.05f, 0.1f, 0.9f));
    auto* scale = panel->AddComponent<MainMenu::EventUIScaleAnimation>();
    // Showing scales the panel from 0 up to 1 and hiding runs the same line backwards, from 1 to
    // 0.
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
    // Set before the popup component receives the hook, so that it never gets the silent list.
    hook->Button = button;
    panel->SetActive(false);

    // Sits on the root, not on the panel, so the component stays active while the panel is hidden.
    auto* popups = root->AddComponent<PopupNotification>();
    popups->PopupParent = scale;
    popups->PopupButton = hook;
    popups->PopupText = message;
    popups->ButtonText = caption;
    // Keeping the root keeps the canvas, panel and button below it as well.
    engine::Object::DontDestroyOnLoad(root);
}

// Loading a path doubles as the test for whether it is registered. Each path is tested separately,
// so a repeated call registers only what is absent.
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
    // Without a canvas the form keeps its null pointers and the manager is still built, just with
    // no widgets.
    LoginForm form;
    if (scene.Canvas) form = BuildLoginScreen(*scene.Canvas);
    EnsurePopupNotification();
    // Either twin fits the scene; the settings say which it holds.
    const std::string manager = engine::Settings::GetString(OnlineSettings::LoginManager, "LoginSystem");
    const bool windows = manager == "WindowsLoginManager";
    // The comparison is exact: "loginsystem" in lower case matches neither name, so it logs this
    // error and LoginSystem is built.
    if (!windows && manager != "LoginSystem")
        engine::Log::Error("Login: no login manager \"" + manager + "\"; the scene holds LoginSystem");
    // Built as a template is, so the manager's creation step sees its templates.
    engine::BuildObject(windows ? "WindowsLoginManager" : "LoginSystem", [windows, form](engine::GameObject& object) {
        // Both choices are held as a LoginSystem pointer, so the assignments below serve either
        // class.
        LoginSystem* login = windows ? object.AddComponent<WindowsLoginManager>() : object.AddComponent<LoginSystem>();
        login->MainNetworkManager = engine::Resources::LoadTemplate(BackendHubPath);
        login->FireBaseInstance = engine::Resources::LoadTemplate(AnalyticsPath);
        login->LoginBtn = form.LoginBtn;
        login->UserName = form.UserName;
        login->Password = form.Password;
        login->DebugText = form.DebugText;
        login->UseAutoLogin = true;
    });
}

}  // namespace content
