#include "app/devices/busnet/qt/busy_main_window.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "tests/testing/test_application.h"

namespace mv {
namespace {

TEST(BusyMainWindowTest, RepeatedReportsKeepOneBusyStateUntilTheEnd) {
  TestApplication();
  QWidget window;
  {
    BusyMainWindow busy(&window);
    busy.Set(true);
    busy.Set(true);
    EXPECT_FALSE(window.isEnabled());
    EXPECT_NE(nullptr, QApplication::overrideCursor());
    busy.Set(false);
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
    busy.Set(true);
  }
  // Gone while busy: the window and the cursor are given back.
  EXPECT_TRUE(window.isEnabled());
  EXPECT_EQ(nullptr, QApplication::overrideCursor());
}

}  // namespace
}  // namespace mv
