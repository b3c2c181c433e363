#pragma once
// Switching parts of props on and off: an object kept active only while the player's unit is
// near it, a mesh shown only within 12 units of the player's unit, and a spinning or drifting
// prop that moves only while a camera sees it. Before the player's unit exists (and after it
// is gone) everything keeps the state it last had.
#include "engine/core/Component.h"
#include "engine/core/ConstantMotion.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

class EnableGameObjectByDistance : public engine::Component {
public:
    static constexpr float BaseRange = 10.0f;

    engine::Ref<engine::GameObject> Obj;
    float AdditiveRange = 0.0f;

protected:
    void FixedUpdate() override;
};

class EnableRendererByDistance : public engine::Component {
public:
    static constexpr float Range = 12.0f;

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    engine::Ref<engine::MeshRenderer> _renderer;
};

class VisibleRenderer : public engine::Component, public engine::VisibilityListener {
public:
    engine::ConstantMotion* Motion() const { return _constantMotion.Get(); }

    void OnBecameVisible() override;
    void OnBecameInvisible() override;

protected:
    void Start() override;

private:
    engine::Ref<engine::ConstantMotion> _constantMotion;
};
