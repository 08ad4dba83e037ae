// On Linux and the other free systems Mesa supplies OpenGL 4.5 even without a GPU.
#include "platform/gpu/gpu.h"

namespace platform::gpu {

const char* deviceAdvice() {
  return "install Mesa's OpenGL drivers (on Debian: libgl1-mesa-dri), whose software renderer "
         "needs no GPU, or use a GPU driver with OpenGL 4.5";
}

}  // namespace platform::gpu
