#pragma once
// The match scene's input: each frame it reads the move and aim sticks (the keyboard axes
// override the move stick) and turns them into the directions the local player's unit
// copies. The view looks at the island from a corner, so both sticks are turned by -45
// degrees about the world up axis on their way into the world.
//
// Both results are independent of where this controller's own object stands: MoveDir is a
// point 1.5 m from a unit that walks the navigation mesh, and a direction of length 1.5 for
// a physics unit; RotationDir is the aim direction from the unit (zero while the aim stick is
// released).
#include <string>

#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "foundation/Singleton.h"

class Joystick;
class UnitBase;

class InputController : public Extentions::Patterns::Singleton<InputController> {
public:
    engine::Ref<Joystick> PositionStick;
    engine::Ref<Joystick> RotationStick;
    engine::Vector3 RotationDir;
    engine::Vector3 MoveDir;
    engine::Vector3 InputDir;
    // The player's character: set by the parachute landing, cleared when it enters a vehicle.
    engine::Ref<UnitBase> Character;
    bool IsCharacter = true;

    // Ry(-45): the stick plane turned into the world.
    static engine::Quaternion StickToWorld();

    // For the emote buttons: "Peace"/"peace" and "HaHa"/"haha".
    void ShowEmotion(const std::string& name);
    // Hides both sticks; runs when the game ends.
    void EndGame();

protected:
    void Start() override;
    void Update() override;
};
