#pragma once
// The match camera as the match scene holds it.

class GameControllers;

namespace content {

// The rig (standing where it would look at the island's centre) with the main camera under it,
// the camera shake on the camera so that shakes move it inside the rig, and the touch service;
// filed with the hub.
void BuildCameraRig(GameControllers& hub);

}  // namespace content
