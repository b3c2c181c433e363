/*
 * Covers what drawable components share, and how meshes and sprites turn themselves into WorldDraw
 * calls. A renderer registers with the current RenderSystem while enabled; the system asks it for
 * worldBounds, reports the culling result through SetVisible and calls Draw. Materials sit in
 * slots that start out shared and are swapped for a private copy on first access through material
 * or materials. The vectors _materials and _ownCopy run in parallel and must keep the same length.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector4.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/WorldDraw.h"

namespace engine {

Bounds TransformBounds(const Transform& t, const Bounds& local) {
    return TransformBounds(Matrix4x4::TRS(t.position(), t.rotation(), t.lossyScale()), local);
}

Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) {
    // The result is the axis-aligned box around all eight transformed corners, so it can be larger
    // than the shape: a unit cube turned 45 degrees about y becomes about 1.41 wide in x and z.
    // Corner 0 seeds the box, and the loop adds the other seven.
    const Vector3 lo = local.min(), hi = local.max();
    Bounds out(m.MultiplyPoint3x4(lo), Vector3::zero);
    for (int i = 1; i < 8; ++i)
        out.Encapsulate(
            m.MultiplyPoint3x4(Vector3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z)));
    return out;
}

bool SameBounds(const Bounds& a, const Bounds& b) {
    // Components are compared exactly, without a tolerance, so even a tiny move makes the caches
    // that rely on this recompute.
    return a.center.x == b.center.x && a.center.y == b.center.y && a.center.z == b.center.z &&
           a.extents.x == b.extents.x && a.extents.y == b.extents.y && a.extents.z == b.extents.z;
}

Bounds Renderer::worldBounds() const {
    Bounds local;
    // Renderers that cannot give a local box use bounds() each time, with no caching.
    if (!LocalBounds(local)) return bounds();
    const std::uint64_t version = transform().worldVersion();
    BoundsCache& c = _boundsCache;
    // The local box is part of the key because it can change while the transform stands still, for
    // example when a sprite is swapped.
    if (!c.valid || c.transformVersion != version || !SameBounds(c.local, local)) {
        c.local = local;
        c.world = TransformBounds(transform(), local);
        c.transformVersion = version;
        c.valid = true;
    }
    return c.world;
}

Renderer::Renderer() : _materials{Material::defaultMaterial()}, _ownCopy{false} {}

Renderer::~Renderer() {
    // The flag is still set only if neither disabling nor destruction has unregistered the
    // renderer, and the system clears it when it goes first.
    if (_registered)
        if (RenderSystem* rs = RenderSystem::Current()) rs->Unregister(*this);
}

std::shared_ptr<Material> Renderer::sharedMaterial() const { return _materials.empty() ? nullptr : _materials.front(); }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (_materials.empty()) {
        _materials.push_back(std::move(material));
        _ownCopy.push_back(false);
    } else {
        _materials.front() = std::move(material);
        // The new material counts as shared, so the next call to material() copies it again.
        _ownCopy.front() = false;
    }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    _materials = std::move(materials);
    _ownCopy.assign(_materials.size(), false);
}

namespace {
std::shared_ptr<Material> OwnCopy(const std::shared_ptr<Material>& shared) {
    // A null slot yields a copy of the default material, so callers always get a material they can
    // change without affecting other renderers.
    auto copy = std::make_shared<Material>(shared ? *shared : *Material::defaultMaterial());
    copy->name = (shared ? shared->name : std::string("Default-Material")) + " (Instance)";
    return copy;
}
}  // namespace

// Even reading through this makes the copy and replaces the slot, which ends sharing for this
// renderer; sharedMaterial leaves the slot as it is. Later calls return the same copy until a new
// material is set.
std::shared_ptr<Material> Renderer::material() {
    if (_materials.empty()) {
        _materials.push_back(nullptr);
        _ownCopy.push_back(false);
    }
    if (!_ownCopy.front()) {
        _materials.front() = OwnCopy(_materials.front());
        _ownCopy.front() = true;
    }
    return _materials.front();
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    for (std::size_t i = 0; i < _materials.size(); ++i) {
        if (_ownCopy[i]) continue;
        _materials[i] = OwnCopy(_materials[i]);
        _ownCopy[i] = true;
    }
    // The vector is a copy but its pointers are the renderer's own materials: editing a material
    // shows, while replacing an element does not.
    return _materials;
}

int Renderer::renderQueue() const {
    const auto m = sharedMaterial();
    // An empty list and a null first slot both fall back to the default queue. Only the first
    // material decides.
    return m ? m->renderQueue() : Material::kDefaultRenderQueue;
}

void Renderer::SetVisible(bool visible) {
    if (visible == _visible) return;
    // Stored before anyone is told, so a listener that triggers the same change again returns at
    // the check above.
    _visible = visible;
    // Listeners may change the object's components: take the list first.
    const auto listeners = gameObject().GetComponents<VisibilityListener>();
    for (VisibilityListener* l : listeners) {
        if (visible)
            l->OnBecameVisible();
        else
            l->OnBecameInvisible();
    }
    if (visible)
        becameVisible.Invoke();
    else
        becameInvisible.Invoke();
}

void Renderer::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Register(*this);
}

void Renderer::OnDisable() {
    // Leaving the system comes first, so visibility listeners run with the renderer already out of
    // its lists.
    if (RenderSystem* rs = RenderSystem::Current()) rs->Unregister(*this);
    if (_visible) {
        // An object on its way out loses the flag silently; listeners hear of the change only when
        // the renderer is merely disabled.
        if (IsDestroying() || gameObject().IsDestroying())
            _visible = false;
        else
            SetVisible(false);
    }
}

void Renderer::OnDestroy() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Unregister(*this);
    _visible = false;
}

// ---------------------------------------------------------------- MeshRenderer

Color MeshRenderer::DefaultColor(PrimitiveShape shape) {
    switch (shape) {
        case PrimitiveShape::Box: return Color(0.62f, 0.55f, 0.45f);
        case PrimitiveShape::Sphere: return Color(0.90f, 0.55f, 0.20f);
        case PrimitiveShape::Cylinder: return Color(0.25f, 0.60f, 0.65f);
        case PrimitiveShape::Quad: return Color(0.80f, 0.80f, 0.80f);
        case PrimitiveShape::Plane: return Color(0.35f, 0.50f, 0.30f);
    }
    // Reached only for a value outside the named shapes.
    return Color::white;
}

MeshRenderer::MeshRenderer(PrimitiveShape shape_) : shape(shape_), color(DefaultColor(shape_)) {}
MeshRenderer::MeshRenderer(PrimitiveShape shape_, const Color& color_) : shape(shape_), color(color_) {}

Bounds MeshRenderer::bounds() const { return TransformBounds(transform(), PrimitiveBounds(shape)); }

bool MeshRenderer::LocalBounds(Bounds& local) const {
    local = PrimitiveBounds(shape);
    return true;
}

namespace {
// What a vegetation shader does with the sway values a plant writes into its material: the
// shape's top leans along the wind by the skew and bending, waving at the shake speed, its
// foot stays put.
Matrix4x4 FoliageLean(const Material& m) {
    // The property ids are looked up once, on the first call, and kept for later draws.
    static const int shakeId = Shader::PropertyToID("_FoliageShake");
    static const int zoneId = Shader::PropertyToID("_FoliageZoneApplicationAndTime");
    static const int windId = Shader::PropertyToID("_GlobalWind");
    if (!m.HasProperty(shakeId)) return Matrix4x4::identity;
    const Vector4 shake = m.GetVector(shakeId);  // (under water, skew, bending, speed)
    const Vector4 zone = m.GetVector(zoneId);    // (application x, y, time / 20, 0)
    // The stored time is divided by 20, so multiplying by 20 restores it before the speed is
    // applied.
    const float wave = std::sin(zone.z * 20.0f * shake.w);
    // The factor in brackets runs from 0.2 to 1, so the plant sways without crossing upright: skew
    // 1 and bending 1 give leans between 0.03 and 0.15. The clamp limits extreme material values.
    const float lean = std::clamp(0.15f * shake.y * shake.z * (0.6f + 0.4f * wave), -0.35f, 0.35f);
    Vector2 along(1.0f, 0.0f);
    if (Shader::HasGlobalVector(windId)) {
        const Vector4 w = Shader::GetGlobalVector(windId);
        // A wind vector of almost no length has no usable direction, so the lean stays along x.
        if (Vector2(w.x, w.y).magnitude() > 1e-4f) along = Vector2(w.x, w.y).normalized();
    }
    // Local y runs from -0.5 (foot) to 0.5 (top): x and z move by lean × (y + 0.5).
    Matrix4x4 shear = Matrix4x4::identity;
    // With lean 0.15 along x, the x shift is 0.15 × y + 0.075: nothing at the foot (y = -0.5) and
    // 0.15 at the top (y = 0.5). The wind's second component moves z.
    shear.m[0][1] = lean * along.x;
    shear.m[2][1] = lean * along.y;
    shear.m[0][3] = 0.5f * lean * along.x;
    shear.m[2][3] = 0.5f * lean * along.y;
    return shear;
}
}  // namespace

void MeshRenderer::Draw(WorldDraw& draw) const {
    const auto mat = sharedMaterial();
    const Color c = mat ? color * mat->color() : color;
    const auto tex = mat ? mat->mainTexture() : nullptr;
    const Transform& t = transform();
    Matrix4x4 m = Matrix4x4::TRS(t.position(), t.rotation(), t.lossyScale());
    // Being on the right, the lean acts on local points before scale, rotation and position do.
    if (mat) m = m * FoliageLean(*mat);
    draw.Shape(shape, m, c, tex.get(), mat ? mat->mainTextureOffset() : Vector2::zero,
               mat ? mat->mainTextureScale() : Vector2::one);
}

// ---------------------------------------------------------------- SpriteRenderer

namespace {
// Local corners of a sprite's quad (xy plane) and its uvs, bottom-left first, clockwise.
bool SpriteQuad(const Sprite& s, bool flipX, bool flipY, Vector3 corners[4], Vector2 uvs[4]) {
    // On false the corner and uv arrays are left unfilled, so callers must check the result before
    // using them.
    if (!s.texture || s.rect.width <= 0 || s.rect.height <= 0) return false;
    // Pixels become world units: a 64 pixel wide rect at 32 pixels per unit is 2 units wide, and a
    // pivot of 0.5 puts it from -1 to 1.
    const float w = s.rect.width / s.pixelsPerUnit, h = s.rect.height / s.pixelsPerUnit;
    const float x0 = -s.pivot.x * w, y0 = -s.pivot.y * h;
    corners[0] = Vector3(x0, y0, 0);
    corners[1] = Vector3(x0, y0 + h, 0);
    corners[2] = Vector3(x0 + w, y0 + h, 0);
    corners[3] = Vector3(x0 + w, y0, 0);
    const float tw = static_cast<float>(s.texture->width()), th = static_cast<float>(s.texture->height());
    // The rect is in texture pixels and is scaled to 0..1: x 64 and width 64 in a 256 wide texture
    // give u from 0.25 to 0.5.
    float u0 = s.rect.x / tw, u1 = (s.rect.x + s.rect.width) / tw;
    float v0 = s.rect.y / th, v1 = (s.rect.y + s.rect.height) / th;
    // Flipping swaps texture coordinates, not corners, so the outline and the pivot stay where
    // they are.
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    uvs[0] = Vector2(u0, v0);
    uvs[1] = Vector2(u0, v1);
    uvs[2] = Vector2(u1, v1);
    uvs[3] = Vector2(u1, v0);
    return true;
}
}  // namespace

Bounds SpriteRenderer::bounds() const {
    Bounds local;
    // With nothing to show, the box shrinks to a point at the object's position.
    if (!LocalBounds(local)) return Bounds(transform().position(), Vector3::zero);
    return TransformBounds(transform(), local);
}

bool SpriteRenderer::LocalBounds(Bounds& local) const {
    Vector3 c[4];
    Vector2 uv[4];
    if (!sprite || !SpriteQuad(*sprite, flipX, flipY, c, uv)) return false;
    local = Bounds(c[0], Vector3::zero);
    for (const auto& p : c) local.Encapsulate(p);
    return true;
}

void SpriteRenderer::Draw(WorldDraw& draw) const {
    Vector3 c[4];
    Vector2 uv[4];
    if (!sprite || !SpriteQuad(*sprite, flipX, flipY, c, uv)) return;
    // The loop overwrites the local corners with world positions, while the uvs keep matching them
    // by index.
    for (auto& p : c) p = transform().TransformPoint(p);
    const auto mat = sharedMaterial();
    const Color tint = mat ? color * mat->color() : color;
    draw.Polygon(c, transform().TransformDirection(Vector3::back), tint, true, sprite->texture.get(), uv, false);
}

}  // namespace engine
