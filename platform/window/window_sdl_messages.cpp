// SDL's events as messages of the shared queue (message_queue.h): keys into virtual-key codes and
// the characters they produce, clicks, close requests, lost contents; and the waits for them.
//
// SDL has an event queue but no window procedures, so every peek or get first moves what SDL has
// delivered into our queue, then takes at most one message. Nothing reaches a procedure until a
// loop dispatches it, so keys pressed while the program is busy loading wait in the queue exactly
// as they would on the system the core was written for.
#include "platform/os/interrupt.h"
#include "platform/window/message_queue.h"
#include "platform/window/sdl_window_internal.h"
#include "platform/window/window.h"
#include "platform/window/window_sdl_system.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>

namespace platform {

using messages::append;
using messages::isLive;
using sdl::windowSystem;

namespace {

// ---- Key codes ---------------------------------------------------------------------------------

struct KeyMapping {
  SDL_Keycode sdlKey;
  std::uintptr_t virtualKey;
};

constexpr KeyMapping kKeyMappings[] = {
    {SDLK_BACKSPACE, 0x08},
    {SDLK_TAB, kKeyTab},
    {SDLK_RETURN, kKeyReturn},
    {SDLK_KP_ENTER, kKeyReturn},
    {SDLK_LSHIFT, kKeyShift},
    {SDLK_RSHIFT, kKeyShift},
    {SDLK_LCTRL, 0x11},
    {SDLK_RCTRL, 0x11},
    {SDLK_LALT, 0x12},
    {SDLK_RALT, 0x12},
    {SDLK_PAUSE, 0x13},
    {SDLK_CAPSLOCK, 0x14},
    {SDLK_ESCAPE, kKeyEscape},
    {SDLK_SPACE, kKeySpace},
    {SDLK_PAGEUP, 0x21},
    {SDLK_PAGEDOWN, 0x22},
    {SDLK_END, 0x23},
    {SDLK_HOME, 0x24},
    {SDLK_LEFT, kKeyLeft},
    {SDLK_UP, kKeyUp},
    {SDLK_RIGHT, kKeyRight},
    {SDLK_DOWN, kKeyDown},
    {SDLK_PRINTSCREEN, 0x2C},
    {SDLK_INSERT, 0x2D},
    {SDLK_DELETE, 0x2E},
    {SDLK_LGUI, 0x5B},
    {SDLK_RGUI, 0x5C},
    {SDLK_APPLICATION, 0x5D},
    {SDLK_KP_0, 0x60},
    {SDLK_KP_1, 0x61},
    {SDLK_KP_2, 0x62},
    {SDLK_KP_3, 0x63},
    {SDLK_KP_4, 0x64},
    {SDLK_KP_5, 0x65},
    {SDLK_KP_6, 0x66},
    {SDLK_KP_7, 0x67},
    {SDLK_KP_8, 0x68},
    {SDLK_KP_9, 0x69},
    {SDLK_KP_MULTIPLY, 0x6A},
    {SDLK_KP_PLUS, 0x6B},
    {SDLK_KP_MINUS, 0x6D},
    {SDLK_KP_PERIOD, 0x6E},
    {SDLK_KP_DIVIDE, 0x6F},
    {SDLK_F1, 0x70},
    {SDLK_F2, 0x71},
    {SDLK_F3, 0x72},
    {SDLK_F4, 0x73},
    {SDLK_F5, 0x74},
    {SDLK_F6, 0x75},
    {SDLK_F7, 0x76},
    {SDLK_F8, 0x77},
    {SDLK_F9, 0x78},
    {SDLK_F10, 0x79},
    {SDLK_F11, 0x7A},
    {SDLK_F12, 0x7B},
    {SDLK_NUMLOCKCLEAR, 0x90},
    {SDLK_SCROLLLOCK, 0x91},
    {SDLK_SEMICOLON, 0xBA},
    {SDLK_EQUALS, 0xBB},
    {SDLK_COMMA, 0xBC},
    {SDLK_MINUS, 0xBD},
    {SDLK_PERIOD, 0xBE},
    {SDLK_SLASH, 0xBF},
    {SDLK_BACKQUOTE, 0xC0},
    {SDLK_LEFTBRACKET, 0xDB},
    {SDLK_BACKSLASH, 0xDC},
    {SDLK_RIGHTBRACKET, 0xDD},
    {SDLK_QUOTE, 0xDE},
};

// The character a key-down produces, as the window system's translation gives it; 0 for none.
char32_t characterOf(SDL_Keycode key, std::uint16_t modifiers) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool caps = (modifiers & KMOD_CAPS) != 0;
  if (key >= SDLK_a && key <= SDLK_z) {
    return static_cast<char32_t>(shift != caps ? key - SDLK_a + 'A' : key);
  }
  if (key >= SDLK_0 && key <= SDLK_9 && !shift) return static_cast<char32_t>(key);
  switch (key) {
    case SDLK_SPACE: return U' ';
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return U'\r';
    case SDLK_TAB: return U'\t';
    case SDLK_BACKSPACE: return U'\b';
    case SDLK_ESCAPE: return U'\x1B';
    default: return 0;
  }
}

// ---- The window an event is for ----------------------------------------------------------------

Window* windowFromSdlId(std::uint32_t sdlId) {
  for (const auto& window : windowSystem().windows) {
    if (isLive(window.get()) && window->sdlId == sdlId) return window.get();
  }
  return nullptr;
}

// The first live window: the one the process started with, which gets what has no window.
Window* mainWindow() {
  for (const auto& window : windowSystem().windows) {
    if (isLive(window.get())) return window.get();
  }
  return nullptr;
}

// Keys go to the window they were typed into; SDL leaves the window id 0 when none has focus.
Window* keyTarget(std::uint32_t sdlId) {
  if (Window* window = windowFromSdlId(sdlId)) return window;
  if (SDL_Window* focused = SDL_GetKeyboardFocus()) {
    if (Window* window = windowFromSdlId(SDL_GetWindowID(focused))) return window;
  }
  return mainWindow();
}

// ---- SDL's events as our messages --------------------------------------------------------------

std::intptr_t packPosition(Window* window, int x, int y) {
  // Mouse positions come in window units; the client area is measured in drawable pixels.
  int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
  SDL_GetWindowSize(window->sdlWindow, &windowWidth, &windowHeight);
  SDL_GL_GetDrawableSize(window->sdlWindow, &pixelWidth, &pixelHeight);
  if (windowWidth > 0 && windowHeight > 0 && pixelWidth > 0 && pixelHeight > 0) {
    x = x * pixelWidth / windowWidth;
    y = y * pixelHeight / windowHeight;
  }
  return messages::packPoint(x, y);
}

void translateEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const std::uintptr_t virtualKey = sdl::virtualKeyFromSdlKey(event.key.keysym.sym);
      Window* window = keyTarget(event.key.windowID);
      if (virtualKey == 0 || window == nullptr) return;
      const bool shiftHeld = (event.key.keysym.mod & KMOD_SHIFT) != 0;
      if (event.type == SDL_KEYDOWN) {
        append(window, kMessageKeyDown, virtualKey,
               messages::keyDownParameter(event.key.repeat != 0),
               characterOf(event.key.keysym.sym, event.key.keysym.mod), shiftHeld);
      } else {
        append(window, kMessageKeyUp, virtualKey, messages::keyUpParameter(), 0, shiftHeld);
      }
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      Window* window = windowFromSdlId(event.button.windowID);
      if (window == nullptr || event.button.button != SDL_BUTTON_LEFT) return;
      append(window,
             event.type == SDL_MOUSEBUTTONDOWN ? kMessageLeftButtonDown : kMessageLeftButtonUp, 0,
             packPosition(window, event.button.x, event.button.y));
      return;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        if (Window* window = windowFromSdlId(event.window.windowID)) {
          append(window, kMessageClose, 0, 0);
        }
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        Window* window = windowFromSdlId(event.window.windowID);
        if (window != nullptr && window->paintMessages) append(window, kMessagePaint, 0, 0);
      }
      return;
    case SDL_QUIT:
      // A request to end the process (a signal, the session ending): close the main window.
      if (Window* window = mainWindow()) append(window, kMessageClose, 0, 0);
      return;
    default:
      return;
  }
}

}  // namespace

