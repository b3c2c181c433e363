#pragma once
// The island of "MainLevelMap".

namespace content {

struct MatchScene;

// The ground disc in the sea with its navigation mesh, the level's box and height, the spawn
// points, the loot manager and the loot points, grass, destructible props (plain ones and one of
// each prop action) and the safe zone at the centre, whose red circle starts round the whole
// island. Every number comes from CurrentTuning().Island.
void BuildIsland(MatchScene& scene);

// Gives the scene-placed networked components their fixed instance ids, the same on every
// client; called once the whole match scene stands.
void AssignSceneInstanceIds();

}  // namespace content
