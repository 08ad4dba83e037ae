// The one main window of the show.
#pragma once

#include <cstdint>

#include "platform/window.h"

extern platform::Window* mainWindow;

// The title the main window is created with.
extern const char* const kMainWindowTitle;

// Creates and shows the 1024 x 768 borderless main window at the screen's top-left corner.
// 0 on success, E_FAIL (0x80004005) when no window can be made.
std::int32_t createMainWindow(bool hidden = false);
