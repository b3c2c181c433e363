#pragma once
// Lights and projectors. The world drawing shades with the sun (RenderSettings::sun(), else
// the first enabled directional light) and draws each projector as a disc on the ground.
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::white;
    float intensity = 1.0f;
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1.0f;
    float shadowBias = 0.05f;
    float range = 10.0f;
    float spotAngle = 30.0f;

    void OnEnable() override;
    void OnDisable() override;
};

// Casts its material's texture (or colour) along its forward axis; drawn as a disc where that
// axis meets the ground (y = 0), sized by the field of view or the orthographic size.
class Projector : public Component {
public:
    std::shared_ptr<Material> material;
    float nearClipPlane = 0.1f;
    float farClipPlane = 100.0f;
    float fieldOfView = 60.0f;
    float aspectRatio = 1.0f;
    bool orthographic = false;
    float orthographicSize = 10.0f;

    // Where the disc lies and its radius; false when the axis misses the ground in range.
    bool GroundDisc(Vector3& center, float& radius) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
