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

namespace content {

// Makes `object` a small world canvas lying on the ground (a hand above it, so the ground does
// not hide it) with an empty ring of `radius` metres, and returns the ring's image.
engine::ui::Image* GroundRing(engine::GameObject& object, float radius, const engine::Color& colour);

}  // namespace content
