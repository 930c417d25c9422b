#include "devices/message_box.h"

#include <SDL.h>
#include <unistd.h>

namespace paint16 {

bool show_message_box(const std::string& message) {
  if (isatty(STDERR_FILENO)) return false;
  // SDL shows a simple dialog without its video subsystem, on a display
  // connection of its own, so this works after a window failed to open too.
  const std::string text = "paint16: " + message;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "paint16", text.c_str(), nullptr) == 0;
}

}  // namespace paint16
