/*
 * Turns immediate drawing calls into requests on the current RenderSystem, so nothing is drawn
 * here. Debug and gizmo calls share the Queue helper, which packs them into one DebugShape record
 * with an expiry time, while instanced meshes and screenshots go to the system directly. Without a
 * current system the drawing calls are silently dropped, and a screenshot request leaves a
 * warning. The gizmo colour is the one piece of state kept between calls.
 */
#include "engine/render/Graphics.h"

#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {
// Stays in force across calls and frames until SetColor replaces it; a queued shape keeps its own
// copy.
Color g_gizmoColor = Color::white;

// Unscaled, so shape lifetimes ignore the game's time scale.
double Now() { return Engine::HasCurrent() ? Engine::Current().time().unscaledTime : 0.0; }

void Queue(DebugShapeKind kind, const Vector3& a, const Vector3& b, float radius, const Color& color,
           float duration = 0.0f, bool depthTest = true) {
    RenderSystem* rs = RenderSystem::Current();
    if (!rs) return;
    DebugShape s;
    s.kind = kind;
    s.a = a;
    s.b = b;
    s.radius = radius;
    s.color = color;
    // A negative duration counts as zero. Queued at 12.0 with duration 2, a shape gets until =
    // 14.0; with 0 it gets 12.0.
    s.until = Now() + (duration > 0.0f ? duration : 0.0f);
    s.depthTest = depthTest;
    rs->QueueDebugShape(s);
}
}  // namespace

void Graphics::DrawMeshInstanced(const Mesh& mesh, int /*submeshIndex*/, const Material& material,
                                 std::span<const Matrix4x4> matrices, ShadowCastingMode castShadows,
                                 bool /*receiveShadows*/) {
    // Checked before the system lookup, so an oversized batch throws even when nothing is
    // rendering: 1023 matrices pass, 1024 throw.
    if (matrices.size() > static_cast<std::size_t>(kMaxInstances))
        throw std::invalid_argument("DrawMeshInstanced: " + std::to_string(matrices.size()) +
                                    " instances, at most 1023 per call");
    RenderSystem* rs = RenderSystem::Current();
    if (!rs || matrices.empty()) return;
    // Every mode but Off is passed on as plain casting, TwoSided and ShadowsOnly included.
    rs->QueueInstanced(mesh.shape, material.color(), material.mainTexture(), material.renderQueue(), matrices,
                       castShadows != ShadowCastingMode::Off);
}

void ScreenCapture::CaptureScreenshot(const std::string& path, int /*superSize*/) {
    RenderSystem* rs = RenderSystem::Current();
    if (!rs) {
        Log::Warning("screenshot " + path + " not taken: nothing is rendering");
        return;
    }
    rs->RequestScreenshot(path);
}

void Debug::DrawLine(const Vector3& start, const Vector3& end, const Color& color, float duration, bool depthTest) {
    Queue(DebugShapeKind::Line, start, end, 0.0f, color, duration, depthTest);
}

void Debug::DrawRay(const Vector3& start, const Vector3& direction, const Color& color, float duration,
                    bool depthTest) {
    // The direction is not normalised: its length is the ray's length.
    Queue(DebugShapeKind::Line, start, start + direction, 0.0f, color, duration, depthTest);
}

Color Gizmos::color() { return g_gizmoColor; }
void Gizmos::SetColor(const Color& c) { g_gizmoColor = c; }
void Gizmos::DrawLine(const Vector3& from, const Vector3& to) {
    Queue(DebugShapeKind::Line, from, to, 0.0f, g_gizmoColor);
}
void Gizmos::DrawRay(const Vector3& from, const Vector3& direction) {
    Queue(DebugShapeKind::Line, from, from + direction, 0.0f, g_gizmoColor);
}
void Gizmos::DrawSphere(const Vector3& center, float radius) {
    Queue(DebugShapeKind::Sphere, center, Vector3::zero, radius, g_gizmoColor);
}
void Gizmos::DrawWireSphere(const Vector3& center, float radius) {
    Queue(DebugShapeKind::WireSphere, center, Vector3::zero, radius, g_gizmoColor);
}
void Gizmos::DrawCube(const Vector3& center, const Vector3& size) {
    // For cubes the second vector carries the size, not an end point.
    Queue(DebugShapeKind::Cube, center, size, 0.0f, g_gizmoColor);
}
void Gizmos::DrawWireCube(const Vector3& center, const Vector3& size) {
    Queue(DebugShapeKind::WireCube, center, size, 0.0f, g_gizmoColor);
}

}  // namespace engine
