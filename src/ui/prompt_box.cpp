#include "ui/prompt_box.h"

#include "base/layout.h"
#include "platform/device.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"

namespace paint16 {

void draw_prompt_box(std::string_view prompt, int prompt_x) {
  setfillstyle(SOLID_FILL, YELLOW);
  bar(kPromptBox.x1, kPromptBox.y1, kPromptBox.x2, kPromptBox.y2);
  setcolor(BLACK);
  outtextxy(prompt_x, kPromptTextY, prompt);
  setfillstyle(SOLID_FILL, GREEN);
  bar(kPromptField.x1, kPromptField.y1, kPromptField.x2, kPromptField.y2);
  moveto(kPromptEchoX, kPromptEchoY);
  if (has_device()) device().announce(prompt);
}

void prompt_message(std::string_view message) {
  setcolor(BLACK);
  outtextxy(kPromptMessageX, kPromptMessageY, message);
  if (has_device()) device().announce(message);
  read_key();
}

}  // namespace paint16
