/*
 * Converts points between world, viewport and screen space for a perspective camera, and tests
 * boxes against its view volume. Screen conversions pass through viewport space, where 0 to 1
 * spans the image, and z stays the depth in world units along the camera's local z axis. Camera
 * lookups read the current RenderSystem's list and search the scene only when there is no such
 * system. CameraView gathers pose and projection values once, so views can be compared and many
 * boxes tested against one.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/math/Bounds.h"
#include "engine/math/Mathf.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {
bool IsMain(const Camera* c) { return c->isActiveAndEnabled() && c->gameObject().CompareTag("MainCamera"); }
// Keeps the projection finite for points on the camera plane.
float SafeDepth(float z) {
    // The sign is kept so points just behind the camera stay behind it; exactly 0 counts as in
    // front.
    if (std::fabs(z) < 1e-6f) return z < 0.0f ? -1e-6f : 1e-6f;
    return z;
}
}  // namespace

Camera* Camera::main() {
    if (RenderSystem* rs = RenderSystem::Current()) {
        for (Camera* c : rs->cameras())
            if (IsMain(c)) return c;
        // The system's list is final: without a match there, the scene is not searched.
        return nullptr;
    }
    if (!Engine::HasCurrent()) return nullptr;
    for (Camera* c : FindObjectsOfType<Camera>())
        if (IsMain(c)) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    if (RenderSystem* rs = RenderSystem::Current()) {
        for (Camera* c : rs->cameras())
            if (c->isActiveAndEnabled()) out.push_back(c);
        return out;
    }
    if (!Engine::HasCurrent()) return out;
    for (Camera* c : FindObjectsOfType<Camera>())
        if (c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

void Camera::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Register(*this);
}
void Camera::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Unregister(*this);
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }
float Camera::aspect() const {
    const int h = pixelHeight();
    // A zero height gives a square aspect instead of a division by zero.
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

float Camera::TanHalfFov() const {
    // At 180 degrees the half angle reaches 90, where the tangent blows up; at 0 the projection
    // would divide by zero.
    const float fov = std::clamp(fieldOfView, 1e-3f, 179.0f);
    return std::tan(fov * 0.5f * Mathf::Deg2Rad);
}

Vector3 Camera::WorldToCameraPoint(const Vector3& world) const {
    // Only position and rotation are undone, not scale, so depth stays in world units.
    return Quaternion::Inverse(transform().rotation()) * (world - transform().position());
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 v = WorldToCameraPoint(world);
    const float z = SafeDepth(v.z);
    const float t = TanHalfFov();
    // At depth z the view reaches z * t up and down. With a 90 degree field of view t is 1, so a
    // point 5 up at depth 10 gives ndcY 0.5 and viewport y 0.75.
    const float ndcX = v.x / (z * t * aspect());
    const float ndcY = v.y / (z * t);
    // Returns the true depth, not the adjusted one: a negative z tells callers the point is behind
    // the camera, where x and y come out mirrored.
    return Vector3((ndcX + 1.0f) * 0.5f, (ndcY + 1.0f) * 0.5f, v.z);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const float t = TanHalfFov();
    const float ndcX = viewport.x * 2.0f - 1.0f;
    const float ndcY = viewport.y * 2.0f - 1.0f;
    // The offset grows with depth, so a viewport z of 0 gives the camera position whatever x and y
    // are.
    const Vector3 local(ndcX * viewport.z * t * aspect(), ndcY * viewport.z * t, viewport.z);
    return transform().position() + transform().rotation() * local;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    return Vector3(screen.x / static_cast<float>(std::max(pixelWidth(), 1)),
                   screen.y / static_cast<float>(std::max(pixelHeight(), 1)), screen.z);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    return Vector3(viewport.x * static_cast<float>(pixelWidth()), viewport.y * static_cast<float>(pixelHeight()),
                   viewport.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    const Vector3 onNear = ViewportToWorldPoint(Vector3(viewport.x, viewport.y, nearClipPlane));
    // The ray starts on the near plane, so nearClipPlane must not be 0: both points would coincide
    // and leave no direction.
    return Ray(onNear, onNear - transform().position());
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

bool Camera::CanSee(const Bounds& b) const { return CameraView::Of(*this).Sees(b); }

CameraView CameraView::Of(const Camera& camera) {
    const Transform& t = camera.transform();
    return CameraView{t.position(),         Quaternion::Inverse(t.rotation()),
                      camera.TanHalfFov(),  camera.aspect(),
                      camera.nearClipPlane, camera.farClipPlane};
}

bool CameraView::Same(const CameraView& o) const {
    // Exact comparison: the slightest change counts as a different view.
    return position.x == o.position.x && position.y == o.position.y && position.z == o.position.z &&
           inverseRotation.x == o.inverseRotation.x && inverseRotation.y == o.inverseRotation.y &&
           inverseRotation.z == o.inverseRotation.z && inverseRotation.w == o.inverseRotation.w &&
           tanHalfFov == o.tanHalfFov && aspect == o.aspect && nearClip == o.nearClip && farClip == o.farClip;
}

bool CameraView::Sees(const Bounds& b) const {
    const Vector3 lo = b.min(), hi = b.max();
    const float t = tanHalfFov;
    const float a = aspect;
    // Outside when every corner lies beyond the same plane of the view volume.
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the corner: 5 is binary 101, giving hi.x, lo.y, hi.z.
        const Vector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        const Vector3 v = inverseRotation * (corner - position);
        if (v.z < nearClip) ++outside[0];
        if (v.z > farClip) ++outside[1];
        // Multiplying by depth rather than dividing keeps corners at or behind the camera free of
        // special cases.
        if (v.x > v.z * t * a) ++outside[2];
        if (v.x < -v.z * t * a) ++outside[3];
        if (v.y > v.z * t) ++outside[4];
        if (v.y < -v.z * t) ++outside[5];
    }
    // Errs towards visible: a box outside the volume still passes if no single plane has all 8
    // corners beyond it.
    for (int n : outside)
        if (n == 8) return false;
    return true;
}

}  // namespace engine
