#pragma once
// The scenes and what their builders share. Scenes.cpp makes each scene's core (its managers,
// its canvas) and then calls one Build function per area (HUD, end screens, menus, login, ...),
// each in a content file of its own, with the parts below.
class EndGameManager;
class GameControllers;
class GameSessionManager;
class InputController;

namespace engine {
class GameObject;
}

namespace content {

// The match scene "MainLevelMap" as far as the areas that fill it need it.
struct MatchScene {
    // The interface canvas of the match: HUD, panels and end screens go under it.
    engine::GameObject* Canvas = nullptr;
    // The sticks' panel; hidden when the match ends.
    engine::GameObject* Controls = nullptr;
    GameControllers* Hub = nullptr;
    GameSessionManager* Session = nullptr;
    EndGameManager* EndGame = nullptr;
    InputController* Input = nullptr;
};

// A menu scene ("Login", "MainMenu"): the loader is there, and the canvas the area puts its
// screens under.
struct MenuScene {
    engine::GameObject* Canvas = nullptr;
};

}  // namespace content
