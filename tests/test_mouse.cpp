#include <gtest/gtest.h>

#include <memory>

#include "platform/mouse.h"
#include "devices/replay_device.h"

namespace paint16 {
namespace {

TEST(MouseDriver, HidesAndShowsNestAndAShowNeverRunsAhead) {
  auto owned = *ReplayDevice::from_text("");
  const ReplayDevice* dev = owned.get();
  set_device(std::move(owned));
  mouse_reset();
  EXPECT_FALSE(mouse_visible());  // the driver starts with the pointer hidden
  mouse_show();
  EXPECT_TRUE(mouse_visible());
  EXPECT_TRUE(dev->pointer_visible());

  mouse_hide();
  mouse_hide();
  mouse_show();
  EXPECT_FALSE(mouse_visible()) << "two hides need two shows";
  EXPECT_FALSE(dev->pointer_visible());
  mouse_show();
  EXPECT_TRUE(dev->pointer_visible());

  mouse_show();  // a show while visible is not saved up for the next hide
  mouse_hide();
  EXPECT_FALSE(mouse_visible());
  EXPECT_FALSE(dev->pointer_visible());
}

TEST(MouseDriver, WaitForTheLeftButtonSkipsEveryOtherMaskAndStopsAtTheFirstLeftRead) {
  // Right, both, none: none of them is the left button alone.
  set_device(*ReplayDevice::from_text("mouse 1 1 2\nmouse 2 2 3\nmouse 3 3 0\n"
                                     "mouse 40 50 1\nmouse 60 70 1\n"));
  const MouseSample m = mouse_wait_left();
  EXPECT_EQ(m.x, 40);
  EXPECT_EQ(m.y, 50);
  EXPECT_EQ(m.buttons, 1);
  EXPECT_EQ(mouse_read().x, 60) << "the wait reads no further than the press it returns";
}

}  // namespace
}  // namespace paint16
