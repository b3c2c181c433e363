/*
 * Lights and projectors are registered with the current RenderSystem while enabled, and a
 * projector's forward axis is intersected with the plane y = 0.
 */
#include "engine/render/Light.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void Light::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Register(*this);
}
void Light::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Unregister(*this);
}

void Projector::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Register(*this);
}
void Projector::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Unregister(*this);
}

bool Projector::GroundDisc(Vector3& center, float& radius) const {
    const Vector3 origin = transform().position();
    const Vector3 dir = transform().forward();
    // Rejects level or upward axes, which also keeps the division below away from zero.
    if (dir.y >= -1e-4f) return false;
    // From height 10 with dir.y = -0.5 the distance is 20; a 60 degree field of view then gives
    // radius 20 * tan(30°), about 11.5.
    const float distance = -origin.y / dir.y;
    if (distance < nearClipPlane || distance > farClipPlane) return false;
    center = origin + dir * distance;
    radius = orthographic ? orthographicSize : distance * std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    return radius > 0.0f;
}

}  // namespace engine
