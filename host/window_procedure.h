// The main window's procedure: Escape quits, Space pauses and resumes the pictures, R sends them
// back to the first scene; destroying the window quits.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

// While true the frame clock does not move the show. True from start until loading ends.
extern bool paused;

extern const char* const kPausedTitle;
extern const char* const kResumedTitle;

std::intptr_t mainWindowProcedure(platform::Window* window, std::uint32_t message,
                                  std::uintptr_t wParam, std::intptr_t lParam);
