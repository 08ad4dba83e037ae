// Test support: input for our windows injected into SDL as the window system delivers it (keys,
// mouse buttons, window events), for the tests of the SDL window system, its dialogs and the
// setup dialog. Header only: just the tests that include it need SDL's headers.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/window/dialog.h"
#include "platform/window/sdl_window_internal.h"
#include "platform/window/window.h"

namespace testing_support {

inline std::uint32_t sdlWindowId(platform::Window* window) {
  return SDL_GetWindowID(platform::sdl::nativeWindow(window));
}

inline void pushEvent(SDL_Event& event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// A window event (SDL_WINDOWEVENT_CLOSE is the close box).
inline void pushWindowEvent(platform::Window* window, SDL_WindowEventID id) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = sdlWindowId(window);
  event.window.event = id;
  pushEvent(event);
}

// A mouse button going down or up (type) at (x, y) in the window.
inline void pushMouseButton(platform::Window* window, Uint32 type, int x, int y,
                            Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event event{};
  event.type = type;
  event.button.windowID = sdlWindowId(window);
  event.button.button = button;
  event.button.x = x;
  event.button.y = y;
  pushEvent(event);
}

// A left click at (x, y): the button down, then up.
inline void pushClickAt(platform::Window* window, int x, int y) {
  pushMouseButton(window, SDL_MOUSEBUTTONDOWN, x, y);
  pushMouseButton(window, SDL_MOUSEBUTTONUP, x, y);
}

// A left click in the middle of a dialog's control.
inline void pushClickOn(platform::Window* dialog, const platform::DialogItem* item) {
  const platform::PixelRect rect = platform::itemRect(item);
  pushClickAt(dialog, rect.x + rect.width / 2, rect.y + rect.height / 2);
}

// A key going down or up (type), with the modifiers held and, for a key held down, as a repeat.
inline void pushKeyEvent(platform::Window* window, Uint32 type, SDL_Keycode key,
                         std::uint16_t modifiers = KMOD_NONE, bool repeat = false) {
  SDL_Event event{};
  event.type = type;
  event.key.windowID = sdlWindowId(window);
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  event.key.keysym.mod = modifiers;
  pushEvent(event);
}

// A key pressed and released.
inline void pushKeyPress(platform::Window* window, SDL_Keycode key,
                         std::uint16_t modifiers = KMOD_NONE) {
  pushKeyEvent(window, SDL_KEYDOWN, key, modifiers);
  pushKeyEvent(window, SDL_KEYUP, key, modifiers);
}

}  // namespace testing_support
