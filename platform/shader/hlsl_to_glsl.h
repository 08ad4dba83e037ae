// HLSL to GLSL of a chosen dialect, the translation behind compileHlsl on the build machine:
// the run-time compiler (shader_compiler_shaderc.cpp) translates for the GL form the device
// runs on, and the build-time tool (tools/translate_shaders.cpp) writes every variant's
// GLSL ES text for builds that carry no compiler.
#pragma once

#include <cstddef>
#include <string>

#include "platform/result.h"
#include "platform/shader/gl_shader_code.h"
#include "platform/shader/shader_compiler.h"

namespace platform::gl {

// As compileHlsl, with the dialect given: *content receives the GLSL text and its tables.
Result translateHlsl(const char* source, std::size_t sourceSize, const ShaderMacro* macros,
                     const char* entryPoint, const char* target, ShaderDialect dialect,
                     ShaderCodeContent* content, std::string* messages);

}  // namespace platform::gl
