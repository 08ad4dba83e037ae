// Compiling one stage of the shader program for one scene variant.
#pragma once

#include <string>

#include "platform/gpu/gpu.h"
#include "platform/shader/shader_compiler.h"

enum class ShaderStage { Vertex, Pixel };

// The default variant. A scene keeps the default exactly when its shaderModString is this very
// pointer; such scenes share the device's default shader pair instead of compiling their own.
extern const char* const kDefaultShaderMod;

// The macros every compile of the shader program gets for one variant, ending with the null
// entry. shaderModString must outlive the array's use.
struct ShaderMacros {
  platform::ShaderMacro entries[3];
};
ShaderMacros shaderMacros(const char* shaderModString);

// The entry point and target of a stage: "VS" with "vs_4_0", "PS" with "ps_4_0".
const char* shaderEntryPoint(ShaderStage stage);
const char* shaderTarget(ShaderStage stage);

// Compiles the entry point of the stage ("VS" or "PS") with SHADER_MOD = shaderModString. The
// caller owns the result. A failed compile prints the compiler's text on standard error and
// throws the StartupFailure "error in shader" with the compiler's first line; it never returns a
// failure. When the stage was handed to precompileShaders, this waits for that compile (or takes
// its finished result) instead, and what the compile threw on its worker is thrown here.
platform::ShaderCode* compileShader(ShaderStage stage, const char* shaderModString);

// A StartupFailure's reason when the device refuses a compiled stage of the variant.
std::string refusedStage(ShaderStage stage, const char* shaderModString, platform::Result result);

// Starts compiling both stages of each variant on worker threads, in the order given, skipping
// variants already handed over. The compiler's front end needs no device, so this runs while the
// thread that owns the device does other work; compileShader picks the results up there.
void precompileShaders(const char* const* shaderModStrings, int count);

// Ends the precompiling workers once each has finished the compile in hand; stages not started
// are compiled by compileShader when asked for. A program that may end while compiles are under
// way calls this first: on Windows a worker that registers an exit-time destructor while the
// main thread is already running them waits forever, and so would the exit.
void stopPrecompiling();

// The pixel stage of a variant built with further macros (name = definition pairs ending with a
// null name), such as a world marched without its exit or counting its steps, for comparing and
// measuring; the caller owns it. Null, after the compiler's text on standard error, when it does
// not compile.
platform::gpu::PixelShader* createPixelShaderWith(const char* shaderModString,
                                                  const platform::ShaderMacro* extraMacros);
