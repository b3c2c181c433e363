#pragma once
// Canvases (the roots that UI is drawn on), the scaler that picks an overlay canvas's scale
// factor, canvas groups (alpha, interactable, pointer blocking over a subtree) and the
// rectangular clipping mask used by scroll views.
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

enum class RenderMode {
    ScreenSpaceOverlay,  // drawn over the screen; world units are screen pixels
    WorldSpace,          // a plane in the scene, projected through the UI system's camera hook
};

class Canvas : public Component {
public:
    RenderMode renderMode() const { return _renderMode; }
    void SetRenderMode(RenderMode mode);
    // Overlay canvases: from the CanvasScaler when there is an enabled one, else the value
    // set here. World canvases: 1.
    float scaleFactor() const;
    void SetScaleFactor(float factor);
    // Root canvases are drawn in ascending order, ties in creation order; nested canvases
    // draw with their root.
    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) {
        if (detail::Assign(_sortingOrder, order)) MarkUIChanged(*this);
    }

    bool isRootCanvas() const;
    // Whether this canvas sizes and places its own rect (an overlay root).
    bool drivesRoot() const;
    Canvas* rootCanvas() const;
    RectTransform& rectTransform() const { return RequireRectTransform(gameObject()); }
    // Screen size the overlay root is fitted to, in pixels.
    Vector2 screenSize() const;

    // Runs the layout of every canvas now (the UI system otherwise does it once a frame).
    static void ForceUpdateCanvases();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    std::uint64_t registrationOrder() const { return _order; }

private:
    friend class RectTransform;
    friend class UISystem;
    // Fits and places this canvas's rect over the screen (overlay roots only).
    void DriveRoot(RectTransform& rect) const;

    RenderMode _renderMode = RenderMode::ScreenSpaceOverlay;
    float _scaleFactor = 1.0f;
    int _sortingOrder = 0;
    std::uint64_t _order = 0;
};

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode() const { return _mode; }
    void SetUiScaleMode(ScaleMode mode) {
        if (detail::Assign(_mode, mode)) MarkUIChanged(*this);
    }
    Vector2 referenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(Vector2 r) {
        if (detail::Assign(_referenceResolution, r)) MarkUIChanged(*this);
    }
    ScreenMatchMode screenMatchMode() const { return _matchMode; }
    void SetScreenMatchMode(ScreenMatchMode mode) {
        if (detail::Assign(_matchMode, mode)) MarkUIChanged(*this);
    }
    // 0 matches the width, 1 the height; between, a geometric blend.
    float matchWidthOrHeight() const { return _match; }
    void SetMatchWidthOrHeight(float m);
    // ConstantPixelSize: the factor itself.
    float scaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float f) {
        if (detail::Assign(_scaleFactor, f)) MarkUIChanged(*this);
    }
    float referencePixelsPerUnit() const { return _referencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float v) {
        if (detail::Assign(_referencePixelsPerUnit, v)) MarkUIChanged(*this);
    }

    // The factor for a screen of this size.
    float ComputeScaleFactor(Vector2 screenSize) const;

private:
    ScaleMode _mode = ScaleMode::ConstantPixelSize;
    Vector2 _referenceResolution{800.0f, 600.0f};
    ScreenMatchMode _matchMode = ScreenMatchMode::MatchWidthOrHeight;
    float _match = 0.0f;
    float _scaleFactor = 1.0f;
    float _referencePixelsPerUnit = 100.0f;
};

// Over its subtree: multiplies the drawn alpha, gates interaction of selectables, and with
// blocksRaycasts off lets the pointer through to whatever lies beneath.
class CanvasGroup : public Component {
public:
    float alpha() const { return _alpha; }
    void SetAlpha(float a);
    bool interactable() const { return _interactable; }
    void SetInteractable(bool v) {
        if (detail::Assign(_interactable, v)) MarkUIChanged(*this);
    }
    bool blocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool v) {
        if (detail::Assign(_blocksRaycasts, v)) MarkUIChanged(*this);
    }
    // Groups above this one have no effect on its subtree.
    bool ignoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool v) {
        if (detail::Assign(_ignoreParentGroups, v)) MarkUIChanged(*this);
    }

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

// What the canvas groups above an object allow, combined.
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState GroupStateOf(const GameObject& object);

// Clips the drawing of its subtree to its own rectangle (axis-aligned on the screen), and
// stops pointer hits outside it.
class RectMask2D : public Component {
public:
    RectTransform& rectTransform() const { return RequireRectTransform(gameObject()); }
};

}  // namespace engine::ui
