// The text tool: one line of text typed on the canvas.
#pragma once

#include <cstddef>

namespace paint16 {

// Distance between the characters the text tool draws.
inline constexpr int kTextPitch = 10;
// Room for the longest line the text tool can write (51 characters).
inline constexpr std::size_t kTextCapacity = 99;

// Text tool: one line typed at the press position in `colour`, one character
// every 10 pixels, until Enter or line feed, or until the next character
// would leave the text bounds (110,50)-(610,390), edges inclusive.
void wrtstr(int x1, int y1, int colour);

}  // namespace paint16