// ---- The form's side of the shared queue -------------------------------------------------------

namespace messages {

WindowRecord& recordOf(Window* window) { return *window; }

// SDL's waits poll the queue: nothing to wake.
void messageQueued() {}

// Moves everything SDL has delivered into our queue.
void gatherEvents() {
  // A request to stop from outside (Ctrl-C, kill, a hang-up) ends the loop that takes it, as the
  // quit message does, with the exit code of such a request.
  static bool interruptPosted = false;
  if (!interruptPosted && interruptRequested()) {
    interruptPosted = true;
    postQuitMessage(kInterruptedExitCode);
  }
  if (!windowSystem().started) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) translateEvent(event);
  // A window destroyed by another program closes as if the viewer had closed it.
  for (const std::unique_ptr<Window>& window : windowSystem().windows) {
    if (window->destroyed || window->lostFromOutside || window->sdlWindow == nullptr) continue;
    if (sdl::destroyedFromOutside(window->sdlWindow)) {
      window->lostFromOutside = true;
      append(window.get(), kMessageClose, 0, 0);
    }
  }
}

}  // namespace messages

// ---- Taking messages ---------------------------------------------------------------------------

bool peekMessage(Message* message) {
  messages::gatherEvents();
  return messages::take(message);
}

int getMessage(Message* message) {
  for (;;) {
    messages::gatherEvents();
    Message taken;
    if (messages::take(&taken)) {
      if (message != nullptr) *message = taken;
      return taken.message == kMessageQuit ? 0 : 1;
    }
    // Nothing to wait on without the window system: only a posted message could come.
    if (!windowSystem().started) return -1;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 100) != 0) translateEvent(event);
  }
}

// ---- SDL-side services for the other backends --------------------------------------------------

namespace sdl {

bool shiftHeldForLastMessage() { return messages::lastTaken().shiftHeld; }

std::uintptr_t virtualKeyFromSdlKey(std::int32_t sdlKey) {
  if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return static_cast<std::uintptr_t>(sdlKey - SDLK_a + 'A');
  if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return static_cast<std::uintptr_t>(sdlKey);
  for (const KeyMapping& mapping : kKeyMappings) {
    if (mapping.sdlKey == sdlKey) return mapping.virtualKey;
  }
  return 0;
}

}  // namespace sdl
}  // namespace platform
