// Reading what the current GL context has (platform/gpu/gl_api.h) from its version string and
// extension list, which desktop GL, native ES and WebGL 2 all give the same way.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gpu/gl_api.h"

namespace platform::gl {
namespace {

bool hasExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* extension =
        reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (extension == nullptr) continue;
    // Browsers may list WebGL extensions without the "GL_" prefix.
    if (std::strcmp(extension, name) == 0 || std::strcmp(extension, name + 3) == 0) return true;
  }
  return false;
}

GlCaps readCaps() {
  GlCaps caps;
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version == nullptr) return caps;
  // "4.5 (Core Profile) Mesa ..." or "OpenGL ES 3.2 Mesa ..." / "OpenGL ES 3.0 (WebGL 2.0)".
  constexpr const char* kEsPrefix = "OpenGL ES ";
  const bool es = std::strncmp(version, kEsPrefix, std::strlen(kEsPrefix)) == 0;
  caps.form = es ? GlForm::Es : GlForm::Desktop;
  if (std::sscanf(es ? version + std::strlen(kEsPrefix) : version, "%d.%d", &caps.major,
                  &caps.minor) != 2) {
    caps.major = caps.minor = 0;
  }
  const bool webGl = std::strstr(version, "WebGL") != nullptr;
  caps.clipControl = !es;
  caps.depthClamp = !es;
  caps.polygonMode = !es;
  caps.samplerBorderAndBias = !es;
  caps.textureSwizzle = !webGl;
  caps.parallelShaderCompile = hasExtension("GL_KHR_parallel_shader_compile");
  return caps;
}

}  // namespace

const GlCaps& caps() {
  static const GlCaps kCaps = readCaps();
  return kCaps;
}

bool contextSuffices(const GlCaps& caps) {
  if (caps.form != requestedForm()) return false;
  const int version = caps.major * 10 + caps.minor;
  return caps.form == GlForm::Desktop ? version >= 45 : version >= 30;
}

}  // namespace platform::gl
