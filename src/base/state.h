// The shell's state: what the user has chosen and the picture's name.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace paint16 {

// The picture name the menu bar shows at start-up.
inline constexpr char kStartupName[] = "NONAME";
// The name of a picture that has none yet: Save then asks for one.
inline constexpr char kNoName[] = "noname";
// The longest picture name.
inline constexpr std::size_t kNameCapacity = 7;

// A picture name: at most kNameCapacity Latin-1 characters, one byte each.
// Text assigned to it keeps its first kNameCapacity characters, up to a
// code 0 if it holds one.
class PictureName {
 public:
  PictureName() = default;
  explicit PictureName(std::string_view text) { *this = text; }
  PictureName& operator=(std::string_view text);

  std::string_view view() const { return chars_.data(); }
  const char* c_str() const { return chars_.data(); }
  std::size_t size() const { return view().size(); }
  bool empty() const { return chars_[0] == '\0'; }

  friend bool operator==(const PictureName& a, const PictureName& b) { return a.view() == b.view(); }
  friend bool operator==(const PictureName& a, std::string_view b) { return a.view() == b; }

 private:
  // Zero-terminated, and no larger than the name: the undo history keeps
  // two in each step.
  std::array<char, kNameCapacity + 1> chars_{};
};

// The fill style `style` holds while none has been chosen.
inline constexpr int kNoFillStyle = -1;

}  // namespace paint16
