/*
 * Keeps fake shadows in step with the light and the unit, and plays hit ripples from a fixed pool.
 * The two shadow classes work alone each frame: one writes to a private material, the other moves
 * a folder and counter-turns a projector. For ripples, Start fills the pool, Hit gives a free
 * ShieldObject its point and activates it, and that object later hides itself, which makes it free
 * again.
 */
#include "presentation/visual/Shadows.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector4.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

using engine::Vector3;

namespace {
float CosDegrees(float degrees) { return std::cos(degrees * engine::Mathf::Deg2Rad); }
}  // namespace

// ---------------------------------------------------------------- Shadow

void Shadow::Start() {
    // The material is copied so that the offset written in Update moves this shadow alone. Without
    // a renderer or a material _mat stays null and Update does nothing.
    if (engine::MeshRenderer* renderer = GetComponent<engine::MeshRenderer>(); renderer && renderer->sharedMaterial()) {
        _mat = std::make_shared<engine::Material>(*renderer->sharedMaterial());
        renderer->SetSharedMaterial(_mat);
    }
    if (engine::Light* light = engine::FindObjectOfType<engine::Light>()) _light = &light->gameObject();
    _startPos = transform().localPosition();
}

void Shadow::Update() {
    engine::GameObject* light = _light.Get();
    if (!_mat || !light) return;
    static const int offsetId = engine::Shader::PropertyToID("_Offset");
    const Vector3 right = transform().right();
    // The cosine runs from 1 (parallel) through 0 (square) to -1 (opposed), so each offset part
    // stays within 0.5 of zero. At 60 degrees c1 is 0.5 and the offset's x is 0.25.
    const float c1 = CosDegrees(Vector3::Angle(right, light->transform().up()));
    const float c2 = CosDegrees(Vector3::Angle(right, light->transform().right()));
    _mat->SetVector(offsetId, engine::Vector4(0.5f * c1, 0.5f * c2, 0.0f, 0.0f));
    // Added to the start position, not the current one, so the shift does not build up from frame
    // to frame.
    if (CanShadowMove) transform().SetLocalPosition(_startPos + Vector3(0.05f * c1, 0.0f, 0.05f * c2));
}

// ---------------------------------------------------------------- ShadowUnitController

engine::Transform* ShadowUnitController::ShadowPos() const {
    engine::GameObject* o = shadowPos.Get();
    if (!o) engine::Log::Error(NoPosError);
    return o ? &o->transform() : nullptr;
}

engine::Transform* ShadowUnitController::ShadowFolder() const {
    engine::GameObject* o = shadowFolder.Get();
    if (!o) engine::Log::Error(NoFolderError);
    return o ? &o->transform() : nullptr;
}

engine::Transform* ShadowUnitController::ShadowProjector() {
    if (engine::GameObject* o = shadowProjector.Get()) return &o->transform();
    engine::Transform* folder = ShadowFolder();
    engine::Projector* projector =
        folder ? folder->gameObject().GetComponentInChildren<engine::Projector>(true) : nullptr;
    if (!projector) {
        engine::Log::Error(NoProjectorError);
        return nullptr;
    }
    // Kept, so the search under the folder is not repeated while this object lives.
    shadowProjector = &projector->gameObject();
    return &projector->transform();
}

void ShadowUnitController::ShowShadow(bool status) {
    if (engine::Transform* folder = ShadowFolder()) folder->gameObject().SetActive(status);
}

void ShadowUnitController::Update() {
    engine::Transform* folder = ShadowFolder();
    engine::Transform* pos = ShadowPos();
    if (folder && pos) folder->SetPosition(pos->position());
    // Without a folder the projector can only be the one set by hand.
    if (!folder && !shadowProjector) return;
    if (engine::Transform* projector = ShadowProjector()) {
        const Vector3 e = projector->localEulerAngles();
        // Minus the unit's yaw cancels its turn: at a yaw of 30 the projector's local z is -30.
        projector->SetLocalEulerAngles(Vector3(e.x, e.y, -transform().localEulerAngles().y));
    }
}

// ---------------------------------------------------------------- ShieldAnimation

void ShieldAnimation::Start() {
    if (!Shield || !*Shield || PoolSize <= 0) return;
    for (int i = 0; i < PoolSize; ++i) {
        engine::GameObject* copy =
            engine::Instantiate(*Shield, transform().position(), engine::Quaternion::identity, &transform());
        if (!copy) continue;
        if (ShieldObject* shield = copy->GetComponent<ShieldObject>()) _shields.emplace_back(shield);
    }
}

void ShieldAnimation::Hit(const Vector3& point) {
    const Vector3 own = transform().position();
    for (const auto& ref : _shields) {
        ShieldObject* shield = ref.Get();
        if (!shield || shield->gameObject().activeSelf()) continue;
        // With the unit at (0, 0, 0), a hit at (0, 1, 2) becomes (0, 5, 10): same direction,
        // further out. It is set before activation so that the ripple does not start out facing an
        // earlier hit.
        shield->SetHitPoint(own + (point - own) * 5.0f);
        shield->gameObject().SetActive(true);
        return;
    }
}

// ---------------------------------------------------------------- ShieldObject

void ShieldObject::OnEnable() { StartCoroutine(HideLater()); }

engine::Task ShieldObject::HideLater() {
    co_await engine::WaitForSeconds(AnimationTime);
    gameObject().SetActive(false);
}

// Repeated each physics step because the point is fixed in the world while the unit may move or
// turn.
void ShieldObject::FixedUpdate() { transform().LookAt(_hitPoint); }
