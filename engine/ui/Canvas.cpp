/*
 * Fits overlay root canvases to the screen, picks their scale factor and combines canvas groups up
 * the hierarchy. A canvas links itself to its RectTransform through _drivenBy and registers with
 * the UI system when enabled. DriveRoot then sizes that rect from screenSize() and scaleFactor(),
 * which nested overlay canvases take from their root and roots take from an enabled CanvasScaler
 * first.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Screen.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

namespace {
// Adding a system while the engine walks its system list would break the walk.
bool CanAddSystem(const Engine& engine) {
    const FramePhase p = engine.phase();
    return p != FramePhase::Input && p != FramePhase::Fixed && p != FramePhase::Render;
}
}  // namespace

void Canvas::SetRenderMode(RenderMode mode) {
    if (detail::Assign(_renderMode, mode)) MarkUIChanged(*this);
    // Linked in either mode; drivesRoot() decides whether the canvas really drives the rect.
    RequireRectTransform(gameObject())._drivenBy = this;
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

bool Canvas::drivesRoot() const { return IsAlive() && _renderMode == RenderMode::ScreenSpaceOverlay && isRootCanvas(); }

// Keeps climbing past the first hit, so the topmost canvas wins; with none above, the result is
// this canvas.
Canvas* Canvas::rootCanvas() const {
    Canvas* found = const_cast<Canvas*>(this);
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
    return found;
}

Vector2 Canvas::screenSize() const {
    if (UISystem* ui = UISystem::Get()) return ui->screenSize();
    return Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

// The mode is tested first, so a nested world-space canvas yields 1 without asking its root.
float Canvas::scaleFactor() const {
    if (_renderMode == RenderMode::WorldSpace) return 1.0f;
    if (!isRootCanvas()) return rootCanvas()->scaleFactor();
    if (auto* scaler = gameObject().GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        return scaler->ComputeScaleFactor(screenSize());
    return _scaleFactor;
}

void Canvas::SetScaleFactor(float factor) {
    // A NaN fails the comparison and becomes 1e-4 too.
    if (detail::Assign(_scaleFactor, factor > 1e-4f ? factor : 1e-4f)) MarkUIChanged(*this);
}

void Canvas::DriveRoot(RectTransform& rect) const {
    const Vector2 screen = screenSize();
    float s = scaleFactor();
    // A scaler's constant factor arrives unclamped, and the size below is divided by it. The
    // negated test also catches NaN.
    if (!(s > 1e-4f)) s = 1e-4f;
    rect._anchorMin = Vector2::zero;
    rect._anchorMax = Vector2::zero;
    rect._pivot = Vector2(0.5f, 0.5f);
    // For example, a 1920x1080 screen at scale 2 gives a 960x540 rect, centred at (960, 540),
    // which the local scale brings back to full size.
    rect._sizeDelta = screen / s;
    Transform& t = rect.transform();
    const Vector3 centre(screen.x * 0.5f, screen.y * 0.5f, 0.0f);
    // Under a parent the world position is what must match the screen centre; without one, local
    // and world are the same.
    if (t.parent()) {
        if (t.position() != centre) t.SetPosition(centre);
    } else if (t.localPosition().x != centre.x || t.localPosition().y != centre.y || t.localPosition().z != 0.0f) {
        t.SetLocalPosition(centre);
    }
    const Vector3 scale(s, s, s);
    if (t.localScale().x != s || t.localScale().y != s || t.localScale().z != s) t.SetLocalScale(scale);
    if (t.localRotation() != Quaternion::identity) t.SetLocalRotation(Quaternion::identity);
    // Read back because under a parent the local position can differ from centre.
    const Vector3 lp = t.localPosition();
    rect._anchoredPosition = Vector2(lp.x, lp.y);
    rect._written = rect._anchoredPosition;
    rect._hasWritten = true;
}

void Canvas::Awake() { RequireRectTransform(gameObject())._drivenBy = this; }

void Canvas::OnEnable() {
    RequireRectTransform(gameObject())._drivenBy = this;
    if (!Engine::HasCurrent()) return;
    Engine& engine = Engine::Current();
    UISystem* ui = engine.GetSystem<UISystem>();
    // If the phase forbids adding a system, ui stays null and this call registers nothing.
    if (!ui && CanAddSystem(engine)) ui = &UISystem::Ensure(engine);
    if (ui) ui->Register(*this);
}

void Canvas::OnDisable() {
    if (UISystem* ui = UISystem::Get()) ui->Unregister(*this);
}

void Canvas::OnDestroy() {
    if (UISystem* ui = UISystem::Get()) ui->Unregister(*this);
    // Clears the link only if it is still this canvas's own.
    if (auto* r = gameObject().GetComponent<RectTransform>(); r && r->_drivenBy == this) r->_drivenBy = nullptr;
}

void Canvas::ForceUpdateCanvases() {
    if (UISystem* ui = UISystem::Get()) {
        ui->UpdateLayout();
        return;
    }
    if (!Engine::HasCurrent()) return;
    for (Canvas* c : FindObjectsOfType<Canvas>())
        if (c->isRootCanvas()) LayoutRebuilder::ForceRebuildLayoutImmediate(c->rectTransform());
}

// ---------------------------------------------------------------- scaler

void CanvasScaler::SetMatchWidthOrHeight(float m) {
    if (detail::Assign(_match, Mathf::Clamp01(m))) MarkUIChanged(*this);
}

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
    if (_mode == ScaleMode::ConstantPixelSize) return _scaleFactor;
    // Guards the divisions and logarithms below against zero and negative sizes.
    if (_referenceResolution.x <= 0.0f || _referenceResolution.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f)
        return 1.0f;
    // With reference 800x600 and screen 1600x600, w is 2 and h is 1: Expand gives 1, Shrink 2, and
    // a match of 0.5 about 1.41.
    const float w = screen.x / _referenceResolution.x;
    const float h = screen.y / _referenceResolution.y;
    switch (_matchMode) {
        case ScreenMatchMode::MatchWidthOrHeight:
            // Blended in log space so that half-way between a 2x and a 0.5x screen is 1x.
            return std::pow(2.0f, Mathf::Lerp(std::log2(w), std::log2(h), _match));
        case ScreenMatchMode::Expand: return Mathf::Min(w, h);
        case ScreenMatchMode::Shrink: return Mathf::Max(w, h);
    }
    return 1.0f;
}

// ---------------------------------------------------------------- groups

void CanvasGroup::SetAlpha(float a) {
    if (detail::Assign(_alpha, Mathf::Clamp01(a))) MarkUIChanged(*this);
}

// Starts at the object itself. Alphas multiply, so two nested groups at 0.5 give 0.25, while one
// false flag is enough to switch that flag off.
GroupState GroupStateOf(const GameObject& object) {
    GroupState state;
    for (const GameObject* o = &object; o;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
        bool stop = false;
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
            // A disabled group is skipped entirely, its ignoreParentGroups included.
            if (!g->enabled()) continue;
            state.alpha *= g->alpha();
            state.interactable = state.interactable && g->interactable();
            state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts();
            // Only flagged here, so the remaining groups on the same object still count before the
            // climb ends.
            if (g->ignoreParentGroups()) stop = true;
        }
        if (stop) break;
    }
    return state;
}

}  // namespace engine::ui
