// The one record a reader of the framebuffer's changes keeps.
#pragma once

#include "base/geometry.h"

namespace paint16 {

// An account of the changes to the framebuffer, for whoever needs to know
// what changed since they last looked: each opens one of its own and reads
// it, and the graphics layer does not know who they are. The graphics layer
// holds on to an open account, so it is neither copied nor moved. Its
// routines are the graphics layer's (platform/framebuffer.cpp); it is here
// so that the session can hold the history's.
class ChangeAccount {
 public:
  ChangeAccount() = default;  // closed: it counts nothing until opened
  ~ChangeAccount() { close(); }
  ChangeAccount(const ChangeAccount&) = delete;
  ChangeAccount& operator=(const ChangeAccount&) = delete;

  // Counts every change from now on and none before; an open account is emptied.
  void open();
  void close();
  bool is_open() const { return open_; }
  // The bounding rectangle of every change counted since the account was
  // opened or last taken, corners included; false when nothing changed.
  bool take(Rect* r);
  // What take would give, the account left as it is.
  bool peek(Rect* r) const;

 private:
  Rect changed_ = kEmptyRect;
  bool open_ = false;
};

}  // namespace paint16
