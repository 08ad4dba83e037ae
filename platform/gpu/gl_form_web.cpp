// In a browser the device always runs on WebGL 2, OpenGL ES 3.0's form.
#include "platform/gpu/gl_api.h"

namespace platform::gl {

GlForm requestedForm() { return GlForm::Es; }

void waitForCommands() {
  // A browser's finish only flushes: timing a draw by it measures nothing. Reading a pixel back
  // makes the page wait for the draws before it.
  unsigned char pixel[4];
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

}  // namespace platform::gl
