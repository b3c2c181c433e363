#pragma once
// How the loading screen is drawn: the loader's background over the whole window, its
// "Loading... n%" line and its spinning circle on it, on a canvas over every scene's interface.
class LoadingManager;

namespace content {

void DrawLoadingScreen(LoadingManager& loader);

}  // namespace content
