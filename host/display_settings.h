// The display settings that intro's setup dialog fills in and its main window is made from.
#pragma once

#include <cstdint>

class DisplaySettings {
 public:
  // The one record, created with the defaults on first use and kept until the process ends.
  static DisplaySettings* instance();

  bool fullScreen = true;  // borderless window of exactly width x height at the screen's top-left
  std::int32_t width = 1024;  // wanted client width in pixels
  std::int32_t height = 768;  // wanted client height in pixels
  bool runRequested = false;  // the viewer pressed Run
};
