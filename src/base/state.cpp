#include "base/state.h"

#include <cstring>

namespace paint16 {

int option = 0;
int prevopt = 0;
int color = 0;
int pattern = 0;
char style[20] = {};
char filename[8] = {};

void reset_state() {
  option = prevopt = color = pattern = 0;
  std::memset(style, 0, sizeof style);
  std::memset(filename, 0, sizeof filename);
}

}  // namespace paint16
