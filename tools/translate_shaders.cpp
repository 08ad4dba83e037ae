// translate_shaders OUT.cpp: the build-time half of the shader path for builds that carry no
// compiler (the browser's). Every stage the show compiles (both stages of the default variant
// and of each scene's own) goes through the same translator the native build runs at start-up,
// into GLSL ES 3.00 for OpenGL ES 3.0 / WebGL 2, and is written as the table that
// platform/shader/shader_compiler_embedded.cpp answers compileHlsl from. Prints what it wrote.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/frame_scale.h"
#include "platform/shader/gl_shader_code.h"
#include "platform/shader/hlsl_to_glsl.h"
#include "platform/shader/shader_translations.h"
#include "scene/scene.h"
#include "scene/scene_timeline.h"
#include "shaders/compile_shader.h"
#include "shaders/shader_source.h"

namespace {

// The variants in the order loading compiles them: the default first, then each scene's own,
// then the checkerboard's two passes.
std::vector<std::string> showVariants() {
  std::vector<std::string> variants = {kDefaultShaderMod};
  for (std::size_t row = 0; row < kShowRowCount; ++row) {
    Scene* scene = kShowRows[row].create();
    const std::string variant = scene->shaderModString;
    delete scene;
    bool known = false;
    for (const std::string& seen : variants) known = known || seen == variant;
    if (!known) variants.push_back(variant);
  }
  // The passes that fill in a checkerboard frame, drawn once render scale takes a world there.
  variants.push_back(kCheckerboardFillShaderMod);
  variants.push_back(kCheckerboardMarksShaderMod);
  return variants;
}

void writeBytes(std::ofstream& out, const std::vector<std::uint8_t>& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 24 == 0) out << "\n   ";
    char text[8];
    std::snprintf(text, sizeof(text), " 0x%02x,", bytes[i]);
    out << text;
  }
  out << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.cpp\n", argv[0]);
    return 2;
  }
  const std::filesystem::path output = argv[1];
  const auto start = std::chrono::steady_clock::now();

  struct Stage {
    std::string macros;
    ShaderStage stage;
    std::vector<std::uint8_t> code;
  };
  std::vector<Stage> stages;
  std::size_t glslBytes = 0;
  for (const std::string& variant : showVariants()) {
    const ShaderMacros macros = shaderMacros(variant.c_str());
    for (ShaderStage stage : {ShaderStage::Vertex, ShaderStage::Pixel}) {
      platform::gl::ShaderCodeContent content;
      std::string messages;
      const platform::Result result = platform::gl::translateHlsl(
          shaderSource, shaderSourceLength, macros.entries, shaderEntryPoint(stage),
          shaderTarget(stage), platform::gl::ShaderDialect::GlslEs300, &content, &messages);
      if (platform::failed(result)) {
        std::fprintf(stderr, "%s: %s of SHADER_MOD %s does not translate:\n%s", argv[0],
                     shaderEntryPoint(stage), variant.c_str(), messages.c_str());
        return 1;
      }
      glslBytes += content.glsl.size();
      stages.push_back({platform::gl::macroKey(macros.entries), stage,
                        platform::gl::encodeShaderCode(content)});
    }
  }

  const std::filesystem::path partial = output.string() + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << "// Written by tools/translate_shaders.cpp from shaders/intro.hlsl; do not edit.\n"
           "#include \"platform/shader/shader_translations.h\"\n\n"
           "namespace platform::gl {\nnamespace {\n";
    for (std::size_t i = 0; i < stages.size(); ++i) {
      out << "\nconst unsigned char kStage" << i << "[] = {";
      writeBytes(out, stages[i].code);
      out << "};\n";
    }
    out << "\n}  // namespace\n\nconst ShaderTranslation kShaderTranslations[] = {\n";
    for (std::size_t i = 0; i < stages.size(); ++i) {
      out << "    {\"" << stages[i].macros << "\", \"" << shaderEntryPoint(stages[i].stage)
          << "\", \"" << shaderTarget(stages[i].stage) << "\", kStage" << i << ", sizeof(kStage"
          << i << ")},\n";
    }
    char hash[32];
    std::snprintf(hash, sizeof(hash), "0x%016llxull",
                  static_cast<unsigned long long>(
                      platform::gl::shaderSourceHash(shaderSource, shaderSourceLength)));
    out << "};\nconst std::size_t kShaderTranslationCount = " << stages.size()
        << ";\nconst std::uint64_t kShaderTranslationSourceHash = " << hash
        << ";\n\n}  // namespace platform::gl\n";
    if (!out.good()) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], partial.string().c_str());
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::rename(partial, output, error);
  if (error) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], output.string().c_str(),
                 error.message().c_str());
    return 1;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::size_t codeBytes = 0;
  for (const Stage& stage : stages) codeBytes += stage.code.size();
  std::printf("%zu stages translated to GLSL ES 3.00 in %.2f s: %zu bytes of GLSL, %zu bytes "
              "embedded\n",
              stages.size(), took.count(), glslBytes, codeBytes);
  return 0;
}
