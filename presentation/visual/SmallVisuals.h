#pragma once
// Finishing touches on units, projectiles and props, each working on its own object: dust
// under moving units, lights that follow the effects setting, billboards and parallax,
// texture scrolling, team colouring of enemy units, a hit effect that electrifies what is
// near, flickering projectors and fixed render orders.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

class UnitBase;
class LevelCameraController;
namespace engine {
class Camera;
class Light;
class MeshFilter;
class ParticleSystem;
class Renderer;
class SkinnedMeshRenderer;
}  // namespace engine

// Dust whose opacity shows whether its unit is moving: 0.25 standing, 0.75 moving.
class Dust : public engine::Component {
public:
    engine::Ref<UnitBase> UnitOwner;
    int GroundLayer = 0;  // carried, not read
    float YieldTime = 0.1f;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Task Sample();
    bool _yield = false;
    engine::Ref<engine::ParticleSystem> _particleSystem;
};

// A light (or, without one, its own object) shown only while the effects setting is on.
class FireLightSettings : public engine::Component {
public:
    engine::Ref<engine::Light> Light;

protected:
    void Start() override;
};

// Stands `offset` in front of its target, towards the main camera.
class OffsetByCameraZ : public engine::Component {
public:
    engine::Ref<engine::Camera> main;
    float offset = 10.0f;
    engine::Ref<engine::GameObject> target;
    bool UpdateValue = false;

protected:
    void Start() override;
    void Update() override;

private:
    void Place(const engine::Transform& from);
};

// Once per play of its particle system, past 0.2 s, adds an electric material to every
// renderer within 2.2 units on its layers.
class OnShockWaveColision : public engine::Component {
public:
    static constexpr float Radius = 2.2f;
    static constexpr float ActivationTime = 0.2f;

    int e = 0;  // layer mask
    std::shared_ptr<engine::Material> electricMat;

protected:
    void Start() override;
    void Update() override;

private:
    void Electrify();
    engine::Ref<engine::ParticleSystem> _ps;
    bool _activate = false;
};

// A background that drifts against the camera rig's movement.
class ParallaxBackground : public engine::Component {
public:
    engine::Ref<::LevelCameraController> LevelCameraController;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Vector3 _startPos;
    engine::Vector3 _diffPos;
};

// Keeps its offset from a target at the physics rate.
class PointFollowTargetForCamera : public engine::Component {
public:
    engine::Vector3 offset;
    float smoothing = 5.0f;  // carried, not read
    engine::Ref<engine::GameObject> target;

protected:
    void Start() override;
    void FixedUpdate() override;
};

// A glow quad turned to face the camera, with a chosen world direction as its up.
class ProjectileGlow : public engine::Component {
public:
    enum class Axis { up = 0, down = 1, left = 2, right = 3, forward = 4, back = 5 };

    engine::Ref<engine::Camera> referenceCamera;
    bool reverseFace = false;
    Axis axis = Axis::up;

protected:
    void Awake() override;
    void Update() override;
};

// Keeps a projectile's light just above the level's ground.
class ProjectileLight : public engine::Component {
public:
    float HeightWorld = 0.46f;  // carried, not read

protected:
    void Update() override;
};

// A heat glow set from outside that cools by 0.1 a second.
class HotSurface : public engine::Component {
public:
    float Hot() const { return _hot; }
    void SetHot(float hot) { _hot = hot; }
    std::shared_ptr<engine::Material> Mat() const { return _mat; }

protected:
    void Start() override;
    void Update() override;

private:
    float _hot = 0.0f;
    std::shared_ptr<engine::Material> _mat;
    engine::Ref<engine::Renderer> r;
};

// Turned as the camera rig is.
class LookAtCamera : public engine::Component {
public:
    bool PositionIsStatic = false;
    void LookAtCameraMacro();

protected:
    void Start() override;
};

// Scrolls its renderer's texture with game time.
class AddOffsetToUV : public engine::Component {
public:
    float _scrollSpeed = 0.5f;
    engine::Vector2 _scrollSpeedXY = engine::Vector2::zero;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Renderer> _rend;
};

// Makes particles bounce off the level's floor.
class AssignLevelFloorToParticle : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> _particle;
    // Editor: takes the particle system on the same object.
    void FillVariables();

protected:
    void Awake() override;
};

// Enemy units wear the second texture.
class ChangeTexture : public engine::Component {
public:
    std::vector<std::shared_ptr<engine::Texture2D>> texture;

protected:
    void Start() override;
};

// Enemy units' renderers take the red material.
class ChangeUnitMaterialByTeamSide : public engine::Component {
public:
    std::vector<engine::Ref<engine::Renderer>> _renderersToChangeMaterial;
    std::shared_ptr<engine::Material> RedColorMaterial;

protected:
    void Start() override;
};

// Enemy units' meshes are swapped, index by index.
class ChangeUnitMeshesByTeamSide : public engine::Component {
public:
    std::vector<engine::Ref<engine::MeshFilter>> RenderersToChangeMaterial;
    std::vector<std::shared_ptr<engine::Mesh>> NewMeshes;
    std::vector<engine::Ref<engine::SkinnedMeshRenderer>> SkinnedRenderersToChangeMaterial;
    std::vector<std::shared_ptr<engine::Mesh>> NewSkinnedMeshes;

protected:
    void Start() override;
};

// Flips its projector on and off every `time` seconds.
class WFX_LightProjectorFlicker : public engine::Component {
public:
    float time = 0.05f;
    float timer = 0.0f;

protected:
    void Start() override;

private:
    engine::Task Flicker();
};

// Fixed render queues for the renderer's own materials, in order.
class SetRenderQueue : public engine::Component {
public:
    std::vector<int> m_queues{3000};

protected:
    void Awake() override;
};

// The name mark of enemy units.
bool IsEnemyName(const std::string& name);
