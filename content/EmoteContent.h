#pragma once
// The emotes a character shows over its head ("Peace", "HaHa"): the player's emote and the
// bots' taunts show through them on every client.
namespace engine {
class GameObject;
}

namespace content {

// Two badges, hidden until shown, and the point above the head they appear at.
void AddEmotes(engine::GameObject& body);

}  // namespace content
