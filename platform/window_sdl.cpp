// Windows, the message queue and the on-window "Loading..." text, on SDL2 and OpenGL.
//
// The core expects a window system with one message queue per process and window procedures.
// SDL has an event queue but no procedures, so we keep a queue of our own: every peek or get first
// moves what SDL has delivered into it (translated into our message numbers), then takes at most
// one message. Nothing reaches a procedure until a loop dispatches it, so keys pressed while the
// program is busy loading wait in the queue exactly as they would on the system the core was
// written for.
//
// A destroyed window keeps its record (messages still queued for it are dropped at dispatch), and
// a window whose OpenGL context exists is hidden rather than torn down: the GPU backend releases
// its objects after the window is gone and needs its context to still be current then.
#include "platform/display_server.h"
#include "platform/environment.h"
#include "platform/sdl_window_internal.h"
#include "platform/text.h"
#include "platform/window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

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

namespace {

constexpr int kDefaultFontCell = 16;                // pixels: the window system's default UI font
constexpr std::intptr_t kKeyRepeatCount = 1;        // lParam bits 0-15: one press per message
constexpr std::intptr_t kKeyPreviousDown = 1 << 30; // lParam bit 30: the key was already down
constexpr std::intptr_t kKeyReleasing = std::intptr_t{1} << 31;  // lParam bit 31: key released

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

WindowSystem& windowSystem() {
  static WindowSystem instance;
  return instance;
}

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

// ---- Windows -----------------------------------------------------------------------------------

bool isLive(const Window* window) {
  return window != nullptr && !window->destroyed && window->sdlWindow != nullptr;
}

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

// True when SDL settled on a driver that shows nothing although nobody asked for one.
bool landedOnInvisibleDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  const std::string name(driver);
  if (name != "offscreen" && name != "dummy") return false;
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return requested == nullptr || name != requested;
}

