/*
 * Gives units, projectiles and scenery their small visual effects through components that do not
 * call one another. Most follow one pattern: Awake or Start finds a renderer, camera or particle
 * system, and Update, where there is one, writes a position, colour or material value from it.
 * Shared state comes from outside, through the camera rig, the level and the effects setting, and
 * a missing object usually means the step is skipped. The team components read object names once
 * in Start, so a name must carry the enemy mark before then.
 */
#include "presentation/visual/SmallVisuals.h"

#include <algorithm>
#include <string>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "foundation/GameControllers.h"
#include "foundation/StaticVariableHolder.h"
#include "match/Level.h"
#include "presentation/LevelCameraController.h"
#include "units/kinds/UnitBase.h"

using engine::Vector3;

// The mark may stand anywhere in the name, and case counts: "Big Enemy_1" matches, "enemy_1" does
// not.
bool IsEnemyName(const std::string& name) { return name.find("Enemy_") != std::string::npos; }

// ---------------------------------------------------------------- Dust

void Dust::Start() { _particleSystem = gameObject().GetComponentInChildren<engine::ParticleSystem>(true); }

void Dust::Update() {
    // The flag lets one sample run at a time, so a new one starts only after the last has waited
    // out YieldTime.
    if (!_yield) StartCoroutine(Sample());
}

engine::Task Dust::Sample() {
    _yield = true;
    engine::ParticleSystem* ps = _particleSystem.Get();
    UnitBase* unit = UnitOwner.Get();
    if (ps && unit) {
        const engine::NavMeshAgent* agent = unit->Agent();
        // Normalizing drops the speed, leaving about 1 for a moving agent and 0 for a still one.
        // Slow and fast units therefore both get 0.25 + 0.5 * 1 = 0.75 opacity; a unit without an
        // agent counts as still.
        const float moving = agent ? agent->velocity().normalized().magnitude() : 0.0f;
        ps->main.startColor = engine::Color(1.0f, 1.0f, 1.0f, 0.25f + 0.5f * moving);
    }
    co_await engine::WaitForSeconds(YieldTime);
    _yield = false;
}

// ---------------------------------------------------------------- FireLightSettings

void FireLightSettings::Start() {
    // Read once, so a later change of the setting does not reach an object that has already
    // started.
    const bool on = StaticVariableHolder::EffectsSettings();
    if (engine::Light* light = Light.Get())
        light->SetEnabled(on);
    else
        gameObject().SetActive(on);
}

// ---------------------------------------------------------------- OffsetByCameraZ

void OffsetByCameraZ::Place(const engine::Transform& from) {
    engine::Camera* camera = main.Get();
    if (!camera) return;
    // The shift runs against the camera's view direction, not along the line to the camera. With a
    // forward of (0, 0, 1) and an offset of 10, a target at z 20 gives z 10.
    transform().SetPosition(from.position() - camera->transform().forward() * offset);
}

void OffsetByCameraZ::Start() {
    if (!main) main = engine::Camera::main();
    engine::GameObject* t = target.Get();
    Place(t ? t->transform() : transform());
}

void OffsetByCameraZ::Update() {
    engine::GameObject* t = target.Get();
    // A target is required here: placing from its own position every frame would push the object
    // further towards the camera each time. Start does that just once.
    if (UpdateValue && t) Place(t->transform());
}

// ---------------------------------------------------------------- OnShockWaveColision

void OnShockWaveColision::Start() { _ps = GetComponent<engine::ParticleSystem>(); }

void OnShockWaveColision::Update() {
    engine::ParticleSystem* ps = _ps.Get();
    if (!ps) return;
    // A threshold with a latch, so a long frame that jumps past 0.2 still fires. Times of 0.1,
    // 0.25, 0.4 and then 0.05 after a restart give: wait, fire, nothing, ready again.
    if (ps->time() > ActivationTime) {
        if (_activate) return;
        _activate = true;
        Electrify();
    } else {
        _activate = false;  // ready for the next play
    }
}

void OnShockWaveColision::Electrify() {
    if (!electricMat) return;
    for (engine::Collider* collider : engine::Physics::OverlapSphere(transform().position(), Radius, e)) {
        engine::Renderer* renderer = collider->gameObject().GetComponent<engine::Renderer>();
        if (!renderer) continue;
        // Once per object: a replay must not pile the material up.
        std::vector<std::shared_ptr<engine::Material>> materials = renderer->sharedMaterials();
        if (std::find(materials.begin(), materials.end(), electricMat) != materials.end()) continue;
        // Added after the existing materials, which keep their places. This is a local list, so it
        // has to be handed back to the renderer.
        materials.push_back(electricMat);
        renderer->SetSharedMaterials(std::move(materials));
    }
}

// ---------------------------------------------------------------- ParallaxBackground

void ParallaxBackground::Start() { _startPos = transform().position(); }

