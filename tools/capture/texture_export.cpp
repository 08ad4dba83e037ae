// Texture export: waits for the CPU-side texture generator.
#include "tools/capture/texture_export.h"

std::string exportTextures(const std::string&) {
  return "--textures is not available yet: the texture generator is not part of this build";
}
