#pragma once
// The match HUD as the match scene holds it, and the floating damage number's template.

#include <memory>

#include <string>

#include "engine/math/Color.h"

namespace engine {
class GameObject;
class Sprite;
}  // namespace engine
class LootBase;
class UnitBase;

namespace content {

struct MatchScene;

// The HUD canvas with the bars, counters, banners, kill feed, minimap, arrows and the aim
// lines, filed with the hub; the emote buttons on a canvas of their own over the sticks.
void BuildHud(MatchScene& scene);
// A white disc on a clear square (tinted by the image's colour).
std::shared_ptr<engine::Sprite> DiscSprite(int size);
// The damage number: a small world canvas with the number over a faint backdrop.
void BuildDamageText(engine::GameObject& root);
// The name floating over a character: a small world canvas above `body`, turned to the camera,
// whose text the unit fills with its name and fades (a bot's shows for a moment after a hit).
void AddNameLabel(engine::GameObject& body, UnitBase& unit);
// A loot's mark: a disc of the loot's colour with its letter, floating over it turned to the
// camera; hidden while a unit stands in the loot.
void AddLootMark(LootBase& loot, const std::string& letter, engine::Color colour, float height);


}  // namespace content