void ParallaxBackground::Update() {
    Vector3 base = Vector3::zero;
    if (!LevelCameraController) {
        LevelCameraController = ::LevelCameraController::Instance();
        // The rig's position when first seen is the base: that frame does not move.
        if (::LevelCameraController* rig = LevelCameraController.Get()) base = rig->LocalPosition();
    }
    ::LevelCameraController* rig = LevelCameraController.Get();
    if (!rig) return;
    // After the first frame the base is zero, so the drift is a tenth of the rig's whole local
    // position: a rig at x 20 gives 2.
    const Vector3 d = (rig->LocalPosition() - base) / 10.0f;
    // Eases towards the new drift, closing 40 % of the gap in a frame of 0.016 s.
    _diffPos = Vector3::Lerp(_diffPos, d, 25.0f * engine::Time::deltaTime());
    const engine::Transform& r = rig->transform();
    Vector3 p = _startPos - r.up() * _diffPos.y - r.right() * _diffPos.x;
    // The rig's up axis may be tilted, so the height is put back and only x and z drift.
    p.y = _startPos.y;
    transform().SetPosition(p);
}

// ---------------------------------------------------------------- PointFollowTargetForCamera

void PointFollowTargetForCamera::Start() {
    // The placement in the scene sets the distance and overwrites any offset entered by hand;
    // without a target the entered value stays.
    if (engine::GameObject* t = target.Get()) offset = transform().position() - t->transform().position();
}

void PointFollowTargetForCamera::FixedUpdate() {
    if (engine::GameObject* t = target.Get()) transform().SetPosition(t->transform().position() + offset);
}

// ---------------------------------------------------------------- ProjectileGlow

namespace {
Vector3 AxisDirection(ProjectileGlow::Axis axis) {
    switch (axis) {
        case ProjectileGlow::Axis::up: return Vector3::up;
        case ProjectileGlow::Axis::down: return Vector3::down;
        case ProjectileGlow::Axis::left: return Vector3::left;
        case ProjectileGlow::Axis::right: return Vector3::right;
        case ProjectileGlow::Axis::forward: return Vector3::forward;
        case ProjectileGlow::Axis::back: return Vector3::back;
    }
    // Reached only by a value outside the enum, such as a number cast to it.
    return Vector3::up;
}
}  // namespace

void ProjectileGlow::Awake() {
    if (!referenceCamera) referenceCamera = engine::Camera::main();
}

void ProjectileGlow::Update() {
    engine::Camera* camera = referenceCamera.Get();
    if (!camera) return;
    const engine::Quaternion q = camera->transform().rotation();
    // Looking along the camera's own axis keeps the quad parallel to the view plane wherever it is
    // on screen. The chosen axis is turned by the camera's rotation too, so `up` means the
    // camera's up, not the world's.
    transform().LookAt(transform().position() + q * (reverseFace ? Vector3::forward : Vector3::back),
                       q * AxisDirection(axis));
}

// ---------------------------------------------------------------- ProjectileLight

void ProjectileLight::Update() {
    GameControllers* hub = GameControllers::Instance();
    ::Level* level = hub ? hub->Level.Get() : nullptr;
    if (!level) return;
    Vector3 p = transform().position();
    // Only the height is replaced, each frame, so the light stays on the ground while x and z are
    // left as they are: a level height of 0 gives 0.1.
    p.y = level->GetLevelHeight() + 0.1f;
    transform().SetPosition(p);
}

// ---------------------------------------------------------------- HotSurface

void HotSurface::Start() {
    r = GetComponent<engine::Renderer>();
    engine::Renderer* renderer = r.Get();
    if (!renderer || !renderer->sharedMaterial()) return;
    // A private copy, so heating this surface does not light up others that share the material.
    _mat = std::make_shared<engine::Material>(*renderer->sharedMaterial());
    _mat->SetFloat("_Fresnel", 0.0f);
    renderer->SetSharedMaterial(_mat);
}

void HotSurface::Update() {
    if (!_mat) return;
    static const int fresnel = engine::Shader::PropertyToID("_Fresnel");
    _mat->SetFloat(fresnel, _hot);
    // Cooling comes after the write, so a new value shows for one frame before it drops; from 1 it
    // takes ten seconds to reach 0. Clamping also happens here: SetHot(3) is written once as 3,
    // then continues from 1.
    _hot = engine::Mathf::Clamp(_hot - 0.1f * engine::Time::deltaTime(), 0.0f, 1.0f);
}

// ---------------------------------------------------------------- LookAtCamera

void LookAtCamera::Start() {
    // Done before turning, because it steps back 5 units along the object's own original forward.
    if (!PositionIsStatic) transform().SetPosition(transform().position() - transform().forward() * 5.0f);
    LookAtCameraMacro();
}

