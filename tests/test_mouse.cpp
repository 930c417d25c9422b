#include <gtest/gtest.h>

#include <memory>

#include "platform/mouse.h"
#include "platform/replay_device.h"

namespace paint16 {
namespace {

TEST(MouseDriver, HidesAndShowsNestAndAShowNeverRunsAhead) {
  auto owned = ReplayDevice::from_text("");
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

}  // namespace
}  // namespace paint16
