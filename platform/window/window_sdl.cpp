// Windows on SDL2 and OpenGL: starting the window system, creating and destroying windows, and
// the OpenGL context a window gets for the GPU backend. The message queue is in
// window_sdl_messages.cpp and the on-window "Loading..." text in window_sdl_text.cpp.
//
// A destroyed window keeps its record (messages still queued for it are dropped at dispatch), and
// a window whose OpenGL context exists is hidden rather than torn down: the GPU backend releases
// its objects after the window is gone and needs its context to still be current then.
#include "platform/window/display_server.h"
#include "platform/os/environment.h"
#include "platform/window/sdl_window_internal.h"
#include "platform/window/window.h"
#include "platform/window/window_sdl_system.h"

#include <SDL2/SDL.h>

#include "platform/gpu/gl_api.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

namespace platform {

using messages::isLive;
using sdl::windowSystem;
using sdl::WindowSystem;

namespace sdl {

WindowSystem& windowSystem() {
  static WindowSystem instance;
  return instance;
}

}  // namespace sdl

namespace {

// ---- Starting the window system ----------------------------------------------------------------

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

  if (!driverRequested && display::preferredVideoDriver() != nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, display::preferredVideoDriver());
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

}  // namespace

namespace {

// The GPU device's context: OpenGL 4.5 core, or OpenGL ES 3.0 when that form was asked for.
void askForDeviceContext() {
  const bool es = gl::requestedForm() == gl::GlForm::Es;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, es ? 3 : 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 5);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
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

  // The device renders into every window: ask for a visual that suits its context.
  askForDeviceContext();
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
  if (!messages::sendDestroy(window)) return;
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

  askForDeviceContext();
  SDL_GLContext context = SDL_GL_CreateContext(window->sdlWindow);
  if (context == nullptr) {
    if (error != nullptr) {
      *error = std::string("the window system refused the context: ") + SDL_GetError();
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
}  // namespace sdl
}  // namespace platform
