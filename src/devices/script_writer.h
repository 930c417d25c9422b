// The replay script as a session's reads give it, written once for the
// recording of a session and the page's script alike: each device hands
// over its reads, and takes the lines.
#pragma once

#include <string>

#include "platform/device.h"

namespace paint16 {

class ScriptWriter {
 public:
  // The lines begin with the script's header, which names its commands.
  ScriptWriter();

  // A mouse read. Equal reads in a row share one "mouse X Y BUTTONS [COUNT]"
  // line, so a read is held back until a different one, a key, a request or
  // end() comes.
  void mouse(const MouseSample& sample);
  // A "key CODE" line.
  void key(int code);
  // An "undo" or "redo" line.
  void request(Request request);
  // Writes the read held back.
  void end();

  // The lines written since the last take, the header first.
  std::string take_lines();
  // The lines not yet taken and the read held back: the script so far, as
  // end() would leave it.
  std::string script() const;

 private:
  void write_held_mouse(std::string* to) const;

  std::string lines_;
  MouseSample held_;
  long held_count_ = 0;  // reads of held_ not yet written
};

}  // namespace paint16
