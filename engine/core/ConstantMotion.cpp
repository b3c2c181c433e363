/*
 * Scales both rates by the frame's delta time, so the speed does not depend on frame rate.
 */
#include "engine/core/ConstantMotion.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

void ConstantMotion::Update() {
    const float dt = Time::deltaTime();
    transform().Rotate(rotationSpeed * dt, worldSpace);
    transform().Translate(translationSpeed * dt, worldSpace);
}

}  // namespace engine
