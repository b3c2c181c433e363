#pragma once
// The match camera as the match scene holds it.

class GameControllers;

namespace content {

// The rig's height over the followed unit, and how far behind the rig (along its line of sight)
// the camera sits: with the rig's fields of view of 11 and 5.5 degrees on 16:9 the view is then
// about 146.6 m from the unit and spans 30 m and 15 m of ground from top to bottom.
inline constexpr float CameraRigHeight = 10.0f;
inline constexpr float CameraArmLength = 136.0f;

// The rig (standing where it would look at the island's centre) with the main camera under it,
// the camera shake on the camera so that shakes move it inside the rig, and the touch service;
// filed with the hub.
void BuildCameraRig(GameControllers& hub);

}  // namespace content
