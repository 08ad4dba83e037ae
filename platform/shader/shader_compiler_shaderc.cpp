// compileHlsl on Linux and Windows: shaderc turns the HLSL entry point into SPIR-V, SPIRV-Cross
// turns that into GLSL for the OpenGL device, 450 core for desktop GL or ES 3.00 for OpenGL ES
// and WebGL 2, whichever the device runs on. On the way the interface is reshaped so that the GL
// program behaves as the Direct3D 11 pipeline the callers expect:
//  - textures and the sampler are separate objects in HLSL; GLSL wants combined samplers, each
//    named after its texture and bound at the texture's register (the device puts one sampler on
//    every unit);
//  - constant buffers keep their register as binding (the pixel stage's sit above the vertex
//    stage's), and each block gets a stage-specific name so the two stages never merge blocks;
//  - data passed from the vertex to the pixel stage is matched by semantic, as Direct3D matches
//    it, by naming each varying after its semantic and leaving out locations;
//  - the vertex inputs' semantics and locations travel beside the text for the input layout,
//    and the bindings of blocks and samplers too (GLSL ES 3.00 cannot write them);
//  - for ES, whose fixed pipeline has no clip control, each vertex stage ends by flipping y and
//    mapping z from Direct3D's [0, 1] to GL's [-1, 1] (see platform/gpu/gl_api.h);
//  - phis become plain variables first, which the translator carries through loops exactly.
#include <shaderc/shaderc.h>
#include <spirv_cross/spirv_cross_c.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/shader/gl_shader_code.h"
#include "platform/gpu/gl_api.h"
#include "platform/shader/gl_spirv_phis.h"
#include "platform/shader/hlsl_to_glsl.h"
#include "platform/shader/shader_compiler.h"

namespace platform {
namespace {

constexpr const char* kSourceName = "shader";  // how diagnostics name the source text

class GlShaderCode final : public ShaderCode {
 public:
  explicit GlShaderCode(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  const void* bufferPointer() const override { return bytes_.data(); }
  std::size_t bufferSize() const override { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// One compiler for the whole process; shaderc allows concurrent compiles on it.
shaderc_compiler_t sharedCompiler() {
  static shaderc_compiler_t compiler = shaderc_compiler_initialize();
  return compiler;
}

// Frees what the SPIRV-Cross context allocated, on every path out.
struct CrossContext {
  spvc_context context = nullptr;
  std::string errors;
  ~CrossContext() {
    if (context != nullptr) spvc_context_destroy(context);
  }
};

void collectCrossError(void* userData, const char* error) {
  std::string* errors = static_cast<std::string*>(userData);
  *errors += "SPIR-V to GLSL: ";
  *errors += error;
  *errors += '\n';
}

std::vector<spvc_reflected_resource> resourceList(spvc_resources resources,
                                                  spvc_resource_type type) {
  const spvc_reflected_resource* list = nullptr;
  std::size_t count = 0;
  if (spvc_resources_get_resource_list_for_type(resources, type, &list, &count) != SPVC_SUCCESS) {
    return {};
  }
  return std::vector<spvc_reflected_resource>(list, list + count);
}

std::string varyingName(const std::string& semantic) {
  std::string name;
  std::uint32_t index = 0;
  gl::splitSemantic(semantic, &name, &index);
  return "v_" + name + std::to_string(index);
}

// SPIR-V to the GLSL text and the vertex input table. False with *errors filled on failure.
bool translateToGlsl(const std::uint32_t* words, std::size_t wordCount, gl::ShaderStage stage,
                     gl::ShaderDialect dialect, gl::ShaderCodeContent* content,
                     std::string* errors) {
  CrossContext cross;
  if (spvc_context_create(&cross.context) != SPVC_SUCCESS) {
    *errors += "SPIR-V to GLSL: cannot create a context\n";
    return false;
  }
  spvc_context_set_error_callback(cross.context, collectCrossError, &cross.errors);

  spvc_parsed_ir ir = nullptr;
  spvc_compiler compiler = nullptr;
  spvc_compiler_options options = nullptr;
  bool ok =
      spvc_context_parse_spirv(cross.context, words, wordCount, &ir) == SPVC_SUCCESS &&
      spvc_context_create_compiler(cross.context, SPVC_BACKEND_GLSL, ir,
                                   SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler) == SPVC_SUCCESS &&
      spvc_compiler_create_compiler_options(compiler, &options) == SPVC_SUCCESS;
  if (ok) {
    const bool es = dialect == gl::ShaderDialect::GlslEs300;
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, es ? 300 : 450);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, es);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_VULKAN_SEMANTICS, SPVC_FALSE);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_FLIP_VERTEX_Y, es);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_FIXUP_DEPTH_CONVENTION, es);
    ok = spvc_compiler_install_compiler_options(compiler, options) == SPVC_SUCCESS;
  }

