// On Windows OpenGL 4.5 comes with the graphics card maker's driver; Windows' own OpenGL stops at
// 1.1, which is what a virtual machine without 3D acceleration offers.
#include "platform/gpu/gpu.h"

namespace platform::gpu {

const char* deviceAdvice() {
  return "install the graphics card maker's current driver (AMD, Intel and NVIDIA drivers "
         "provide OpenGL 4.5); without a GPU, as on many virtual machines, put a software "
         "OpenGL such as Mesa's opengl32.dll beside the program";
}

}  // namespace platform::gpu
