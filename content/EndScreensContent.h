#pragma once
// The match scene's pre-battle panel and end-of-match screens, under its canvas.

namespace content {

struct MatchScene;

// The pre-battle panel (handed to the session), the three end screens (handed to the end
// manager), each a centred panel with its texts, bars and close button, hidden until shown;
// and the victory hook with its place text.
// Whether one of the match's end screens is up: the world's floating labels then step aside, as
// they are drawn over the screens.
bool EndScreenShown();
void BuildEndScreens(MatchScene& scene);

}  // namespace content
