#pragma once
// A fan on a prop: its blades stop when the prop breaks, and the object it stands on goes
// when the fan does.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "match/destruction/IDestructWithAction.h"

class ConstantMotion;

class WindAction : public engine::Component, public IDestructWithAction {
public:
    // The spinning blades.
    engine::Ref<ConstantMotion> FanMotion;
    // Removed together with the fan.
    engine::Ref<engine::GameObject> MainParent;

    bool DoAction() override;
    // Waits 6 s, then removes MainParent; nothing starts it.
    engine::Task DestroyMainParent();

protected:
    void OnDestroy() override;
};