bool startWindowSystem() {
  WindowSystem& windows = windowSystem();
  if (windows.started) return true;
  // Closing the last window must reach its procedure as a close message, not end SDL's loop.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Popups sit where we put them; do not let SDL minimise them when focus leaves.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  const bool driverRequested = SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr;
  if (windows.headlessAllowed && !driverRequested && !display::displayNamed()) {
    // Nothing to probe for: go straight to the offscreen driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  }
  if (!windows.headlessAllowed && !driverRequested && !display::displayNamed()) {
    // No display server is named, so none can be reached; probing anyway would only let the
    // Wayland client library print a complaint of its own beside our one-line message.
    windows.lastError = display::noDisplayAdvice("");
    return false;
  }

  const auto named = [](const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != 0;
  };
  if (!driverRequested && named("DISPLAY") && !named("WAYLAND_DISPLAY")) {
    // Only an X server is named. Left to itself SDL would try Wayland after a failed X display,
    // and the Wayland client library prints a complaint of its own about XDG_RUNTIME_DIR.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // SDL falls back to its offscreen driver by itself when no display opens; a viewer who did
  // not allow that would get an invisible window, so it counts as a failure then.
  if (started && !windows.headlessAllowed && landedOnInvisibleDriver()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetError("no display server could be reached");
    started = false;
  }
  if (!started) {
    const std::string advice = display::noDisplayAdvice(SDL_GetError());
    if (!windows.headlessAllowed) {
      windows.lastError = advice;
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      windows.lastError = advice + " (the offscreen fallback failed too: " + SDL_GetError() + ")";
      return false;
    }
  }
  SDL_StopTextInput();  // characters come from translateMessage, not from an input method
  sdl::watchForWindowsDestroyedFromOutside();
  windows.started = true;
  return true;
}

// ---- The queue ---------------------------------------------------------------------------------

void append(Window* window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
            char32_t character = 0, bool shiftHeld = false) {
  WindowSystem& windows = windowSystem();
  std::lock_guard<std::mutex> lock(windows.queueMutex);
  windows.queue.push_back({{window, message, wParam, lParam}, character, shiftHeld});
}

std::intptr_t packPosition(Window* window, int x, int y) {
  // Mouse positions come in window units; the client area is measured in drawable pixels.
  int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
  SDL_GetWindowSize(window->sdlWindow, &windowWidth, &windowHeight);
  SDL_GL_GetDrawableSize(window->sdlWindow, &pixelWidth, &pixelHeight);
  if (windowWidth > 0 && windowHeight > 0 && pixelWidth > 0 && pixelHeight > 0) {
    x = x * pixelWidth / windowWidth;
    y = y * pixelHeight / windowHeight;
  }
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(y) & 0xFFFF) << 16 |
                                    (static_cast<std::uint32_t>(x) & 0xFFFF));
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
        const std::intptr_t lParam =
            kKeyRepeatCount | (event.key.repeat != 0 ? kKeyPreviousDown : 0);
        append(window, kMessageKeyDown, virtualKey, lParam,
               characterOf(event.key.keysym.sym, event.key.keysym.mod), shiftHeld);
      } else {
        append(window, kMessageKeyUp, virtualKey,
               kKeyRepeatCount | kKeyPreviousDown | kKeyReleasing, 0, shiftHeld);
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

// Moves everything SDL has delivered into our queue.
void gatherEvents() {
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

bool takeMessage(Message* message) {
  WindowSystem& windows = windowSystem();
  std::lock_guard<std::mutex> lock(windows.queueMutex);
  if (windows.queue.empty()) return false;
  windows.lastTaken = windows.queue.front();
  windows.queue.pop_front();
  if (message != nullptr) *message = windows.lastTaken.message;
  return true;
}

// ---- GL helpers for drawText -------------------------------------------------------------------

// The pieces of GL state drawText touches, put back as they were when it is done.
class SavedGlState {
 public:
  SavedGlState() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer_);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer_);
    for (std::size_t i = 0; i < std::size(kUnpackParameters); ++i) {
      glGetIntegerv(kUnpackParameters[i], &unpack_[i]);
    }
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask_.data());
    scissor_ = glIsEnabled(GL_SCISSOR_TEST);
    rasterizerDiscard_ = glIsEnabled(GL_RASTERIZER_DISCARD);
    srgb_ = glIsEnabled(GL_FRAMEBUFFER_SRGB);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor_.data());

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    for (GLenum parameter : kUnpackParameters) {
      glPixelStorei(parameter, parameter == GL_UNPACK_ALIGNMENT ? 1 : 0);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_RASTERIZER_DISCARD);
    glDisable(GL_FRAMEBUFFER_SRGB);
  }

  ~SavedGlState() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer_));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer_));
    for (std::size_t i = 0; i < std::size(kUnpackParameters); ++i) {
      glPixelStorei(kUnpackParameters[i], unpack_[i]);
    }
    glColorMask(colorMask_[0], colorMask_[1], colorMask_[2], colorMask_[3]);
    setEnabled(GL_SCISSOR_TEST, scissor_);
    setEnabled(GL_RASTERIZER_DISCARD, rasterizerDiscard_);
    setEnabled(GL_FRAMEBUFFER_SRGB, srgb_);
    glClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
  }

  SavedGlState(const SavedGlState&) = delete;
  SavedGlState& operator=(const SavedGlState&) = delete;

 private:
  static constexpr GLenum kUnpackParameters[] = {
      GL_UNPACK_ALIGNMENT,  GL_UNPACK_ROW_LENGTH,   GL_UNPACK_SKIP_ROWS,
      GL_UNPACK_SKIP_PIXELS, GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES,
      GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST,
  };

  static void setEnabled(GLenum capability, GLboolean enabled) {
    if (enabled) {
      glEnable(capability);
    } else {
      glDisable(capability);
    }
  }

  GLint drawFramebuffer_ = 0;
  GLint readFramebuffer_ = 0;
  GLint unpackBuffer_ = 0;
  std::array<GLint, std::size(kUnpackParameters)> unpack_{};
  std::array<GLboolean, 4> colorMask_{};
  GLboolean scissor_ = GL_FALSE;
  GLboolean rasterizerDiscard_ = GL_FALSE;
  GLboolean srgb_ = GL_FALSE;
  std::array<GLfloat, 4> clearColor_{};
};

