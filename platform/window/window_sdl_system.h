// The records behind the SDL window system and our windows, shared by
// window_sdl.cpp (windows and their OpenGL contexts), window_sdl_messages.cpp (the queue) and
// window_sdl_text.cpp (text on a window); no other file includes this header.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/message_queue.h"
#include "platform/window/window.h"

namespace platform {

struct Window : messages::WindowRecord {
  SDL_Window* sdlWindow = nullptr;  // null once torn down (see destroyWindow)
  std::uint32_t sdlId = 0;
  SDL_GLContext context = nullptr;
  bool paintMessages = false;  // gets kMessagePaint when its contents were lost (dialogs)
  bool lostFromOutside = false;  // another program destroyed it; its close message is queued
};

namespace sdl {

struct WindowSystem {
  bool started = false;
  bool headlessAllowed = false;
  std::string lastError;
  std::vector<std::unique_ptr<Window>> windows;  // every window ever created, in creation order
};

// The one window system of the process, made on first use.
WindowSystem& windowSystem();

}  // namespace sdl
}  // namespace platform
