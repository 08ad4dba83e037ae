// compileHlsl without a compiler: every stage the program compiles was translated at build time
// (tools/translate_shaders.cpp) into the table this looks in. A stage the table does not hold,
// or a source text other than the one it was made from, fails with a message saying so, as a
// compile error would.
#include <cstring>
#include <string>

#include "platform/shader/shader_compiler.h"
#include "platform/shader/shader_translations.h"

namespace platform {
namespace {

// The table's bytes, handed out without a copy: they live as long as the program.
class EmbeddedShaderCode final : public ShaderCode {
 public:
  EmbeddedShaderCode(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  const void* bufferPointer() const override { return bytes_; }
  std::size_t bufferSize() const override { return size_; }

 private:
  const unsigned char* bytes_;
  std::size_t size_;
};

}  // namespace

Result compileHlsl(const char* source, std::size_t sourceSize, const ShaderMacro* macros,
                   const char* entryPoint, const char* target, ShaderCode** code,
                   std::string* messages) {
  std::string localMessages;
  std::string& out = messages != nullptr ? *messages : localMessages;
  out.clear();
  if (code == nullptr) return kInvalidArgument;
  *code = nullptr;
  if (source == nullptr || entryPoint == nullptr || target == nullptr) {
    out = "compileHlsl: missing source, entry point or target\n";
    return kInvalidArgument;
  }
  if (gl::shaderSourceHash(source, sourceSize) != gl::kShaderTranslationSourceHash) {
    out = "compileHlsl: this build carries translations of another shader source only\n";
    return kFail;
  }
  const std::string key = gl::macroKey(macros);
  for (std::size_t i = 0; i < gl::kShaderTranslationCount; ++i) {
    const gl::ShaderTranslation& entry = gl::kShaderTranslations[i];
    if (key == entry.macros && std::strcmp(entryPoint, entry.entryPoint) == 0 &&
        std::strcmp(target, entry.target) == 0) {
      *code = new EmbeddedShaderCode(entry.code, entry.size);
      return kOk;
    }
  }
  out = std::string("compileHlsl: no build-time translation of ") + entryPoint + " (" + target +
        ") with " + key + "\n";
  return kFail;
}

}  // namespace platform