  // Texture + sampler pairs become combined samplers; a texture read without a sampler (Load)
  // is paired with a dummy one.
  spvc_variable_id dummySampler = 0;
  ok = ok &&
       spvc_compiler_build_dummy_sampler_for_combined_images(compiler, &dummySampler) ==
           SPVC_SUCCESS &&
       spvc_compiler_build_combined_image_samplers(compiler) == SPVC_SUCCESS;
  if (ok) {
    const spvc_combined_image_sampler* samplers = nullptr;
    std::size_t samplerCount = 0;
    ok = spvc_compiler_get_combined_image_samplers(compiler, &samplers, &samplerCount) ==
         SPVC_SUCCESS;
    std::set<std::string> usedNames;
    for (std::size_t i = 0; ok && i < samplerCount; ++i) {
      std::string name = spvc_compiler_get_name(compiler, samplers[i].image_id);
      if (usedNames.count(name) != 0) {
        name += "_";
        name += spvc_compiler_get_name(compiler, samplers[i].sampler_id);
        name += std::to_string(i);
      }
      usedNames.insert(name);
      const std::uint32_t binding =
          spvc_compiler_get_decoration(compiler, samplers[i].image_id, SpvDecorationBinding);
      spvc_compiler_set_name(compiler, samplers[i].combined_id, name.c_str());
      spvc_compiler_set_decoration(compiler, samplers[i].combined_id, SpvDecorationBinding,
                                   binding);
      content->bindings.push_back({gl::BindingKind::Sampler, name, binding});
    }
  }

  spvc_resources resources = nullptr;
  ok = ok && spvc_compiler_create_shader_resources(compiler, &resources) == SPVC_SUCCESS;
  if (ok) {
    const bool pixel = stage == gl::ShaderStage::Pixel;
    for (const spvc_reflected_resource& block :
         resourceList(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER)) {
      std::uint32_t binding =
          spvc_compiler_get_decoration(compiler, block.id, SpvDecorationBinding);
      std::string name = (pixel ? "PixelConstants" : "VertexConstants") + std::to_string(binding);
      if (pixel) binding += gl::kPixelConstantBufferBase;
      spvc_compiler_set_decoration(compiler, block.id, SpvDecorationBinding, binding);
      spvc_compiler_set_name(compiler, block.base_type_id, name.c_str());
      content->bindings.push_back({gl::BindingKind::UniformBlock, name, binding});
    }

    // Varyings: named by semantic, linked by name.
    auto varyings = resourceList(
        resources, pixel ? SPVC_RESOURCE_TYPE_STAGE_INPUT : SPVC_RESOURCE_TYPE_STAGE_OUTPUT);
    for (const spvc_reflected_resource& varying : varyings) {
      const char* semantic = spvc_compiler_get_decoration_string(compiler, varying.id,
                                                                 SpvDecorationHlslSemanticGOOGLE);
      if (semantic == nullptr || *semantic == '\0') continue;
      spvc_compiler_unset_decoration(compiler, varying.id, SpvDecorationLocation);
      spvc_compiler_set_name(compiler, varying.id, varyingName(semantic).c_str());
    }

    if (!pixel) {
      for (const spvc_reflected_resource& input :
           resourceList(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT)) {
        const char* semantic = spvc_compiler_get_decoration_string(compiler, input.id,
                                                                   SpvDecorationHlslSemanticGOOGLE);
        gl::VertexInput entry;
        gl::splitSemantic(semantic != nullptr ? semantic : "", &entry.semanticName,
                          &entry.semanticIndex);
        entry.location = spvc_compiler_get_decoration(compiler, input.id, SpvDecorationLocation);
        content->inputs.push_back(entry);
      }
    }
  }

