/*
 * Holds the engine's lists of enabled components as plain pointers it does not own, and turns them
 * into a picture once a frame in OnRender. Work handed in between frames (instanced batches, debug
 * shapes, overlays, screenshot and read requests) waits in member queues that OnRender uses up in
 * a fixed order. Visibility is settled before drawing, and DrawWorld then culls again for its own
 * camera and sorts everything into one list. Calls that can run other code mostly work on a copied
 * or swapped-out list, because that code may register, unregister or queue more.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/WorldDraw.h"

namespace engine {

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend) : _backend(std::move(backend)) {
    // The other methods use _backend without checking it, so a null argument is replaced by the
    // windowless backend here.
    if (!_backend) _backend = CreateNullRenderBackend();
}

RenderSystem::~RenderSystem() {
    // Renderers may outlive the system. Clearing the flag keeps their destructors from trying to
    // unregister later.
    for (Renderer* r : _renderers) r->_registered = false;
}

RenderSystem* RenderSystem::Current() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<RenderSystem>() : nullptr;
}

template <class T>
void RenderSystem::Add(std::vector<T*>& list, T& item) {
    // Registering twice keeps a single entry, and list order is registration order, which decides
    // the fallback camera in OnRender. The search is linear in the list's length.
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}
template <class T>
void RenderSystem::Remove(std::vector<T*>& list, T& item) {
    // Erasing a pointer that is not in the list does nothing, so a component may unregister both
    // when disabled and again when destroyed.
    std::erase(list, &item);
}

void RenderSystem::Register(Camera& c) { Add(_cameras, c); }
void RenderSystem::Unregister(Camera& c) { Remove(_cameras, c); }
void RenderSystem::Register(Renderer& r) {
    Add(_renderers, r);
    if (auto* trail = dynamic_cast<TrailRenderer*>(&r)) Add(_trails, *trail);
    // The flag lets loops over a copied list notice that a renderer has left the real one
    // meanwhile.
    r._registered = true;
}
void RenderSystem::Unregister(Renderer& r) {
    Remove(_renderers, r);
    if (auto* trail = dynamic_cast<TrailRenderer*>(&r)) Remove(_trails, *trail);
    r._registered = false;
}
void RenderSystem::Register(Light& l) { Add(_lights, l); }
void RenderSystem::Unregister(Light& l) { Remove(_lights, l); }
void RenderSystem::Register(Projector& p) { Add(_projectors, p); }
void RenderSystem::Unregister(Projector& p) { Remove(_projectors, p); }
void RenderSystem::Register(ParticleSystem& p) { Add(_particleSystems, p); }
void RenderSystem::Unregister(ParticleSystem& p) { Remove(_particleSystems, p); }

SubscriptionId RenderSystem::AddOverlay(int order, OverlayFn draw) {
    const SubscriptionId id = detail::NextSubscriptionId();
    // A null owner marks an overlay that stays until RemoveOverlay. The order value is only
    // applied when OnRender sorts.
    _overlays.push_back(Overlay{id, order, std::move(draw), nullptr});
    return id;
}

SubscriptionId RenderSystem::AddOverlay(const Object& owner, int order, OverlayFn draw) {
    const SubscriptionId id = detail::NextSubscriptionId();
    // The shared life state is kept rather than the object, so the destroyed flag can still be
    // read after the owner is gone.
    _overlays.push_back(Overlay{id, order, std::move(draw), owner.lifeState()});
    return id;
}

void RenderSystem::RemoveOverlay(SubscriptionId id) {
    std::erase_if(_overlays, [id](const Overlay& o) { return o.id == id; });
}

void RenderSystem::QueueInstanced(PrimitiveShape shape, const Color& color, std::shared_ptr<Texture2D> texture,
                                  int renderQueue, std::span<const Matrix4x4> matrices, bool castShadows) {
    // Batches are reused from frame to frame so steady instanced drawing does not allocate.
    if (_instancedUsed == _instanced.size()) _instanced.emplace_back();
    // _instancedUsed counts this frame's batches, and entries past it are leftovers kept for their
    // storage. After a frame with three batches, a frame with one overwrites entry 0 and DrawWorld
    // ignores entries 1 and 2.
    InstancedBatch& b = _instanced[_instancedUsed++];
    b.shape = shape;
    b.color = color;
    b.texture = std::move(texture);
    b.queue = renderQueue;
    // The matrices are copied, so the caller's span only has to live for this call; assign reuses
    // the capacity the vector already has.
    b.matrices.assign(matrices.begin(), matrices.end());
    // Calls are counted, not instances: one call with 500 matrices adds 1.
    ++_queuedCalls;
    if (castShadows) ++_queuedShadowCalls;
}

void RenderSystem::QueueDebugShape(const DebugShape& shape) { _debug.push_back(shape); }

void RenderSystem::RequestScreenshot(const std::string& path) { _screenshotRequests.push_back(path); }

void RenderSystem::OnInput() { _backend->PumpEvents(); }

void RenderSystem::UpdateVisibility() {
    // The enabled cameras' views are gathered afresh and compared in order with those of the last
    // pass, so a moved, added or removed camera makes the two lists differ.
    std::vector<CameraView> views;
    for (Camera* c : _cameras)
        if (c->isActiveAndEnabled()) views.push_back(CameraView::Of(*c));
    // A renderer whose box and cameras are as at its last test keeps that test's answer.
    const bool sameViews =
        views.size() == _views.size() && std::equal(views.begin(), views.end(), _views.begin(),
                                                    [](const CameraView& a, const CameraView& b) { return a.Same(b); });
    if (!sameViews) {
        _views = std::move(views);
        // Raising the version makes every renderer's cached answer stale at once, without visiting
        // the renderers.
        ++_viewsVersion;
    }
    // SetVisible runs listeners that may register or unregister renderers, which would invalidate
    // iteration over _renderers itself.
    const std::vector<Renderer*> list = _renderers;
    for (Renderer* r : list) {
        if (!r->_registered) continue;  // unregistered by a listener earlier in this pass
        bool visible = false;
        // A disabled renderer, or a frame with no enabled camera, counts as not visible and leaves
        // the cached test alone.
        if (r->isActiveAndEnabled() && !_views.empty()) {
            const Bounds b = r->worldBounds();
            Renderer::CullCache& cull = r->_cull;
            // Both halves of the key must match: the version covers camera changes, the box covers
            // the renderer's own movement or resizing.
            if (cull.views == _viewsVersion && SameBounds(cull.tested, b)) {
                visible = cull.visible;
            } else {
                for (const CameraView& v : _views)
                    if (v.Sees(b)) {
                        visible = true;
                        break;
                    }
                cull = Renderer::CullCache{b, _viewsVersion, visible};
            }
        }
        // Called for unchanged answers too; SetVisible returns early unless the value flips.
        r->SetVisible(visible);
    }
}

void RenderSystem::OnRender() {
    ++_framesRendered;
    // The reset must come before DrawWorld, which adds to these counters as it draws.
    _stats = FrameStats{};
    _stats.frame = Time::frameCount();
    // Debug shapes expire in real time, so the unscaled clock is used for them, while trails are
    // sampled with the scaled game time.
    const double now = Engine::Current().time().unscaledTime;

    {
        const std::vector<TrailRenderer*> trails = _trails;
        for (TrailRenderer* trail : trails)
            if (trail->_registered) trail->Sample(Time::time());
    }
    // Visibility listeners run here, before the camera is chosen, so a camera they switch on or
    // off already counts for this frame.
    UpdateVisibility();

    Camera* camera = Camera::main();
    if (!camera)
        for (Camera* c : _cameras)
            if (c->isActiveAndEnabled()) {
                camera = c;
                break;
            }

    _backend->ResetCounts();
    Color clear = Color::black;
    // Without a camera the settings are not read, and the screen is cleared to plain black.
    const WorldLighting light = camera ? WorldLighting::FromSettings() : WorldLighting{};
    if (camera) {
        clear = camera->backgroundColor * light.tint;
        // Tinting multiplies the background colour, so its alpha is set back to opaque afterwards.
        clear.a = 1.0f;
    }
    // Without anything to draw into, the world and the overlays are not drawn at all.
    const bool drawing = _backend->drawsFrames();
    _backend->BeginFrame(clear);
    // Gizmos queue debug shapes, so they must run before DrawWorld goes through _debug. They run
    // even when nothing is drawn, which keeps lastDebugShapes filled.
    if (_drawGizmos) DrawGizmos();
    if (camera && drawing) DrawWorld(*camera, light);

    // Debug shapes are drawn at least once, then kept while their time lasts.
    _drawnDebug = _debug;
    _stats.debugShapes = static_cast<int>(_drawnDebug.size());
    // With now at 11.98, a shape whose until is 12.0 stays and is drawn again next frame, while
    // one with the default until of 0 goes after this single frame.
    std::erase_if(_debug, [now](const DebugShape& s) { return s.until <= now; });
    // The batches have been drawn by now; setting the count to zero frees the slots for the next
    // frame but keeps their storage.
    _instancedUsed = 0;
    _stats.instancedCalls = _queuedCalls;
    _stats.instancedShadowCalls = _queuedShadowCalls;
    _queuedCalls = _queuedShadowCalls = 0;

    // Overlays of destroyed owners are purged even when nothing is drawn, so the list does not
    // grow without a window.
    std::erase_if(_overlays, [](const Overlay& o) { return o.owner && o.owner->destroyed; });
    if (drawing) {
        // An overlay may add or remove overlays while it draws, so a copy is sorted and walked.
        // The stable sort keeps overlays of equal order in the order they were added.
        std::vector<Overlay> overlays = _overlays;
        std::stable_sort(overlays.begin(), overlays.end(),
                         [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
        for (auto& o : overlays) {
            // The owner may have been destroyed by an overlay that ran earlier in this same loop.
            if (o.owner && o.owner->destroyed) continue;
            o.draw(*_backend);
            // A clip rectangle that one overlay leaves set must not crop the next one or the tool
            // interface.
            _backend->SetClipRect(nullptr);
        }
    }

    _backend->DrawImGui([this] { imGui.Invoke(); });

    std::vector<std::string> requests;
    // Captures have to happen before Present, while the finished frame can still be read. Only
    // paths that were written are recorded in _captured.
    requests.swap(_screenshotRequests);
    for (const auto& path : requests)
        if (_backend->CaptureFrame(path)) _captured.push_back(path);

    std::vector<TextureCallback> reads;
    // Swapping first means that a callback asking for another read gets it next frame instead of
    // changing the vector being walked.
    reads.swap(_frameReads);
    for (auto& done : reads) {
        auto texture = std::make_shared<Texture2D>(1, 1);
        // The callback runs in either case, with nullptr when the frame could not be read. The 1
        // by 1 texture is just a starting size for ReadFrame to replace.
        done(_backend->ReadFrame(*texture) ? texture : nullptr);
    }

    _backend->Present();
    // Counts are taken before the offscreen passes below, so those do not show up in the frame's
    // draw counts.
    _stats.draw = _backend->counts();

    std::vector<TextureCallback> offscreen;
    offscreen.swap(_renderToTexture);
    for (auto& done : offscreen) {
        auto texture = std::make_shared<Texture2D>(1, 1);
        // The target is cleared once per request with the colour chosen for the window, then the
        // enabled cameras draw over one another in registration order.
        bool ok = _backend->BeginOffscreen(_backend->width(), _backend->height(), clear);
        if (ok) {
            for (Camera* c : std::vector<Camera*>(_cameras))
                if (c->isActiveAndEnabled()) DrawWorld(*c, WorldLighting::FromSettings());
            ok = _backend->EndOffscreen(*texture);
        }
        done(ok ? texture : nullptr);
    }
}

void RenderSystem::RequestFrameRead(TextureCallback done) { _frameReads.push_back(std::move(done)); }

void RenderSystem::RequestRenderToTexture(TextureCallback done) { _renderToTexture.push_back(std::move(done)); }

void RenderSystem::DrawGizmos() {
    // Collected first: a gizmo call may create or destroy objects.
    std::vector<Ref<Component>> drawers;
    for (const auto& object : Engine::Current().objects()) {
        if (!object->activeInHierarchy()) continue;
        for (const auto& component : object->components())
            if (dynamic_cast<IDrawGizmos*>(component.get()) && component->isActiveAndEnabled())
                drawers.emplace_back(component.get());
    }
    // Get returns null for a component that an earlier gizmo call destroyed. The cast needs no
    // check because it already succeeded during collection.
    for (const Ref<Component>& drawer : drawers)
        if (Component* component = drawer.Get()) dynamic_cast<IDrawGizmos*>(component)->OnDrawGizmos();
}

// Everything visible to this camera is first reduced to an Item with its sort keys, then sorted,
// then drawn by kind. Instances are found again by batch and index, the other kinds through ptr.
void RenderSystem::DrawWorld(const Camera& camera, const WorldLighting& lighting) {
    WorldDraw draw(*_backend, camera, lighting);

    enum class Kind { Renderer, Particles, Projector, Instance };
    struct Item {
        int queue;
        int order;
        bool solid;
        float top;
        float depth;
        Kind kind;
        const void* ptr;
        std::size_t batch;
        std::size_t index;
        Vector3 center;
        float radius;
    };
    std::vector<Item> items;
    auto add = [&](int queue, int order, const Bounds& b, Kind kind, const void* ptr, std::size_t batch = 0,
                   std::size_t index = 0) {
        // Less than 0.1 units high counts as lying on the ground: a floor of height 0 is flat, a
        // crate of height 1 is solid.
        const bool flat = b.size().y < 0.1f;
        items.push_back(Item{queue, order, !flat, b.max().y, draw.Depth(b.center), kind, ptr, batch, index, {}, 0.0f});
    };

    const CameraView view = CameraView::Of(camera);
    for (Renderer* r : _renderers) {
        if (!r->isActiveAndEnabled()) continue;
        const Bounds b = r->worldBounds();
        // The renderer's visible flag is not enough here, as it means seen by at least one enabled
        // camera, not necessarily this one.
        if (view.Sees(b)) add(r->renderQueue(), r->sortingOrder, b, Kind::Renderer, r);
    }
    for (ParticleSystem* ps : _particleSystems) {
        if (!ps->isActiveAndEnabled() || ps->particleCount() == 0) continue;
        const Bounds b = ps->bounds();
        // A whole particle system is one item, so its particles are not sorted against other
        // objects one by one. Queue 3000 puts it after anything with a lower queue.
        if (view.Sees(b)) add(3000, 0, b, Kind::Particles, ps);
    }
    for (Projector* p : _projectors) {
        if (!p->isActiveAndEnabled() || !p->material) continue;
        Vector3 c;
        float radius = 0.0f;
        if (!p->GroundDisc(c, radius)) continue;
        // The box has no height, so the disc sorts as flat, and the 0.001 lift puts it after
        // ground at the same level: tops of 0 and 0.001 draw in that order when queue and sorting
        // order are equal.
        const Bounds b(c + Vector3(0, 0.001f, 0), Vector3(radius * 2, 0, radius * 2));
        if (!view.Sees(b)) continue;
        add(p->material->renderQueue(), 0, b, Kind::Projector, p);
        // The item just added is the last one; the disc is stored in it so that drawing need not
        // work it out again.
        items.back().center = c;
        items.back().radius = radius;
    }
    for (std::size_t bi = 0; bi < _instancedUsed; ++bi) {
        const InstancedBatch& batch = _instanced[bi];
        const Bounds local = PrimitiveBounds(batch.shape);
        for (std::size_t i = 0; i < batch.matrices.size(); ++i) {
            // Each matrix is culled and sorted by itself, so instances of one batch can be drawn
            // between other objects.
            const Bounds b = TransformBounds(batch.matrices[i], local);
            if (view.Sees(b)) add(batch.queue, 0, b, Kind::Instance, nullptr, bi, i);
        }
    }

    // Queue first; within it ground-flat things (lowest first) under solid ones (far first).
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        // Queue outranks everything: queue 2000 with order 5 still comes before queue 3000 with
        // order 0.
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.order != b.order) return a.order < b.order;
        if (a.solid != b.solid) return !a.solid;
        if (!a.solid && a.top != b.top) return a.top < b.top;
        // Flat items with equal tops get here too, and full ties keep the order in which they were
        // collected.
        return a.depth > b.depth;
    });

    for (const Item& it : items) {
        // The kind says which type ptr was stored from; it must be cast back to exactly that type.
        switch (it.kind) {
            case Kind::Renderer:
                static_cast<const Renderer*>(it.ptr)->Draw(draw);
                ++_stats.renderersDrawn;
                break;
            case Kind::Particles: {
                const auto* ps = static_cast<const ParticleSystem*>(it.ptr);
                // A particle's size is its diameter, so 0.4 gives a disc of radius 0.2.
                for (const auto& p : ps->particles()) draw.Disc(ps->WorldPosition(p), p.size * 0.5f, p.color);
                _stats.particlesDrawn += ps->particleCount();
                break;
            }
            case Kind::Projector: {
                const auto* p = static_cast<const Projector*>(it.ptr);
                const auto tex = p->material->mainTexture();
                draw.GroundDisc(it.center + Vector3(0, 0.001f, 0), it.radius, p->material->color(), tex.get());
                break;
            }
            case Kind::Instance: {
                const InstancedBatch& b = _instanced[it.batch];
                draw.Shape(b.shape, b.matrices[it.index], b.color, b.texture.get());
                ++_stats.instancesDrawn;
                break;
            }
        }
    }

    // Debug shapes on top of everything.
    for (const DebugShape& s : _debug) {
        switch (s.kind) {
            case DebugShapeKind::Line: draw.Line(s.a, s.b, s.color, s.color, 0.0f, 0.0f); break;
            case DebugShapeKind::Sphere: draw.Disc(s.a, s.radius, s.color, true); break;
            case DebugShapeKind::WireSphere:
                draw.WireCircle(s.a, Vector3::right, Vector3::up, s.radius, s.color);
                draw.WireCircle(s.a, Vector3::right, Vector3::forward, s.radius, s.color);
                draw.WireCircle(s.a, Vector3::up, Vector3::forward, s.radius, s.color);
                break;
            case DebugShapeKind::Cube:
                draw.Shape(PrimitiveShape::Box, Matrix4x4::TRS(s.a, Quaternion::identity, s.b), s.color);
                break;
            case DebugShapeKind::WireCube: {
                const Vector3 h = s.b * 0.5f;
                auto corner = [&](int i) {
                    // Bits 0, 1 and 2 of i pick the side on x, y and z: corner 5 (binary 101) is
                    // at +x, -y, +z.
                    return s.a + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
                };
                // Lines only go from a corner to one with a further bit set, so each of the 12
                // edges is drawn once: corner 0 starts three, corner 7 none.
                for (int i = 0; i < 8; ++i)
                    for (int bit : {1, 2, 4})
                        if (!(i & bit)) draw.Line(corner(i), corner(i | bit), s.color, s.color, 0.0f, 0.0f);
                break;
            }
        }
    }
    draw.Flush();
}

}  // namespace engine