// Three full turns change nothing, so the result is the rig's rotation. It is copied once per
// call; a rig that turns later needs another call.
void LookAtCamera::LookAtCameraMacro() {
    if (::LevelCameraController* rig = ::LevelCameraController::Instance())
        transform().SetRotation(engine::Quaternion::Euler(-360.0f, -360.0f, -360.0f) * rig->transform().rotation());
}

// ---------------------------------------------------------------- AddOffsetToUV

void AddOffsetToUV::Start() { _rend = GetComponent<engine::Renderer>(); }

void AddOffsetToUV::Update() {
    engine::Renderer* renderer = _rend.Get();
    if (!renderer) return;
    const float t = engine::Time::time();
    // A zero vector selects the single horizontal speed: at 4 s a speed of 0.5 gives (2, 0). The
    // offset comes from total time, not from added steps, so frame rate does not affect it.
    const engine::Vector2 offset =
        _scrollSpeedXY == engine::Vector2::zero ? engine::Vector2(t * _scrollSpeed, 0.0f) : _scrollSpeedXY * t;
    renderer->material()->SetMainTextureOffset(offset);
}

// ---------------------------------------------------------------- AssignLevelFloorToParticle

void AssignLevelFloorToParticle::FillVariables() { _particle = GetComponent<engine::ParticleSystem>(); }

void AssignLevelFloorToParticle::Awake() {
    GameControllers* hub = GameControllers::Instance();
    ::Level* level = hub ? hub->Level.Get() : nullptr;
    engine::ParticleSystem* ps = _particle.Get();
    // The level must already be in the hub when this object wakes, since the plane is not set
    // later.
    if (level && ps) ps->collision.SetPlane(0, &level->transform());
}

// ---------------------------------------------------------------- team side

void ChangeTexture::Start() {
    UnitBase* unit = gameObject().GetComponentInParent<UnitBase>(true);
    const engine::Transform* parent = unit ? unit->transform().parent() : nullptr;
    // Here the mark is looked for on the parent of the unit's object, whereas the two components
    // below check their own object's name. Two textures are needed because index 1 is used.
    if (!parent || !IsEnemyName(parent->gameObject().name()) || texture.size() < 2) return;
    if (engine::MeshRenderer* renderer = GetComponent<engine::MeshRenderer>())
        renderer->material()->SetMainTexture(texture[1]);
}

void ChangeUnitMaterialByTeamSide::Start() {
    if (!IsEnemyName(gameObject().name())) return;
    for (const auto& ref : _renderersToChangeMaterial)
        if (engine::Renderer* renderer = ref.Get()) renderer->SetSharedMaterial(RedColorMaterial);
}

void ChangeUnitMeshesByTeamSide::Start() {
    if (!IsEnemyName(gameObject().name())) return;
    // Only indices that have a new mesh: the lists are index-matched by hand in the template.
    for (std::size_t i = 0; i < RenderersToChangeMaterial.size() && i < NewMeshes.size(); ++i)
        if (engine::MeshFilter* filter = RenderersToChangeMaterial[i].Get()) filter->SetSharedMesh(NewMeshes[i]);
    // Skinned meshes have their own pair of lists, cut to the shorter one. An empty renderer slot
    // is skipped but still uses up its index, so later pairs stay matched.
    for (std::size_t i = 0; i < SkinnedRenderersToChangeMaterial.size() && i < NewSkinnedMeshes.size(); ++i)
        if (engine::SkinnedMeshRenderer* skinned = SkinnedRenderersToChangeMaterial[i].Get())
            skinned->SetSharedMesh(NewSkinnedMeshes[i]);
}

// ---------------------------------------------------------------- WFX_LightProjectorFlicker

void WFX_LightProjectorFlicker::Start() {
    timer = time;
    StartCoroutine(Flicker());
}

engine::Task WFX_LightProjectorFlicker::Flicker() {
    auto toggle = [this] {
        if (engine::Projector* projector = GetComponent<engine::Projector>())
            projector->SetEnabled(!projector->enabled());
    };
    // The first flip comes at once, so the projector starts in the opposite of its saved state.
    toggle();
    for (;;) {
        co_await engine::NextFrame();
        timer -= engine::Time::deltaTime();
        if (timer <= 0.0f) {
            // Restarting from the full time allows one flip per frame at most and drops the
            // overshoot: with 0.05 s and frames of 0.02 s, it flips every third frame, or 0.06 s.
            timer = time;
            toggle();
        }
    }
}

// ---------------------------------------------------------------- SetRenderQueue

void SetRenderQueue::Awake() {
    engine::Renderer* renderer = GetComponent<engine::Renderer>();
    if (!renderer) return;
    const std::vector<std::shared_ptr<engine::Material>> materials = renderer->materials();
    // Stops at the shorter list, so with the single default entry only the first material changes
    // and the rest keep their queues.
    for (std::size_t i = 0; i < materials.size() && i < m_queues.size(); ++i) materials[i]->SetRenderQueue(m_queues[i]);
}
