#pragma once
// Registers every scene, template and text asset of the game with the engine. Idempotent.
namespace content {

void RegisterAll();

}  // namespace content
