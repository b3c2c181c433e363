/*
 * Adds animation and scroll components to a main menu that already exists, finding its parts by
 * object name. DressMainMenu starts from the canvas, hands one page to DressSearchPanel, then goes
 * through the engine's scroll lists. A part of the search panel that is not found is skipped, so
 * renaming an object elsewhere drops its effect without an error.
 */
#include "content/MenuDressing.h"

#include <string>
#include <string_view>

#include "content/WidgetRects.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/math/AnimationCurve.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "ui/menu/InterfaceComponents.h"
#include "ui/menu/UITweens.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// Depth-first search below root, which is itself not tested. A child's whole subtree is searched
// before its next sibling, so with duplicate names the first in that order wins, even if it is
// nested deeper.
GameObject* Descendant(GameObject& root, std::string_view name) {
    for (engine::Transform* child : root.transform().children()) {
        GameObject& go = child->gameObject();
        if (go.name() == name) return &go;
        if (GameObject* found = Descendant(go, name)) return found;
    }
    return nullptr;
}

// The search panel pops in, a glow flashes once behind it and its numbers fade in.
void DressSearchPanel(GameObject& page) {
    GameObject* search = Descendant(page, "SearchPanel");
    if (!search) return;
    auto* pop = search->AddComponent<MainMenu::EventGameObjectScaleAnimation>();
    pop->ShowAnimationCurve = engine::AnimationCurve({{0.0f, 0.6f}, {0.6f, 1.08f}, {1.0f, 1.0f}});
    pop->AnimationSpeed = 4.0f;
    pop->HideByTime = false;

    GameObject* glowObject = CentredRect(*search, "SearchGlow", Vector2(0.0f, 20.0f), Vector2(660.0f, 130.0f));
    glowObject->transform().SetAsFirstSibling();
    auto* glow = glowObject->AddComponent<engine::ui::Image>();
    // Starts at alpha 0 with the flash's own red, green and blue, so only the opacity differs
    // between rest and peak: 0 against 0.55.
    glow->SetColor(Color(1.0f, 0.6f, 0.1f, 0.0f));
    glow->SetRaycastTarget(false);
    auto* flash = glowObject->AddComponent<MainMenu::EventUIImageColorAnimation>();
    flash->Image = glow;
    flash->Color = Color(1.0f, 0.6f, 0.1f, 0.55f);
    flash->GetStartColorFromVar = true;
    flash->ShowAnimationCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    flash->HideAnimationCurve = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    flash->TimeToHide = 0.35f;
    flash->AnimationSpeed = 4.0f;

    for (const char* name : {"Timer", "PlayersCount"}) {
        GameObject* number = Descendant(*search, name);
        // A missing child and a child without RichText both end as null here, so one absent number
        // does not stop the other from fading.
        auto* rich = number ? number->GetComponent<engine::ui::RichText>() : nullptr;
        if (!rich) continue;
        auto* fade = number->AddComponent<MainMenu::EventUITextColorAnimation>();
        fade->Text = rich;
        fade->ShowAnimationCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        fade->HideAnimationCurve = engine::AnimationCurve::Constant(0.0f, 1.0f, 1.0f);
        fade->TimeToHide = 0.5f;
        fade->AnimationSpeed = 3.0f;
    }
}

}  // namespace

// Call once per built menu: the scroll lists are checked for an existing component, but the search
// panel gets a new glow and new animations on each call.
void DressMainMenu(MenuScene&) {
    GameObject* menu = engine::FindGameObject("MainMenuCanvas");
    if (!menu) return;
    if (GameObject* play = Descendant(*menu, "Page1")) DressSearchPanel(*play);
    // Every scroll list of the menu tells a drag from a tap.
    for (engine::ui::ScrollRect* scroll : engine::FindObjectsOfType<engine::ui::ScrollRect>(true))
        if (!scroll->GetComponent<MainMenu::LockScrollViewByVelocity>())
            scroll->gameObject().AddComponent<MainMenu::LockScrollViewByVelocity>();
}

}  // namespace content
