// The reason the program gives up before its window opens, for a user who
// started it from a launcher: there standard error goes to a log nobody
// reads, so the reason is shown in a dialog as well.
#pragma once

#include <string>

namespace paint16 {

// Shows "paint16: <message>" in an error dialog titled "paint16" and waits
// until it is closed, when standard error is not a terminal. Does nothing
// when it is one, or when no dialog can be shown (no display); whether a
// dialog was shown. The caller prints the message on standard error itself.
bool show_message_box(const std::string& message);

}  // namespace paint16
