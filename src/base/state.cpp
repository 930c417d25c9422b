#include "base/state.h"

#include <algorithm>

namespace paint16 {

PictureName& PictureName::operator=(std::string_view text) {
  text = text.substr(0, std::min(text.find('\0'), kNameCapacity));
  // The array is one longer than the capacity, so even a full name ends in a zero.
  chars_.fill('\0');
  std::copy(text.begin(), text.end(), chars_.begin());
  return *this;
}

}  // namespace paint16
