// The loading scene passes its progress to the shader through input_a.
#include "shaders/scene_loading.h"

#include "gfx/device.h"

namespace {
const char* const kLoadingShaderMod = "9";
}

SceneLoading::SceneLoading() {
  buildScreenQuadMeshes(this);
  progress = 0.0f;
  shaderModString = kLoadingShaderMod;
}

void SceneLoading::render(ConstantBuffer* cb) {
  cb->input_a = progress;
  gpu::updateSubresource(immediateContext, constantBuffer, cb);
  Scene::render(cb);
}
