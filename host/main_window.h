// The one main window of the show.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

extern platform::Window* mainWindow;

// The title the main window is created with.
extern const char* const kMainWindowTitle;

struct MainWindowSettings {
  int width = 1024;       // client size in pixels
  int height = 768;
  bool fullScreen = true;  // borderless at the screen's top-left; otherwise a framed window
  bool hidden = false;     // never shown (off-screen rendering)
};

// Creates and shows the main window; intro_fixed always takes the defaults, a borderless
// 1024 x 768 window at the screen's top-left corner. 0 on success, E_FAIL (0x80004005) when no
// window can be made.
std::int32_t createMainWindow(const MainWindowSettings& settings = {});
