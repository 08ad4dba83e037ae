// The shader translations made at build time (tools/translate_shaders.cpp): for one HLSL source
// text, the compiled-code block of every stage the program compiles, keyed by its macros, entry
// point and target. A build without a shader compiler (the browser's) links the generated table
// and answers compileHlsl from it (shader_compiler_embedded.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/shader/shader_compiler.h"

namespace platform::gl {

struct ShaderTranslation {
  const char* macros;      // "NAME=value;NAME=value", in the order given to the compiler
  const char* entryPoint;  // "VS" or "PS"
  const char* target;      // "vs_4_0" or "ps_4_0"
  const unsigned char* code;  // the block compileHlsl hands out (gl_shader_code.h)
  std::size_t size;
};

// The generated table and the source text it was made from (its hash).
extern const ShaderTranslation kShaderTranslations[];
extern const std::size_t kShaderTranslationCount;
extern const std::uint64_t kShaderTranslationSourceHash;

// 64-bit FNV-1a of the source text: the table answers only for the text it was made from.
inline std::uint64_t shaderSourceHash(const char* source, std::size_t size) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(source[i]);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// The macros as the table writes them.
inline std::string macroKey(const ShaderMacro* macros) {
  std::string key;
  for (const ShaderMacro* macro = macros; macro != nullptr && macro->name != nullptr; ++macro) {
    if (!key.empty()) key += ';';
    key += macro->name;
    key += '=';
    key += macro->definition != nullptr ? macro->definition : "";
  }
  return key;
}

}  // namespace platform::gl
