#pragma once
// A ring drawn flat on the ground round a point, that fills clockwise as a unit stands in it:
// the loot's pick-up progress and the vehicle's boarding circle.
namespace engine {
class GameObject;
struct Color;
}  // namespace engine
namespace engine::ui {
class Image;
}

#include <memory>

namespace engine {
class Sprite;
}

namespace content {

// A white ring on a clear square, a fifth of its radius thick.
std::shared_ptr<engine::Sprite> RingSprite();

// Makes `object` a small world canvas lying on the ground (a hand above it, so the ground does
// not hide it) with an empty ring of `radius` metres, and returns the ring's image.
engine::ui::Image* GroundRing(engine::GameObject& object, float radius, const engine::Color& colour);

}  // namespace content