  const char* glsl = nullptr;
  ok = ok && spvc_compiler_compile(compiler, &glsl) == SPVC_SUCCESS;
  if (!ok) {
    *errors += cross.errors.empty() ? std::string("SPIR-V to GLSL failed\n") : cross.errors;
    return false;
  }
  content->stage = stage;
  content->dialect = dialect;
  content->glsl = glsl;
  return true;
}

}  // namespace

namespace gl {

Result translateHlsl(const char* source, std::size_t sourceSize, const ShaderMacro* macros,
                     const char* entryPoint, const char* target, ShaderDialect dialect,
                     ShaderCodeContent* content, std::string* messages) {
  std::string localMessages;
  std::string& out = messages != nullptr ? *messages : localMessages;
  out.clear();
  if (content == nullptr) return kInvalidArgument;
  *content = ShaderCodeContent{};
  if (source == nullptr || entryPoint == nullptr || target == nullptr) {
    out = "compileHlsl: missing source, entry point or target\n";
    return kInvalidArgument;
  }

  gl::ShaderStage stage;
  shaderc_shader_kind kind;
  if (std::strncmp(target, "vs_", 3) == 0) {
    stage = gl::ShaderStage::Vertex;
    kind = shaderc_vertex_shader;
  } else if (std::strncmp(target, "ps_", 3) == 0) {
    stage = gl::ShaderStage::Pixel;
    kind = shaderc_fragment_shader;
  } else {
    out = std::string("compileHlsl: unsupported target ") + target + "\n";
    return kInvalidArgument;
  }

  shaderc_compile_options_t options = shaderc_compile_options_initialize();
  shaderc_compile_options_set_source_language(options, shaderc_source_language_hlsl);
  shaderc_compile_options_set_target_env(options, shaderc_target_env_vulkan,
                                         shaderc_env_version_vulkan_1_0);
  shaderc_compile_options_set_optimization_level(options, shaderc_optimization_level_zero);
  shaderc_compile_options_set_hlsl_io_mapping(options, true);
  shaderc_compile_options_set_hlsl_offsets(options, true);
  shaderc_compile_options_set_auto_map_locations(options, true);
  shaderc_compile_options_set_auto_bind_uniforms(options, true);
  shaderc_compile_options_set_hlsl_functionality1(options, true);  // keeps the semantics
  for (const ShaderMacro* macro = macros; macro != nullptr && macro->name != nullptr; ++macro) {
    const char* value = macro->definition != nullptr ? macro->definition : "";
    shaderc_compile_options_add_macro_definition(options, macro->name, std::strlen(macro->name),
                                                 value, std::strlen(value));
  }

  shaderc_compilation_result_t result = shaderc_compile_into_spv(
      sharedCompiler(), source, sourceSize, kind, kSourceName, entryPoint, options);
  shaderc_compile_options_release(options);

  out = shaderc_result_get_error_message(result);
  if (shaderc_result_get_compilation_status(result) != shaderc_compilation_status_success) {
    if (out.empty()) out = "HLSL compile failed\n";
    shaderc_result_release(result);
    return kFail;
  }

  const auto* firstWord = reinterpret_cast<const std::uint32_t*>(shaderc_result_get_bytes(result));
  std::vector<std::uint32_t> words(
      firstWord, firstWord + shaderc_result_get_length(result) / sizeof(std::uint32_t));
  shaderc_result_release(result);
  // Left as they are, loop phis can lose their values in the translation (see the helper).
  gl::demotePhisToVariables(&words);

  if (!translateToGlsl(words.data(), words.size(), stage, dialect, content, &out)) {
    *content = ShaderCodeContent{};
    return kFail;
  }
  return kOk;
}

}  // namespace gl

Result compileHlsl(const char* source, std::size_t sourceSize, const ShaderMacro* macros,
                   const char* entryPoint, const char* target, ShaderCode** code,
                   std::string* messages) {
  if (messages != nullptr) messages->clear();
  if (code == nullptr) return kInvalidArgument;
  *code = nullptr;
  const gl::ShaderDialect dialect = gl::requestedForm() == gl::GlForm::Es
                                        ? gl::ShaderDialect::GlslEs300
                                        : gl::ShaderDialect::Glsl450;
  gl::ShaderCodeContent content;
  const Result result = gl::translateHlsl(source, sourceSize, macros, entryPoint, target, dialect,
                                          &content, messages);
  if (failed(result)) return result;
  *code = new GlShaderCode(gl::encodeShaderCode(content));
  return kOk;
}

}  // namespace platform
