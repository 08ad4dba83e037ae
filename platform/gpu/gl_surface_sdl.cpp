// The OpenGL device's window side on SDL: the window's GL context (made by the window layer),
// its drawable size, buffer swaps and the swap interval.
#include <SDL2/SDL.h>

#include "platform/gpu/gl_surface.h"
#include "platform/window/sdl_window_internal.h"

namespace platform::gl {

bool makeContextCurrent(Window* window, bool softwareOnly, std::string* error) {
  const sdl::GlRenderer wanted = softwareOnly ? sdl::GlRenderer::Software : sdl::GlRenderer::Any;
  return sdl::glContext(window, wanted, error) != nullptr;
}

bool contextIsSoftware() { return sdl::glContextIsSoftware(); }

void drawableSize(Window* window, int* width, int* height) {
  *width = 0;
  *height = 0;
  SDL_Window* native = sdl::nativeWindow(window);
  if (native != nullptr) SDL_GL_GetDrawableSize(native, width, height);
}

void swapBuffers(Window* window) {
  SDL_Window* native = sdl::nativeWindow(window);
  if (native != nullptr) SDL_GL_SwapWindow(native);
}

void setSwapInterval(int interval) { SDL_GL_SetSwapInterval(interval); }

}  // namespace platform::gl
