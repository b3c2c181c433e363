/*
 * Shares text by logging it and putting the message on the SDL clipboard; the title goes only to
 * the log.
 */
#include "backend/platform/ShareSheet.h"

#include <SDL.h>

#include "backend/service/Log.h"

namespace backend {

bool ShareText(const std::string& message, const std::string& title) {
    Log(LogLevel::Info, "share \"" + title + "\": " + message);
    // SDL's clipboard belongs to its video subsystem, so this is checked before calling it.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        Log(LogLevel::Warning, "share: no clipboard without the video subsystem");
        return false;
    }
    if (SDL_SetClipboardText(message.c_str()) != 0) {
        Log(LogLevel::Warning, std::string("share: clipboard refused the text: ") + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace backend
