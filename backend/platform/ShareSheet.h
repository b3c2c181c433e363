#pragma once

#include <string>

namespace backend {

// The platform share sheet, on the desktop: the text goes to the clipboard (SDL2; the video
// subsystem must be up) and to the log. False when there is no clipboard to write.
bool ShareText(const std::string& message, const std::string& title);

}  // namespace backend
