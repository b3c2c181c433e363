/*
 * Small, independent interface behaviours that share no state with one another. Several read
 * another element each frame and write a position or transparency derived from it. The others
 * build an outline into a mesh, detect that a scroll view has been dragged, and cycle the frames
 * of a loading icon. Their start-up steps take the components and starting values that the later
 * updates depend on.
 */
#include "ui/menu/InterfaceComponents.h"

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "foundation/GameControllers.h"
#include "presentation/TouchInputController.h"

namespace MainMenu {

namespace {
engine::Color WithAlpha(engine::Color c, float a) {
    c.a = a;
    return c;
}
}  // namespace

// CopyUIPosition.

void CopyUIPosition::Start() { _transform = &engine::ui::RequireRectTransform(gameObject()); }

void CopyUIPosition::Update() {
    if (!CopyFrom || !_transform) return;
    const engine::Vector2 from = CopyFrom->anchoredPosition();
    const engine::Vector2 own = _transform->anchoredPosition();
    // The single-axis cases write back this element's own value on the other axis, so it can still
    // be moved freely there.
    switch (CurrentAxis) {
        case Axis::XY: _transform->SetAnchoredPosition(from); break;
        case Axis::X: _transform->SetAnchoredPosition(engine::Vector2(from.x, own.y)); break;
        case Axis::Y: _transform->SetAnchoredPosition(engine::Vector2(own.x, from.y)); break;
    }
}

// Alpha followers.

void ImageAlphaFromText::Start() {
    _img = GetComponent<engine::ui::Image>();
    if (_img) _startAlpha = _img->color().a;
}

void ImageAlphaFromText::Update() {
    if (!_img || !_text) return;
    // Scales the alpha taken at start, not the current one, so the fade does not compound over
    // frames. A start of 0.5 with the text at 0.4 gives 0.2, and a text back at 1 restores 0.5.
    _img->SetColor(WithAlpha(_img->color(), _text->color().a * _startAlpha));
}

void OutlineAlphaFromText::Start() {
    _text = GetComponent<engine::ui::Text>();
    // The text and the outline are both taken from this same object; without either, Update does
    // nothing.
    _outline = GetComponent<engine::ui::Outline>();
    if (_outline) _startAlpha = _outline->effectColor().a;
}

void OutlineAlphaFromText::Update() {
    if (!_outline || !_text) return;
    _outline->SetEffectColor(WithAlpha(_outline->effectColor(), _text->color().a * _startAlpha));
}

void ShadowAlphaFromText::Start() {
    _text = GetComponent<engine::ui::Text>();
    _shadow = GetComponent<engine::ui::Shadow>();
    if (_shadow) _startAlpha = _shadow->effectColor().a;
}

void ShadowAlphaFromText::Update() {
    if (!_shadow || !_text) return;
    _shadow->SetEffectColor(WithAlpha(_shadow->effectColor(), _text->color().a * _startAlpha));
}

// CustomOutline.

void CustomOutline::ModifyMesh(std::vector<engine::ui::UIVertex>& vertices) {
    if (!IsActive()) return;
    vertices.reserve(vertices.size() * 5);
    // The glint is applied before the outline passes add vertices, so the loop meets just the
    // element's own.
    if (glintEffect) {
        const engine::Color32 glint(glintColor);
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const int corner = static_cast<int>(i % 6);
            for (int j = -glintWidth; j <= glintWidth; ++j) {
                // The double remainder wraps negative sums into 0 to 5. With glintVertex 0 and
                // glintWidth 1, j = -1 gives 5, so corners 5, 0 and 1 of each group of six are
                // coloured. A width of 3 or more reaches all six.
                if ((((j + glintVertex) % 6) + 6) % 6 == corner) {
                    vertices[i].color = glint;
                    break;
                }
            }
        }
    }
    const engine::Color32 colour(effectColor());
    const float s = m_size;
    // The straight offsets are 1.5 times the size to roughly match the diagonals, whose length is
    // about 1.41 times it. For a size of 2 that is 3 against 2.83.
    const float offsets[8][2] = {{s, s},           {s, -s},          {-s, s},           {-s, -s},
                                 {0.0f, 1.5f * s}, {1.5f * s, 0.0f}, {-1.5f * s, 0.0f}, {0.0f, -1.5f * s}};
    // Each pass covers what the one before appended: the element itself ends up last, on top.
    std::size_t start = 0;
    for (const auto& o : offsets) {
        const std::size_t end = vertices.size();
        ApplyShadow(vertices, colour, start, end, o[0], o[1]);
        start = end;
    }
}

// LockScrollViewByVelocity.

void LockScrollViewByVelocity::Start() { _scrollRect = GetComponent<engine::ui::ScrollRect>(); }

engine::Vector2 LockScrollViewByVelocity::ContentPosition() const {
    engine::ui::RectTransform* content = _scrollRect ? _scrollRect->content() : nullptr;
    return content ? content->anchoredPosition() : engine::Vector2::zero;
}

void LockScrollViewByVelocity::Update() {
    _movePos = ContentPosition();
    const int height = engine::Screen::height();
    // The distance is taken as a share of the screen height: 60 units at a height of 1000 give
    // 0.06, which passes the 0.05 threshold below.
    Ds = height > 0 ? engine::Vector2::Distance(_startPos, _movePos) / static_cast<float>(height) : 0.0f;
    // Latches for the rest of the drag: scrolling back near the start does not clear it, the end
    // of the touch does.
    if (OnDrag && !PrevMoved && Ds > 0.05f) PrevMoved = true;
    // Registration is retried each frame until the touch controller exists, then the flag prevents
    // adding the listeners twice. The measuring above must stay before this return to keep running
    // afterwards.
    if (_alreadyAddListeners) return;
    GameControllers* hub = GameControllers::Instance();
    TouchInputController* touch = hub ? hub->TouchInputController.Get() : nullptr;
    if (!touch) return;
    touch->EventBegan().AddListener(*this, [this](engine::Vector3) {
        _startPos = ContentPosition();
        OnDrag = true;
    });
    touch->EventEnded().AddListener(*this, [this](engine::Vector3) {
        _startPos = ContentPosition();
        OnDrag = false;
        PrevMoved = false;
    });
    _alreadyAddListeners = true;
}

// RotateLoadingIcon.

void RotateLoadingIcon::Awake() {
    _rect = &engine::ui::RequireRectTransform(gameObject());
    _image = GetComponent<engine::ui::Image>();
}

void RotateLoadingIcon::OnEnable() { StartCoroutine(Cycle()); }

// Stops the cycle so that the next enable starts a single new one, again from the first frame.
void RotateLoadingIcon::OnDisable() { StopAllCoroutines(); }

engine::Task RotateLoadingIcon::Cycle() {
    // Without frames there is nothing to show, and the remainder below would divide by zero.
    if (Frames.empty()) co_return;
    std::size_t index = 0;
    if (_image) _image->SetSprite(Frames[index]);
    while (true) {
        co_await engine::WaitForSeconds(FrameTime);
        index = (index + 1) % Frames.size();
        if (_image) _image->SetSprite(Frames[index]);
    }
}

}  // namespace MainMenu
