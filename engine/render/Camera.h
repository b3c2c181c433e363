#pragma once
// A perspective camera looking along its transform's +z with +y up.
//
// Spaces:
//   screen    pixels, origin bottom-left, y up; z is the distance in front of the camera
//             along its forward axis (world units);
//   viewport  the screen normalised to 0..1 on x and y, z as for the screen.
// Points behind the camera project mirrored, with a negative z.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Bounds;
class Camera;

// What a camera sees, taken once (pose, field of view, clip planes, the screen's aspect) so
// that many boxes can be tested against it without reading the camera again.
struct CameraView {
    Vector3 position;
    Quaternion inverseRotation;
    float tanHalfFov = 0.0f;
    float aspect = 1.0f;
    float nearClip = 0.0f;
    float farClip = 0.0f;

    static CameraView Of(const Camera& camera);
    // Whether any part of the box is inside the view volume, as Camera::CanSee.
    bool Sees(const Bounds& worldBounds) const;
    // Exactly the same view (not within a tolerance, as Vector3's == is).
    bool Same(const CameraView& other) const;
};

class Camera : public Component {
public:
    // The first enabled camera, on an active object tagged "MainCamera", in the order the
    // cameras were enabled; nullptr when there is none.
    static Camera* main();
    static std::vector<Camera*> allCameras();

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    float depth = 0.0f;

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // From the near plane through the screen point (z ignored).
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;

    // World point to camera space (x right, y up, z forward).
    Vector3 WorldToCameraPoint(const Vector3& world) const;
    // Whether any part of the box is inside the view volume.
    bool CanSee(const Bounds& worldBounds) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct CameraView;
    float TanHalfFov() const;
};

}  // namespace engine
