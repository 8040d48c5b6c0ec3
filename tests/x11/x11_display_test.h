// A fixture with its own connection to the test's X server: tests/x11/with_xvfb.sh
// starts a private Xvfb. Without DISPLAY the test is skipped.
#pragma once

// GoogleTest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <cstdlib>

namespace vortex {

class X11DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') GTEST_SKIP() << "no DISPLAY";
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "cannot open " << name;
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  Display* display_ = nullptr;
};

}  // namespace vortex
