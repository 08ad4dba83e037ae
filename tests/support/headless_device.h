// Test support: brings up what start-up brings up, headless and small. A hidden main window of
// the given size and the device on the reference driver (fixed clock step), once per process.
#pragma once

#include <cstdint>
#include <vector>

namespace testing_support {

// Creates mainWindow and the device on first call; later calls must ask for the same size.
void startHeadlessDevice(int width, int height);

// The back buffer as top-down RGBA rows.
std::vector<std::uint8_t> readBackBuffer(std::uint32_t* width, std::uint32_t* height);

struct Rgba {
  std::uint8_t r, g, b, a;
};
Rgba pixelAt(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t x,
             std::uint32_t y);

}  // namespace testing_support
