// The device's surface in a page: a WebGL 2 context on the page's canvas. Presenting hands the
// picture to the browser and waits for its next animation frame (platform/window/web_page.h): the
// page returns to the browser once per frame, which is also when it shows the picture.
#include <emscripten/html5.h>

#include <cstring>
#include <string>

#include "platform/gpu/gl_surface.h"
#include "platform/window/web_page.h"

namespace platform::gl {
namespace {

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
bool software = false;

}  // namespace

bool makeContextCurrent(Window* window, bool /*softwareOnly*/, std::string* error) {
  if (window == nullptr) {
    if (error != nullptr) *error = "no window to draw in";
    return false;
  }
  if (context == 0) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // The device draws into a picture of its own and copies it to the canvas when presenting.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    context = emscripten_webgl_create_context(web::kCanvasSelector, &attributes);
    if (context <= 0) {
      context = 0;
      if (error != nullptr) *error = "this browser offers no WebGL 2 on this page";
      return false;
    }
    emscripten_webgl_make_context_current(context);
    // The browser's software rasteriser names itself in the renderer string.
    emscripten_webgl_enable_extension(context, "WEBGL_debug_renderer_info");
  }
  emscripten_webgl_make_context_current(context);
  return true;
}

bool contextIsSoftware() { return software; }

void drawableSize(Window* window, int* width, int* height) {
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  clientSize(window, &w, &h);
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
}

void swapBuffers(Window* window) { web::showFrameAndWait(window); }

// A page's pictures are shown at the browser's animation frames whatever is asked.
void setSwapInterval(int) {}

}  // namespace platform::gl
