#pragma once
// Immediate drawing calls: instanced meshes, screenshots, debug lines and gizmo shapes.
// All of them queue work for the current engine's rendering system and are drawn (or, with
// the headless backend, recorded) in this frame's render step; without a system they do
// nothing.
#include <span>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class Graphics {
public:
    static constexpr int kMaxInstances = 1023;
    // Draws `mesh` once per matrix (this frame only), with the material's colour and texture
    // as they are now. More than 1023 matrices throw std::invalid_argument.
    static void DrawMeshInstanced(const Mesh& mesh, int submeshIndex, const Material& material,
                                  std::span<const Matrix4x4> matrices,
                                  ShadowCastingMode castShadows = ShadowCastingMode::On, bool receiveShadows = true);
};

class ScreenCapture {
public:
    // Writes this frame, as shown (world, UI and tools), to a PNG file at the end of its
    // render step. superSize is accepted and ignored. Headless there is nothing to capture:
    // the request is logged and dropped.
    static void CaptureScreenshot(const std::string& path, int superSize = 1);
};

class Debug {
public:
    // Drawn for `duration` seconds of real time (0: this frame).
    static void DrawLine(const Vector3& start, const Vector3& end, const Color& color = Color::white,
                         float duration = 0.0f, bool depthTest = true);
    static void DrawRay(const Vector3& start, const Vector3& direction, const Color& color = Color::white,
                        float duration = 0.0f, bool depthTest = true);
};

class Gizmos {
public:
    static Color color();
    static void SetColor(const Color& c);
    static void DrawLine(const Vector3& from, const Vector3& to);
    static void DrawRay(const Vector3& from, const Vector3& direction);
    static void DrawSphere(const Vector3& center, float radius);
    static void DrawWireSphere(const Vector3& center, float radius);
    static void DrawCube(const Vector3& center, const Vector3& size);
    static void DrawWireCube(const Vector3& center, const Vector3& size);
};

}  // namespace engine
