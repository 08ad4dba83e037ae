// Stage compilation and each scene's shader pair. Compiler diagnostics go to standard error,
// the developer's channel: the viewer never sees them unless something fails.
#include "shaders/compile_shader.h"

#include <cstdio>
#include <string>

#include "gfx/device.h"
#include "scene/scene.h"
#include "shaders/shader_source.h"

const char* const kDefaultShaderMod = "1";

platform::ShaderCode* compileShader(ShaderStage stage, const char* shaderModString) {
  const platform::ShaderMacro macros[] = {
      {"VANTOR_INTRO", "1"},
      {"SHADER_MOD", shaderModString},
      {nullptr, nullptr},
  };
  const bool vertex = stage == ShaderStage::Vertex;
  platform::ShaderCode* code = nullptr;
  std::string messages;
  const platform::Result result =
      platform::compileHlsl(shaderSource, shaderSourceLength, macros, vertex ? "VS" : "PS",
                            vertex ? "vs_4_0" : "ps_4_0", &code, &messages);
  if (platform::failed(result) || code == nullptr) {
    if (!messages.empty()) {
      std::fprintf(stderr, "shader compiler (%s, SHADER_MOD %s):\n%s\n", vertex ? "VS" : "PS",
                   shaderModString, messages.c_str());
    }
    throw "error in shader";
  }
  return code;
}

void Scene::createShaders() {
  if (shaderModString == kDefaultShaderMod) {
    vertexShader = defaultVertexShader;
    pixelShader = defaultPixelShader;
    return;
  }
  platform::ShaderCode* vertexCode = compileShader(ShaderStage::Vertex, shaderModString);
  const platform::Result vertexResult = gpu::createVertexShader(
      device, vertexCode->bufferPointer(), vertexCode->bufferSize(), &vertexShader);
  vertexCode->release();
  if (platform::failed(vertexResult)) throw "Can not compile FX file";

  platform::ShaderCode* pixelCode = compileShader(ShaderStage::Pixel, shaderModString);
  const platform::Result pixelResult = gpu::createPixelShader(
      device, pixelCode->bufferPointer(), pixelCode->bufferSize(), &pixelShader);
  pixelCode->release();
  if (platform::failed(pixelResult)) throw "fail to create pixel shader";
}
