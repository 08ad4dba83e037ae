// Test support: a hidden window and a device on the reference driver.
#include "tests/support/headless_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "gfx/device.h"
#include "host/main_window.h"
#include "host/window_procedure.h"
#include "platform/window/display_server.h"
#include "platform/os/environment.h"
#include "platform/window/window.h"

namespace testing_support {

namespace {
// Only the reference driver is offered to setDriverChoice, passed as a pointer and a count.
constexpr gpu::DriverType kReferenceOnly[] = {gpu::DriverType::Reference};
// Stays zero until a start succeeds, which is how a first call is told from a later one.
int startedWidth = 0;
int startedHeight = 0;
}  // namespace

void startHeadlessDevice(int width, int height) {
  // A later call with the same size returns at once; a different size fails the current test
  // instead of making a second window.
  if (startedWidth != 0) {
    if (startedWidth != width || startedHeight != height)
      FAIL() << "the headless device already runs at another size";
    return;
  }
  // With no display named, SDL is pointed at its offscreen video driver so the hidden window can
  // still be created.
  if (!platform::display::displayNamed()) {
    platform::setEnvironment("SDL_VIDEODRIVER", "offscreen", false);
  }
  platform::allowHeadlessWindowSystem(true);
  platform::WindowDesc desc;
  desc.title = kMainWindowTitle;
  desc.style = platform::WindowStyle::Popup;
  desc.width = width;
  desc.height = height;
  desc.procedure = mainWindowProcedure;
  desc.hidden = true;
  mainWindow = platform::createWindow(desc);
  // A failed ASSERT returns from here before the size is recorded, so the next call tries again.
  ASSERT_NE(mainWindow, nullptr) << platform::windowSystemError();
  setDriverChoice({kReferenceOnly, static_cast<int>(std::size(kReferenceOnly))});
  ASSERT_EQ(setUpDevice(), 0);
  startedWidth = width;
  startedHeight = height;
}

std::vector<std::uint8_t> readBackBuffer(std::uint32_t* width, std::uint32_t* height) {
  std::vector<std::uint8_t> rgba;
  const platform::Result result =
      gpu::readRenderTarget(immediateContext, renderTargetView, width, height, &rgba);
  // A failed read marks the test failed but still returns whatever readRenderTarget left in rgba.
  EXPECT_EQ(result, 0);
  return rgba;
}

Rgba pixelAt(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t x,
             std::uint32_t y) {
  // Rows are packed at 4 bytes a pixel: at width 64, pixel (3, 2) starts at byte (2 * 64 + 3) * 4
  // = 524.
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
  return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

}  // namespace testing_support
