/*
 * Defines the shell's shared globals and resets them; assigning a name cuts it to fit.
 */
#include "base/state.h"

#include <algorithm>

namespace paint16 {

int option = 0;
int prevopt = 0;
int color = 0;
bool pattern = false;
int style = kNoFillStyle;
PictureName filename;

PictureName& PictureName::operator=(std::string_view text) {
  text = text.substr(0, std::min(text.find('\0'), kNameCapacity));
  // The array is one longer than the capacity, so even a full name ends in a zero.
  chars_.fill('\0');
  std::copy(text.begin(), text.end(), chars_.begin());
  return *this;
}

void reset_state() {
  option = prevopt = color = 0;
  pattern = false;
  style = kNoFillStyle;
  filename = PictureName();
}

}  // namespace paint16
