/*
 * Turns the registered canvases into screen-space triangles. Each pass first brings the layout up
 * to date, then walks the root canvases for their graphics, turns the meshes into draw items and
 * sends these to a 2D target. Layout and the graphics list are both cached against edit numbers
 * read from the transforms, so an unchanged tree costs a comparison instead of a rebuild. The pass
 * is started either by OnRender or, once the system is an overlay, by the render system calling
 * Draw. Layout has to come before the draw list, which reads the rects and transforms that layout
 * has set.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputModuleSource.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

namespace {

// Parents are synced before their children. The descent stops at a child without a RectTransform,
// so rects further below such a child are not reached.
void SyncSubtree(Transform& t) {
    for (Transform* child : t.children())
        if (auto* r = child->gameObject().GetComponent<RectTransform>()) {
            r->Sync();
            SyncSubtree(*child);
        }
}

// The latest edit of the make-up of `t`'s subtree, or of the pose of anything below `t`.
std::uint64_t SubtreeVersion(const Transform& t) {
    // The version of `t` itself is left out, so moving only a root canvas does not cause a new
    // layout, while moving anything under it does.
    std::uint64_t v = t.contentVersion();
    for (const Transform* child : t.children()) v = std::max({v, child->version(), SubtreeVersion(*child)});
    return v;
}

// Without `a` there is no limit yet and `b` is the result. Rects that do not meet give an empty
// rect instead of an inverted one: x ranges 0 to 10 and 20 to 30 give x0 = 20 and x1 = 10, which
// is raised to 20, so the width is 0.
std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    const float x0 = Mathf::Max(a->xMin(), b.xMin()), y0 = Mathf::Max(a->yMin(), b.yMin());
    const float x1 = Mathf::Min(a->xMax(), b.xMax()), y1 = Mathf::Min(a->yMax(), b.yMax());
    return Rect::MinMaxRect(x0, y0, Mathf::Max(x0, x1), Mathf::Max(y0, y1));
}

// The graphics under `t` in draw order. Masks are listed apart (each with the mask above it)
// and an entry names its innermost one, so clips can be worked out again as things move.
void Visit(Transform& t, Canvas* root, const GroupState& inherited, int mask, int& depth, UIGraphicsList& out) {
    GameObject& go = t.gameObject();
    if (!go.activeInHierarchy() || !go.IsAlive()) return;
    // A disabled canvas hides its whole subtree, not just the graphics on its own object.
    if (auto* c = go.GetComponent<Canvas>(); c && !c->enabled()) return;
    // `group` and `mask` are per-call copies, so what one child adds does not reach its siblings.
    // `depth` is shared by reference and keeps counting across the whole canvas.
    GroupState group = inherited;
    for (CanvasGroup* g : go.GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        // The reset comes before this group's own values are applied, so they still count. An
        // inherited alpha of 0.5 and a group alpha of 0.8 give 0.4; with the flag set, the 0.5 is
        // dropped first.
        if (g->ignoreParentGroups()) group = GroupState{};
        group.alpha *= g->alpha();
        group.interactable = group.interactable && g->interactable();
        group.blocksRaycasts = group.blocksRaycasts && g->blocksRaycasts();
    }
    // Masks are handled before the graphics, so a mask also clips graphics on its own object. A
    // mask is pushed after the one above it, so a parent index is smaller than the mask's own;
    // CollectGraphics depends on that order.
    for (RectMask2D* m : go.GetComponents<RectMask2D>())
        if (m->enabled()) {
            out.masks.push_back(UIGraphicsList::Mask{m, mask});
            mask = static_cast<int>(out.masks.size()) - 1;
        }
    for (Graphic* g : go.GetComponents<Graphic>())
        if (g->isActiveAndEnabled()) {
            out.entries.push_back(UIGraphicEntry{g, root, depth++, group, std::nullopt});
            out.entryMasks.push_back(mask);
        }
    // Children come after their parent's graphics and so draw over them.
    for (Transform* child : t.children()) Visit(*child, root, group, mask, depth, out);
}

// The latest edit of the make-up of anything in `t`'s subtree (poses left out).
std::uint64_t SubtreeContent(const Transform& t) {
    // Unlike SubtreeVersion this ignores movement, so an animated element does not force the
    // graphics list to be walked again.
    std::uint64_t v = t.contentVersion();
    for (const Transform* child : t.children()) v = std::max(v, SubtreeContent(*child));
    return v;
}

}  // namespace

UISystem::UISystem() {
    // Canvases enabled before the system existed.
    if (!Engine::HasCurrent()) return;
    for (const auto& o : Engine::Current().objects()) {
        if (!o->IsAlive() || !o->activeInHierarchy()) continue;
        for (Canvas* c : o->GetComponents<Canvas>())
            if (c->isActiveAndEnabled()) Register(*c);
    }
}

UISystem::~UISystem() = default;

UISystem* UISystem::Get() { return Engine::HasCurrent() ? Engine::Current().GetSystem<UISystem>() : nullptr; }

UISystem& UISystem::Ensure(Engine& engine) {
    if (auto* s = engine.GetSystem<UISystem>()) return *s;
    return *engine.AddSystem<UISystem>();
}

Vector2 UISystem::screenSize() const {
    if (_hasScreenSize) return _screenSize;
    if (_drawing) return Vector2(static_cast<float>(_drawing->width()), static_cast<float>(_drawing->height()));
    if (_target) return Vector2(static_cast<float>(_target->width()), static_cast<float>(_target->height()));
    return Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

void UISystem::Register(Canvas& canvas) {
    if (std::find(_canvases.begin(), _canvases.end(), &canvas) != _canvases.end()) return;
    // Order 0 means no number was given yet, as NextOrder starts at 1. A canvas that registers
    // again keeps its first number and so its place among equal sorting orders.
    if (canvas._order == 0) canvas._order = NextOrder();
    _canvases.push_back(&canvas);
}

void UISystem::Unregister(Canvas& canvas) { std::erase(_canvases, &canvas); }

std::vector<Canvas*> UISystem::RootCanvasesInDrawOrder() const {
    std::vector<Canvas*> roots;
    for (Canvas* c : _canvases)
        if (c->IsAlive() && c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    // World canvases are drawn first and so lie beneath the overlay ones. Equal sorting orders
    // fall back to the registration number, which keeps the order steady when `_canvases` is
    // reshuffled by canvases leaving and returning.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        const bool wa = a->renderMode() == RenderMode::WorldSpace, wb = b->renderMode() == RenderMode::WorldSpace;
        if (wa != wb) return wa;
        if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
        return a->registrationOrder() < b->registrationOrder();
    });
    return roots;
}

void UISystem::UpdateLayout() {
    // The layout is run again only for what changed since the last run: every canvas when the
    // screen did, else the canvases with an edit in them.
    const std::vector<Canvas*> roots = RootCanvasesInDrawOrder();
    // `_layout.subtrees` may be indexed below only because `all` is true whenever the roots
    // differ; otherwise both lists have the same length.
    const bool all = !_layout.kept || !detail::SameValue(_layout.screen, screenSize()) || _layout.roots != roots;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        Canvas* c = roots[i];
        if (!all && SubtreeVersion(c->transform()) == _layout.subtrees[i]) continue;
        RectTransform& rt = c->rectTransform();
        rt.Sync();
        LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
        SyncSubtree(rt.transform());
        ++_layoutRuns;
    }
    // What the layout now stands on, its own edits included.
    _layout.screen = screenSize();
    _layout.roots = roots;
    _layout.subtrees.resize(roots.size());
    // Read after every canvas is laid out, since layout edits raise these numbers. Values taken
    // before the run would make the next call see its own edits as changes and lay out again.
    for (std::size_t i = 0; i < roots.size(); ++i) _layout.subtrees[i] = SubtreeVersion(roots[i]->transform());
    _layout.kept = true;
}

std::vector<UIGraphicEntry> UISystem::CollectGraphics() const {
    // The list is asked for by every pointer test: it is walked again only after an edit of
    // what is in it, and only the masks' clips are worked out each time.
    const std::vector<Canvas*> roots = RootCanvasesInDrawOrder();
    UIGraphicsList& list = _graphics;
    bool same = list.valid && list.roots == roots;
    std::vector<std::uint64_t> contents(roots.size());
    for (std::size_t i = 0; i < roots.size(); ++i) {
        contents[i] = SubtreeContent(roots[i]->transform());
        // Once `same` is false the right side is not evaluated, so a stored list of another length
        // is not read past its end.
        same = same && contents[i] == list.contents[i];
    }
    if (!same) {
        list.entries.clear();
        list.entryMasks.clear();
        list.masks.clear();
        for (Canvas* c : roots) {
            // Depth restarts at 0 for each root, and -1 says that no mask is above it.
            int depth = 0;
            Visit(c->transform(), c, GroupState{}, -1, depth, list);
        }
        list.roots = roots;
        list.contents = std::move(contents);
        list.valid = true;
    }
    std::vector<std::optional<Rect>> clips(list.masks.size());
    for (std::size_t i = 0; i < list.masks.size(); ++i) {
        const UIGraphicsList::Mask& m = list.masks[i];
        // The parent's clip is already final here because of its smaller index, so one forward
        // pass handles nesting of any depth.
        clips[i] = Intersect(m.parent >= 0 ? clips[static_cast<std::size_t>(m.parent)] : std::nullopt,
                             m.mask->rectTransform().screenRect());
    }
    // Clips go into the copy only; the cached entries stay without them, as mask rects can move
    // without invalidating the list.
    std::vector<UIGraphicEntry> out = list.entries;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (const int mask = list.entryMasks[i]; mask >= 0) out[i].clip = clips[static_cast<std::size_t>(mask)];
    return out;
}

std::vector<UIDrawItem> UISystem::BuildDrawList() const {
    std::vector<UIDrawItem> items;
    const TextBase* caretText = nullptr;
    if (EventSystem* es = EventSystem::current())
        if (GameObject* selected = es->currentSelectedGameObject())
            if (auto* field = selected->GetComponent<InputField>(); field && field->isFocused())
                caretText = field->textComponent();
    for (const UIGraphicEntry& e : CollectGraphics()) {
        if (e.group.alpha <= 0.0f) continue;
        const Graphic* g = e.graphic;
        std::vector<UIVertex> mesh = g->mesh();
        if (mesh.empty()) continue;
        g->rectTransform().SyncChain();
        const Transform& t = g->transform();
        // The transform is reduced to an origin and three axis vectors, so each vertex needs only
        // a weighted sum. With o = (100, 50), ex = (2, 0) and ey = (0, 2), the vertex (3, 4) lands
        // on (106, 58).
        const Vector3 o = t.TransformPoint(Vector3::zero);
        const Vector3 ex = t.TransformPoint(Vector3::right) - o;
        const Vector3 ey = t.TransformPoint(Vector3::up) - o;
        const Vector3 ez = t.TransformPoint(Vector3::forward) - o;
        const bool world = e.canvas && e.canvas->renderMode() == RenderMode::WorldSpace;
        if (world && !_camera.worldToScreen) continue;
        bool visible = true;
        for (UIVertex& v : mesh) {
            const Vector3 w = o + ex * v.position.x + ey * v.position.y + ez * v.position.z;
            if (world) {
                Vector2 s;
                // One vertex that cannot be projected drops the whole graphic; it is not cut at
                // the edge of the view.
                if (!_camera.worldToScreen(w, s)) {
                    visible = false;
                    break;
                }
                v.position = Vector3(s.x, s.y, 0.0f);
            } else {
                v.position = Vector3(w.x, w.y, 0.0f);
            }
            // Adding 0.5 rounds to nearest before the cast truncates: 255 at a group alpha of 0.5
            // gives 127.5, then 128.
            v.color.a = static_cast<uint8_t>(v.color.a * Mathf::Clamp01(e.group.alpha) + 0.5f);
        }
        if (!visible) continue;
        items.push_back(UIDrawItem{g, g->mainTexture(), std::move(mesh), e.clip});
        // Added right after its text, the caret draws over it but under later graphics. A text
        // skipped above gets no caret here.
        if (g == caretText) AddCaret(items, *caretText, e, o, ex, ey, world);
    }
    return items;
}

// A blinking bar after the last character of the focused input field's text.
void UISystem::AddCaret(std::vector<UIDrawItem>& items, const TextBase& text, const UIGraphicEntry& e, Vector3 o,
                        Vector3 ex, Vector3 ey, bool world) const {
    // Shown in the first half of each second: at 12.3 the remainder 0.3 draws it, at 12.7 it is
    // hidden. Unscaled time keeps it blinking while the game is paused.
    if (std::fmod(Time::unscaledTime(), 1.0f) >= 0.5f) return;
    const TextLayout& layout = text.layout();
    const Vector2 origin = text.blockOrigin();
    // Used when the layout has no lines: one font height below the block's origin.
    Vector2 bottom(origin.x + text.lineOffset(0), origin.y - text.fontSizeInUnits());
    float height = text.fontSizeInUnits();
    if (!layout.lines.empty()) {
        const std::size_t last = layout.lines.size() - 1;
        const TextLine& line = layout.lines[last];
        // `line.top` counts downwards while y points up, hence the subtraction. Origin (10, 100),
        // offset 0, width 40, top 20 and height 16 put the bottom at (50, 64) and the upper edge
        // at y = 80.
        bottom = Vector2(origin.x + text.lineOffset(last) + line.width, origin.y - line.top - line.height);
        height = line.height;
    }
    std::vector<UIVertex> quad;
    AddQuad(quad, bottom, bottom + Vector2(2.0f, height), Color32(text.color() * text.tint()));
    for (UIVertex& v : quad) {
        const Vector3 w = o + ex * v.position.x + ey * v.position.y;
        Vector2 s(w.x, w.y);
        if (world && !_camera.worldToScreen(w, s)) return;
        v.position = Vector3(s.x, s.y, 0.0f);
        v.color.a = static_cast<uint8_t>(v.color.a * Mathf::Clamp01(e.group.alpha) + 0.5f);
    }
    items.push_back(UIDrawItem{&text, nullptr, std::move(quad), e.clip});
}

namespace {
void DrawItems(Draw2D& target, const std::vector<UIDrawItem>& items) {
    std::vector<Vertex2D> vertices;
    for (const UIDrawItem& item : items) {
        // The clip is set for every item, also to none, so that one item's clip does not carry
        // over to the next.
        if (item.clip)
            target.SetClipRect(&*item.clip);
        else
            target.SetClipRect(nullptr);
        vertices.clear();
        vertices.reserve(item.vertices.size());
        for (const UIVertex& v : item.vertices)
            vertices.push_back(Vertex2D{Vector2(v.position.x, v.position.y), Color(v.color), v.uv0});
        target.DrawTriangles(item.texture, vertices);
    }
    target.SetClipRect(nullptr);
}
}  // namespace

void UISystem::Draw(Draw2D& target) {
    // While this is set, screenSize() reports this target's size unless one was set explicitly, so
    // layout and drawing agree on it. It is cleared afterwards because the target is only borrowed
    // for the call.
    _drawing = &target;
    UpdateLayout();
    DrawItems(target, BuildDrawList());
    _drawing = nullptr;
}

void UISystem::OnRender() {
    if (_overlay) {
        // The overlay is not drawn where nothing is shown; the layout still follows the frame.
        if (_overlayOf && !_overlayOf->backend().drawsFrames()) UpdateLayout();
        return;
    }
    // Layout runs even with no target, so rects stay current for anything that reads them.
    UpdateLayout();
    if (_drawOnRender && _target) DrawItems(*_target, BuildDrawList());
}

void UISystem::DrawAsOverlayOf(RenderSystem& render, int order) {
    // The first call wins: a later one with another render system or order changes nothing, which
    // also prevents the UI being drawn twice a frame.
    if (_overlay) return;
    _overlay = true;
    _overlayOf = &render;
    // Both systems live as long as their engine, so the capture cannot dangle.
    render.AddOverlay(order, [this](Draw2D& target) { Draw(target); });
}

UICamera MainCameraProjection() {
    UICamera camera;
    camera.worldToScreen = [](const Vector3& world, Vector2& screen) {
        // The main camera is looked up at each call, so a change of main camera is followed
        // without setting the projection again.
        Camera* c = Camera::main();
        if (!c) return false;
        const Vector3 p = c->WorldToScreenPoint(world);
        if (p.z <= 0.0f) return false;  // behind the camera
        screen = Vector2(p.x, p.y);
        return true;
    };
    camera.screenPointToRay = [](Vector2 screen, Vector3& origin, Vector3& direction) {
        Camera* c = Camera::main();
        if (!c) return false;
        const Ray ray = c->ScreenPointToRay(Vector3(screen.x, screen.y, 0.0f));
        origin = ray.origin;
        direction = ray.direction;
        return true;
    };
    return camera;
}

UISystem& InstallUI(Engine& engine) {
    UISystem& ui = UISystem::Ensure(engine);
    EventSystem& events = EventSystem::Ensure(engine);
    // Each step here keeps what is already in place, so a projection or input source set earlier
    // survives and a repeated call adds nothing twice. Render and input systems are connected only
    // if the engine has them by now; calling again after adding one connects it.
    if (!ui.camera().worldToScreen) ui.SetCamera(MainCameraProjection());
    if (auto* render = engine.GetSystem<RenderSystem>()) ui.DrawAsOverlayOf(*render);
    if (engine.GetSystem<InputSystem>() && !events.inputSource())
        events.SetInputSource(std::make_unique<InputModuleSource>());
    return ui;
}

}  // namespace engine::ui
