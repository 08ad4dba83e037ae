// In a browser the device always runs on WebGL 2, OpenGL ES 3.0's form.
#include "platform/gpu/gl_api.h"

namespace platform::gl {

GlForm requestedForm() { return GlForm::Es; }

}  // namespace platform::gl
