// The compiled-code block that compileHlsl hands out and the OpenGL device takes back: GLSL text
// (450 core for desktop GL, ES 3.00 for OpenGL ES and WebGL 2) plus what the device needs
// beside it: the stage, for a vertex stage its input semantics with the attribute location of
// each, and the binding of every uniform block and sampler (which GLSL ES 3.00 cannot write in
// the text). Shared by the shader compilers and the OpenGL device (gpu_gl.cpp,
// gpu_gl_create.cpp) only; to everyone else the block is opaque bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::gl {

enum class ShaderStage : std::uint32_t { Vertex = 1, Pixel = 2 };

enum class ShaderDialect : std::uint32_t {
  Glsl450 = 1,    // desktop OpenGL 4.5 core, drawn with Direct3D's clip space (clip control)
  GlslEs300 = 2,  // OpenGL ES 3.0 / WebGL 2: vertex stages flip y and map z to [-1, 1]
};

// Constant buffers of the pixel stage sit above those of the vertex stage in OpenGL's single
// uniform-buffer binding space, so the two stages can bind different buffers at the same slot.
constexpr std::uint32_t kConstantBufferSlots = 14;  // per stage
constexpr std::uint32_t kPixelConstantBufferBase = kConstantBufferSlots;
constexpr std::uint32_t kTextureSlots = 8;  // t0..t7, texture units 0..7

struct VertexInput {
  std::string semanticName;  // upper case, without the trailing index digits
  std::uint32_t semanticIndex = 0;
  std::uint32_t location = 0;
};

enum class BindingKind : std::uint32_t { UniformBlock = 1, Sampler = 2 };

// A uniform block (by block name) at a uniform-buffer binding, or a sampler (by uniform name)
// on a texture unit.
struct ResourceBinding {
  BindingKind kind = BindingKind::UniformBlock;
  std::string name;
  std::uint32_t binding = 0;
};

struct ShaderCodeContent {
  ShaderStage stage = ShaderStage::Vertex;
  ShaderDialect dialect = ShaderDialect::Glsl450;
  std::vector<VertexInput> inputs;  // vertex stage only
  std::vector<ResourceBinding> bindings;
  std::string glsl;
};

std::vector<std::uint8_t> encodeShaderCode(const ShaderCodeContent& content);

// False when the bytes are not a block written by encodeShaderCode.
bool decodeShaderCode(const void* data, std::size_t size, ShaderCodeContent* content);

// Splits an HLSL semantic such as "TEXCOORD1" into its upper-case name and index;
// "POSITION" has index 0. Semantics compare without regard to case.
void splitSemantic(const std::string& semantic, std::string* name, std::uint32_t* index);

}  // namespace platform::gl
