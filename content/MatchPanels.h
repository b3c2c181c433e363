#pragma once
// The match's result panel and its short messages: the rank screen's result header and
// experience, the zone's closing message and the kill popup's text.
namespace content {

struct MatchScene;

// Once the end screens, the HUD, the zone and the landing are built.
void BuildMatchPanels(MatchScene& scene);

}  // namespace content
