// The HLSL compiler: one entry point of an HLSL source, for one stage, with a set of macros,
// into the compiled code that createVertexShader, createPixelShader and createInputLayout of
// platform/gpu/gpu.h take (an opaque byte block, used through its pointer and size).
#pragma once

#include <cstddef>
#include <string>

#include "platform/result.h"

namespace platform {

struct ShaderMacro {
  const char* name;
  const char* definition;
};

class ShaderCode {
 public:
  virtual ~ShaderCode() = default;
  virtual const void* bufferPointer() const = 0;
  virtual std::size_t bufferSize() const = 0;
  void release() { delete this; }
};

// target is "vs_4_0" or "ps_4_0". macros ends with an entry whose name is null. On success
// *code receives the compiled code (owned by the caller) and *messages any warnings; on failure
// *code is null and *messages holds the compiler's diagnostics.
Result compileHlsl(const char* source, std::size_t sourceSize, const ShaderMacro* macros,
                   const char* entryPoint, const char* target, ShaderCode** code,
                   std::string* messages);

}  // namespace platform
