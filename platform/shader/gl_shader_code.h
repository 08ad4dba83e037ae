// The compiled-code block that compileHlsl hands out and the OpenGL device takes back: GLSL 450
// text plus what the device needs beside it (the stage, and for a vertex stage its input
// semantics with the attribute location of each). Shared by shader_compiler_shaderc.cpp and
// the OpenGL device (gpu_gl.cpp, gpu_gl_create.cpp) only; to everyone else the block is opaque
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::gl {

enum class ShaderStage : std::uint32_t { Vertex = 1, Pixel = 2 };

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

struct ShaderCodeContent {
  ShaderStage stage = ShaderStage::Vertex;
  std::vector<VertexInput> inputs;  // vertex stage only
  std::string glsl;
};

std::vector<std::uint8_t> encodeShaderCode(const ShaderCodeContent& content);

// False when the bytes are not a block written by encodeShaderCode.
bool decodeShaderCode(const void* data, std::size_t size, ShaderCodeContent* content);

// Splits an HLSL semantic such as "TEXCOORD1" into its upper-case name and index;
// "POSITION" has index 0. Semantics compare without regard to case.
void splitSemantic(const std::string& semantic, std::string* name, std::uint32_t* index);

}  // namespace platform::gl
