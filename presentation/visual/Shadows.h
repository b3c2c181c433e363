#pragma once
// Fake shadows and hit ripples on units and props: Shadow moves a blob shadow's shader offset
// (and optionally the blob) with the scene light's angle; ShadowUnitController keeps a unit's
// projector shadow under the unit without turning with it; ShieldAnimation shows a short
// ripple on the unit's armour facing where a hit landed, from a fixed pool of ripples.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Task.h"
#include "engine/math/Vector3.h"

namespace engine {
class Material;
}

class Shadow : public engine::Component {
public:
    bool CanShadowMove = false;

    std::shared_ptr<engine::Material> Mat() const { return _mat; }

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::GameObject> _light;
    std::shared_ptr<engine::Material> _mat;
    engine::Vector3 _startPos;
};

class ShadowUnitController : public engine::Component {
public:
    static constexpr const char* NoFolderError = "You not insert object into Shadow Folder variable :( ";
    static constexpr const char* NoPosError = "You not insert object into Shadow Pos variable :( ";
    static constexpr const char* NoProjectorError = " Not find Shadow Projector in Shadow Folder :( ";

    // Each getter logs an error when its object is missing.
    engine::Transform* ShadowPos() const;
    void SetShadowPos(engine::Transform* t) { shadowPos = t ? &t->gameObject() : nullptr; }
    engine::Transform* ShadowFolder() const;
    void SetShadowFolder(engine::Transform* t) { shadowFolder = t ? &t->gameObject() : nullptr; }
    // Found under the folder when not set.
    engine::Transform* ShadowProjector();
    void SetShadowProjector(engine::Transform* t) { shadowProjector = t ? &t->gameObject() : nullptr; }

    void ShowShadow(bool status);

protected:
    void Update() override;

private:
    engine::Ref<engine::GameObject> shadowPos;
    engine::Ref<engine::GameObject> shadowFolder;
    engine::Ref<engine::GameObject> shadowProjector;
};

class ShieldObject : public engine::Component {
public:
    float AnimationTime = 1.0f;

    engine::Vector3 HitPoint() const { return _hitPoint; }
    void SetHitPoint(const engine::Vector3& p) { _hitPoint = p; }
    bool DisableVar() const { return true; }

protected:
    void OnEnable() override;
    void FixedUpdate() override;

private:
    engine::Task HideLater();
    engine::Vector3 _hitPoint;
};

class ShieldAnimation : public engine::Component {
public:
    const engine::Template* Shield = nullptr;
    int PoolSize = 5;

    const std::vector<engine::Ref<ShieldObject>>& Shields() const { return _shields; }
    // Shows a free ripple towards a world hit point; nothing when every ripple is showing.
    void Hit(const engine::Vector3& point);
    bool DisableVar() const { return true; }

protected:
    void Start() override;

private:
    std::vector<engine::Ref<ShieldObject>> _shields;
};