// White background over the whole drawable, then the text image copied in at (x, y), y downward.
void paintText(const TextBitmap& text, int x, int y, int drawableHeight, GLuint framebuffer) {
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (framebuffer == 0) return;
  // Rows of the text image run top-down and the window's run bottom-up: the blit flips them.
  glBlitNamedFramebuffer(framebuffer, 0, 0, 0, text.width, text.height, x,
                         drawableHeight - y, x + text.width, drawableHeight - y - text.height,
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

}  // namespace

// ---- Window system -----------------------------------------------------------------------------

void allowHeadlessWindowSystem(bool allow) { windowSystem().headlessAllowed = allow; }

std::string windowSystemError() { return windowSystem().lastError; }

Window* createWindow(const WindowDesc& desc) {
  WindowSystem& windows = windowSystem();
  if (desc.width <= 0 || desc.height <= 0) {
    windows.lastError = "cannot create a window of " + std::to_string(desc.width) + " x " +
                        std::to_string(desc.height) + " pixels";
    return nullptr;
  }
  if (!startWindowSystem()) return nullptr;

  // The device renders into every window: ask for a visual that suits a 4.5 core context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | (desc.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  int x = SDL_WINDOWPOS_UNDEFINED;
  int y = SDL_WINDOWPOS_UNDEFINED;
  if (desc.style == WindowStyle::Popup) {
    flags |= SDL_WINDOW_BORDERLESS;
    x = 0;
    y = 0;
  } else {
    flags |= SDL_WINDOW_RESIZABLE;  // a framed window can be resized; present scales to it
  }
  const char* title = desc.title != nullptr ? desc.title : "";
  SDL_Window* sdlWindow = SDL_CreateWindow(title, x, y, desc.width, desc.height, flags);
  if (sdlWindow == nullptr) {
    windows.lastError = std::string("cannot create a window: ") + SDL_GetError();
    return nullptr;
  }
  auto window = std::make_unique<Window>();
  window->sdlWindow = sdlWindow;
  window->sdlId = SDL_GetWindowID(sdlWindow);
  window->procedure = desc.procedure;
  window->title = title;
  windows.windows.push_back(std::move(window));
  return windows.windows.back().get();
}

void destroyWindow(Window* window) {
  if (!isLive(window) || window->destroying) return;
  // The procedure sees its window still alive, as the window system sends the message first.
  const WindowProcedure procedure =
      window->procedure != nullptr ? window->procedure : defaultWindowProcedure;
  window->destroying = true;
  procedure(window, kMessageDestroy, 0, 0);
  window->destroyed = true;
  if (window->context != nullptr) {
    SDL_HideWindow(window->sdlWindow);  // keep the surface: the context must stay usable
    return;
  }
  SDL_DestroyWindow(window->sdlWindow);
  window->sdlWindow = nullptr;
}

void clientSize(const Window* window, std::uint32_t* width, std::uint32_t* height) {
  int pixelWidth = 0;
  int pixelHeight = 0;
  if (isLive(window)) SDL_GL_GetDrawableSize(window->sdlWindow, &pixelWidth, &pixelHeight);
  if (width != nullptr) *width = static_cast<std::uint32_t>(std::max(pixelWidth, 0));
  if (height != nullptr) *height = static_cast<std::uint32_t>(std::max(pixelHeight, 0));
}

void setWindowTitle(Window* window, const char* title) {
  if (window == nullptr || window->destroyed) return;
  window->title = title != nullptr ? title : "";
  SDL_SetWindowTitle(window->sdlWindow, window->title.c_str());
}

std::string windowTitle(const Window* window) {
  if (window == nullptr) return {};
  if (isLive(window)) return SDL_GetWindowTitle(window->sdlWindow);
  return window->title;
}

// ---- Messages ----------------------------------------------------------------------------------

bool peekMessage(Message* message) {
  gatherEvents();
  return takeMessage(message);
}

int getMessage(Message* message) {
  for (;;) {
    gatherEvents();
    if (takeMessage(message)) {
      return windowSystem().lastTaken.message.message == kMessageQuit ? 0 : 1;
    }
    // Nothing to wait on without the window system: only a posted message could come.
    if (!windowSystem().started) return -1;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 100) != 0) translateEvent(event);
  }
}

void translateMessage(const Message& message) {
  if (message.message != kMessageKeyDown) return;
  WindowSystem& windows = windowSystem();
  const QueuedMessage& last = windows.lastTaken;
  // The character was worked out when the key arrived, with the Shift state of that moment.
  if (last.character == 0 || last.message.window != message.window ||
      last.message.message != message.message || last.message.wParam != message.wParam ||
      last.message.lParam != message.lParam) {
    return;
  }
  append(message.window, kMessageChar, last.character, message.lParam);
}

std::intptr_t dispatchMessage(const Message& message) {
  Window* window = message.window;
  if (!isLive(window)) return 0;
  const WindowProcedure procedure =
      window->procedure != nullptr ? window->procedure : defaultWindowProcedure;
  return procedure(window, message.message, message.wParam, message.lParam);
}

void postMessage(Window* window, std::uint32_t message, std::uintptr_t wParam,
                 std::intptr_t lParam) {
  append(window, message, wParam, lParam);
}

void postQuitMessage(int exitCode) {
  append(nullptr, kMessageQuit, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(exitCode)),
         0);
}

