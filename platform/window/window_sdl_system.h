// The records behind the SDL window system, our windows and the one message queue, shared by
// window_sdl.cpp (windows and their OpenGL contexts), window_sdl_messages.cpp (the queue) and
// window_sdl_text.cpp (text on a window); no other file includes this header.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace platform {

struct Window {
  SDL_Window* sdlWindow = nullptr;  // null once torn down (see destroyWindow)
  std::uint32_t sdlId = 0;
  WindowProcedure procedure = nullptr;
  SDL_GLContext context = nullptr;
  std::string title;  // kept so a destroyed window still answers windowTitle
  bool destroying = false;  // the destroy message is on its way to the procedure
  bool destroyed = false;
  bool paintMessages = false;  // gets kMessagePaint when its contents were lost (dialogs)
  bool lostFromOutside = false;  // another program destroyed it; its close message is queued
};

namespace sdl {

// A queued message with the character its key produces, for translateMessage.
struct QueuedMessage {
  Message message;
  char32_t character = 0;
  bool shiftHeld = false;  // Shift was down when the event arrived (keys only)
};

struct WindowSystem {
  bool started = false;
  bool headlessAllowed = false;
  std::string lastError;
  std::vector<std::unique_ptr<Window>> windows;  // every window ever created, in creation order
  std::mutex queueMutex;                         // postMessage may come from any thread
  std::deque<QueuedMessage> queue;
  QueuedMessage lastTaken;  // the message the last peek/get returned
};

// The one window system of the process, made on first use.
WindowSystem& windowSystem();

inline bool isLive(const Window* window) {
  return window != nullptr && !window->destroyed && window->sdlWindow != nullptr;
}

}  // namespace sdl
}  // namespace platform
