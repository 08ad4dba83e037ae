// Natively the device runs on desktop OpenGL 4.5, or on OpenGL ES 3.0 when VANTOR_GL=es asks
// for the form a browser uses: the same backend and shaders, checkable without a browser.
#include <cstdlib>
#include <cstring>

#include "platform/gpu/gl_api.h"

namespace platform::gl {

GlForm requestedForm() {
  const char* wanted = std::getenv("VANTOR_GL");
  return wanted != nullptr && std::strcmp(wanted, "es") == 0 ? GlForm::Es : GlForm::Desktop;
}

void waitForCommands() { glFinish(); }

}  // namespace platform::gl
