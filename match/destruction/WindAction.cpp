/*
 * Halts the fan's spinning when the prop's break action runs, and takes the parent object away
 * with the fan; both handles may be empty.
 */
#include "match/destruction/WindAction.h"

#include "units/visual/ConstantMotion.h"

bool WindAction::DoAction() {
    if (ConstantMotion* blades = FanMotion.Get()) blades->SetEnabled(false);
    return true;
}

engine::Task WindAction::DestroyMainParent() {
    co_await engine::WaitForSeconds(6.0f);
    if (engine::GameObject* parent = MainParent.Get()) engine::Object::Destroy(parent);
}

void WindAction::OnDestroy() {
    if (engine::GameObject* parent = MainParent.Get()) engine::Object::Destroy(parent);
}
