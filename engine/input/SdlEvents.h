#pragma once
// SDL2's event queue is read in one place, once per engine frame, and each event handed to
// every listener: the input backend (keys, mouse, touches) and the window (resize, close,
// the tool interface). Whoever pumps first in a frame reads the queue; later calls in the
// same frame return at once. A request to close the window asks the application to quit; a
// minimised window or a move to the background pauses the application, a restore or a return
// to the foreground resumes it (Engine::SetApplicationPaused, once per change).
#include <functional>

#include <SDL.h>

namespace engine::sdl {

using EventListener = std::function<void(const SDL_Event&)>;

int AddEventListener(EventListener listener);
void RemoveEventListener(int id);
void PumpEvents();

}  // namespace engine::sdl
