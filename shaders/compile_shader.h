// Compiling one stage of the shader program for one scene variant.
#pragma once

#include "platform/shader_compiler.h"

enum class ShaderStage { Vertex, Pixel };

// The default variant. A scene keeps the default exactly when its shaderModString is this very
// pointer; such scenes share the device's default shader pair instead of compiling their own.
extern const char* const kDefaultShaderMod;

// Compiles the entry point of the stage ("VS" or "PS") with SHADER_MOD = shaderModString. The
// caller owns the result. A failed compile prints the compiler's text on standard error and
// throws "error in shader"; it never returns a failure.
platform::ShaderCode* compileShader(ShaderStage stage, const char* shaderModString);
