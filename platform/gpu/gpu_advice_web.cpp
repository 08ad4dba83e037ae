// In a browser the device is WebGL 2.
#include "platform/gpu/gpu.h"

namespace platform::gpu {

const char* deviceAdvice() {
  return "use a current browser (Firefox, Chrome, Edge or Safari) with WebGL 2 turned on, and "
         "hardware acceleration where the browser offers it";
}

}  // namespace platform::gpu