std::intptr_t defaultWindowProcedure(Window* window, std::uint32_t message, std::uintptr_t,
                                     std::intptr_t) {
  if (message == kMessageClose) destroyWindow(window);
  return 0;
}

// ---- Text on the window ------------------------------------------------------------------------

void drawText(Window* window, int x, int y, const char* text) {
  if (!isLive(window)) return;
  std::string error;
  if (sdl::glContext(window, sdl::GlRenderer::Any, &error) == nullptr) return;
  const TextBitmap bitmap = renderTextLine(text, kDefaultFontCell);

  int drawableWidth = 0;
  int drawableHeight = 0;
  SDL_GL_GetDrawableSize(window->sdlWindow, &drawableWidth, &drawableHeight);

  SavedGlState saved;
  GLuint texture = 0;
  GLuint framebuffer = 0;
  if (bitmap.width > 0) {
    // Black ink on the white background: each pixel is white less its coverage.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bitmap.width) * bitmap.height * 4);
    for (std::size_t i = 0; i < bitmap.coverage.size(); ++i) {
      const auto shade = static_cast<std::uint8_t>(255 - bitmap.coverage[i]);
      pixels[i * 4 + 0] = shade;
      pixels[i * 4 + 1] = shade;
      pixels[i * 4 + 2] = shade;
      pixels[i * 4 + 3] = 255;
    }
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, bitmap.width, bitmap.height);
    glTextureSubImage2D(texture, 0, 0, 0, bitmap.width, bitmap.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels.data());
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
    glNamedFramebufferReadBuffer(framebuffer, GL_COLOR_ATTACHMENT0);
  }
  // Paint both buffers, so the text stays on screen whichever one is shown until the first frame.
  paintText(bitmap, x, y, drawableHeight, framebuffer);
  SDL_GL_SwapWindow(window->sdlWindow);
  paintText(bitmap, x, y, drawableHeight, framebuffer);
  glFinish();
  if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
  if (texture != 0) glDeleteTextures(1, &texture);
}

// ---- SDL-side services for the other backends --------------------------------------------------

namespace sdl {

SDL_Window* nativeWindow(Window* window) { return window != nullptr ? window->sdlWindow : nullptr; }

bool startVideo() { return startWindowSystem(); }

void setWindowSystemError(const std::string& error) { windowSystem().lastError = error; }

Window* adoptWindow(SDL_Window* sdlWindow, WindowProcedure procedure, bool paintMessages) {
  if (sdlWindow == nullptr) return nullptr;
  auto window = std::make_unique<Window>();
  window->sdlWindow = sdlWindow;
  window->sdlId = SDL_GetWindowID(sdlWindow);
  window->procedure = procedure;
  const char* title = SDL_GetWindowTitle(sdlWindow);
  window->title = title != nullptr ? title : "";
  window->paintMessages = paintMessages;
  WindowSystem& windows = windowSystem();
  windows.windows.push_back(std::move(window));
  return windows.windows.back().get();
}

bool shiftHeldForLastMessage() { return windowSystem().lastTaken.shiftHeld; }

void* glContext(Window* window, GlRenderer renderer, std::string* error) {
  if (window == nullptr || window->sdlWindow == nullptr) {
    if (error != nullptr) *error = "no window to create an OpenGL context for";
    return nullptr;
  }
  if (window->context != nullptr) {
    SDL_GL_MakeCurrent(window->sdlWindow, window->context);
    return window->context;
  }
  const bool anyContext = std::any_of(windowSystem().windows.begin(), windowSystem().windows.end(),
                                      [](const auto& other) { return other->context != nullptr; });
  // Mesa reads this when it first sets up a context; after that it no longer matters.
  if (renderer == GlRenderer::Software && !anyContext) setEnvironment("LIBGL_ALWAYS_SOFTWARE", "1");

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GLContext context = SDL_GL_CreateContext(window->sdlWindow);
  if (context == nullptr) {
    if (error != nullptr) {
      *error = std::string("no OpenGL 4.5 core context: ") + SDL_GetError() +
               "; this program needs OpenGL 4.5 (Mesa 20 or later provides it in software)";
    }
    return nullptr;
  }
  window->context = context;
  SDL_GL_MakeCurrent(window->sdlWindow, context);
  SDL_GL_SetSwapInterval(0);  // present never waits for the vertical blank
  return context;
}

bool glContextIsSoftware() {
  if (SDL_GL_GetCurrentContext() == nullptr) return false;
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (renderer == nullptr) return false;
  std::string name(renderer);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "software"}) {
    if (name.find(software) != std::string::npos) return true;
  }
  return false;
}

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
