#pragma once
// The player's controls as the match scene holds them: an overlay canvas with the two
// floating sticks (move on the left half of the screen, aim on the right), and the desktop
// aim that points the aim stick at the cursor while a fire button is held.

class InputController;
namespace engine {
class GameObject;
}

namespace content {

// Under `canvas`, filed with the input controller; returns the controls' root object, which
// the end of the match hides.
engine::GameObject* BuildPlayerControls(engine::GameObject& canvas, InputController& input);

}  // namespace content
