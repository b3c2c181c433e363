#pragma once
// Access to the SDL2 window behind the rendering system, for modules that draw with SDL2
// themselves. Both are nullptr for the headless backend.
struct SDL_Renderer;
struct SDL_Window;

namespace engine {

class RenderBackend;

SDL_Renderer* SdlRendererOf(RenderBackend& backend);
SDL_Window* SdlWindowOf(RenderBackend& backend);

}  // namespace engine
