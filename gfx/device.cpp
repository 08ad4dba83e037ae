// Creation and release of the device objects that the whole run shares, and the pipeline state
// that stays bound from start to end: one render target with its depth buffer, the viewport, the
// vertex layout, triangle lists, the rasterizer state.
#include "gfx/device.h"

#include <cmath>
#include <iterator>

#include "gfx/constant_buffer.h"
#include "gfx/frame_scale.h"
#include "gfx/startup_failure.h"
#include "host/main_window.h"
#include "platform/shader/shader_compiler.h"
#include "shaders/compile_shader.h"

namespace {

// Hardware first, then the software renderer. setUpDevice stops at the first type that succeeds,
// and setDriverChoice can replace this list before setup.
constexpr gpu::DriverType kViewerDriverTypes[] = {gpu::DriverType::Hardware,
                                                  gpu::DriverType::Software};
// Only the pointer and the count are kept, so a list passed to setDriverChoice must outlive
// setUpDevice.
DriverChoice driverChoice = {kViewerDriverTypes, static_cast<int>(std::size(kViewerDriverTypes))};

// Vertical field of view π/2, near plane 0.01, far plane 100.
constexpr float kHalfFieldOfView = 0.7853981852531433f;
constexpr float kNearPlane = 0.01f;
constexpr float kFarPlane = 100.0f;

// Right-handed perspective projection for row vectors.
Matrix4 perspectiveProjection(std::uint32_t width, std::uint32_t height) {
  // height must be nonzero. followWindowSize returns before reaching here on a zero size.
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const float cosine = static_cast<float>(std::cos(static_cast<double>(kHalfFieldOfView)));
  const float sine = static_cast<float>(std::sin(static_cast<double>(kHalfFieldOfView)));
  const float h = cosine / sine;  // exactly 1 in float arithmetic
  // The horizontal scale shrinks by the aspect so that pixels stay square: 1280 x 720 gives an
  // aspect of 1.777… and w = 0.5625.
  const float w = h / aspect;
  // After the divide by w = −z, this maps view-space z = −near to depth 0 and z = −far to depth 1.
  // With depth ≈ −1.0001, z = −100 gives (100.0100 − 0.0100) / 100 = 1, and z = −0.01 gives 0.
  const float depth = kFarPlane / (kNearPlane - kFarPlane);
  // The third column's −1 copies −z into w. fillFrameRecord uploads this matrix transposed.
  return Matrix4{{{w, 0, 0, 0}, {0, h, 0, 0}, {0, 0, depth, -1}, {0, 0, depth * kNearPlane, 0}}};
}

// One interleaved vertex of 40 bytes in slot 0: position at byte 0 (12 bytes), colour at 12 (16
// bytes), normal at 28 (12 bytes). The vertex shader's inputs must use these semantic names.
constexpr gpu::InputElementDesc kVertexLayout[] = {
    {"POSITION", 0, gpu::Format::R32G32B32Float, 0, 0},
    {"COLOR", 0, gpu::Format::R32G32B32A32Float, 0, 12},
    {"NORMAL", 0, gpu::Format::R32G32B32Float, 0, 28},
};

// This does nothing on null and leaves the pointer null, so releasing twice, or releasing what
// setup never made, is harmless.
template <typename T>
void releaseObject(T*& object) {
  if (object != nullptr) {
    object->release();
    object = nullptr;
  }
}

// The objects whose size is the window's: the back buffer's view, the depth buffer, the
// viewport and the projection, at clientWidth x clientHeight.
platform::Result makeWindowSizedObjects() {
  gpu::Texture2D* backBuffer = nullptr;
  platform::Result result = gpu::getBuffer(swapChain, 0, &backBuffer);
  if (platform::failed(result)) return result;
  result = gpu::createRenderTargetView(device, backBuffer, &renderTargetView);
  // The local back buffer pointer is released on both paths once the view call returns. Only the
  // view is kept in the shared state.
  backBuffer->release();
  if (platform::failed(result)) return result;

  // The depth buffer takes the back buffer's size and single sample, since a target and its depth
  // buffer are bound together.
  gpu::Texture2DDesc depthDesc;
  depthDesc.width = clientWidth;
  depthDesc.height = clientHeight;
  depthDesc.mipLevels = 1;
  depthDesc.arraySize = 1;
  depthDesc.format = gpu::Format::D24UnormS8Uint;
  depthDesc.sampleCount = 1;
  depthDesc.bindFlags = gpu::kBindDepthStencil;
  result = gpu::createTexture2D(device, depthDesc, nullptr, &depthStencilTexture);
  // On an early return the objects made so far stay in the shared pointers, and releaseObject
  // frees them later.
  if (platform::failed(result)) return result;
  result = gpu::createDepthStencilView(device, depthStencilTexture, &depthStencilView);
  if (platform::failed(result)) return result;

  // This is bound here so that both setup and a resize leave the window's own target current.
  gpu::omSetRenderTargets(immediateContext, renderTargetView, depthStencilView);
  gpu::Viewport viewport;
  viewport.width = static_cast<float>(clientWidth);
  viewport.height = static_cast<float>(clientHeight);
  gpu::rsSetViewport(immediateContext, viewport);

  projectionMatrix = perspectiveProjection(clientWidth, clientHeight);
  return platform::kOk;
}

}  // namespace

void setDriverChoice(DriverChoice choice) { driverChoice = choice; }

std::int32_t setUpDevice() {
  // The swap chain and the depth buffer take the window's client size as it is at setup.
  platform::clientSize(mainWindow, &clientWidth, &clientHeight);

  gpu::SwapChainDesc swapChainDesc;
  swapChainDesc.width = clientWidth;
  swapChainDesc.height = clientHeight;
  swapChainDesc.refreshNumerator = 60;
  swapChainDesc.refreshDenominator = 1;
  swapChainDesc.format = gpu::Format::R8G8B8A8Unorm;
  swapChainDesc.sampleCount = 1;
  swapChainDesc.bufferCount = 1;
  swapChainDesc.outputWindow = mainWindow;
  swapChainDesc.windowed = true;

  platform::Result result = platform::kFail;
  // Each type is tried in order. driverType keeps the last type tried, which is the working one on
  // success. With an empty list, result stays kFail.
  for (int i = 0; i < driverChoice.count; ++i) {
    driverType = driverChoice.types[i];
    result = gpu::createDeviceAndSwapChain(driverType, swapChainDesc, &swapChain, &device,
                                           &immediateContext);
    if (!platform::failed(result)) break;
  }
  if (platform::failed(result)) return result;

  result = makeWindowSizedObjects();
  if (platform::failed(result)) return result;

  // The same compiled vertex code serves both the shader and the input layout, which is checked
  // against it, so the code is released only after both.
  platform::ShaderCode* vertexCode = compileShader(ShaderStage::Vertex, kDefaultShaderMod);
  result = gpu::createVertexShader(device, vertexCode->bufferPointer(), vertexCode->bufferSize(),
                                   &defaultVertexShader);
  // A refused vertex shader throws rather than returning a code, and its code is released first.
  if (platform::failed(result)) {
    vertexCode->release();
    throw StartupFailure{"Can not compile FX file",
                         refusedStage(ShaderStage::Vertex, kDefaultShaderMod, result)};
  }
  result = gpu::createInputLayout(device, kVertexLayout, std::size(kVertexLayout),
                                  vertexCode->bufferPointer(), vertexCode->bufferSize(),
                                  &inputLayout);
  vertexCode->release();
  if (platform::failed(result)) {
    throw StartupFailure{"Can not create layout",
                         "the device refused the vertex layout, " + resultText(result)};
  }
  gpu::iaSetInputLayout(immediateContext, inputLayout);

  platform::ShaderCode* pixelCode = compileShader(ShaderStage::Pixel, kDefaultShaderMod);
  result = gpu::createPixelShader(device, pixelCode->bufferPointer(), pixelCode->bufferSize(),
                                  &defaultPixelShader);
  pixelCode->release();
  if (platform::failed(result)) return result;
  gpu::prepareShaders(device, defaultVertexShader, defaultPixelShader);

  // Every draw uses triangle lists, and nothing in this file changes the topology again.
  gpu::iaSetPrimitiveTopologyTriangleList(immediateContext);

  gpu::BufferDesc constantDesc;
  // The size is taken from the record, 240 bytes, a multiple of 16, which the frame uploads whole.
  constantDesc.byteWidth = sizeof(ConstantBuffer);
  constantDesc.bindFlags = gpu::kBindConstantBuffer;
  result = gpu::createBuffer(device, constantDesc, nullptr, &constantBuffer);
  if (platform::failed(result)) return result;

  gpu::RasterizerDesc rasterizerDesc;
  rasterizerDesc.fillMode = gpu::FillMode::Solid;
  // Back faces are culled and counter-clockwise winding counts as front, so meshes must wind their
  // visible faces that way.
  rasterizerDesc.cullMode = gpu::CullMode::Back;
  rasterizerDesc.frontCounterClockwise = true;
  rasterizerDesc.depthClipEnable = true;
  result = gpu::createRasterizerState(device, rasterizerDesc, &rasterizerState);
  if (platform::failed(result)) {
    throw StartupFailure{"fuck", "the device refused the rasterizer state, " + resultText(result)};
  }
  gpu::rsSetState(immediateContext, rasterizerState);

  gpu::SamplerDesc samplerDesc;
  samplerDesc.filter = gpu::Filter::MinMagMipLinear;
  samplerDesc.addressU = samplerDesc.addressV = samplerDesc.addressW = gpu::AddressMode::Wrap;
  samplerDesc.comparisonFunc = gpu::ComparisonFunc::Never;
  samplerDesc.maxLod = 3.402823466e38f;
  // The sampler's creation result is the function's result. bindSceneShaders binds the sampler at
  // slot 0 for each draw.
  return gpu::createSamplerState(device, samplerDesc, &linearSampler);
}

std::int32_t followWindowSize(std::uint32_t width, std::uint32_t height) {
  // Nothing is done before setup (no swap chain), for a zero size such as a minimized window, or
  // for an unchanged size.
  if (swapChain == nullptr || width == 0 || height == 0 ||
      (width == clientWidth && height == clientHeight)) {
    return platform::kOk;
  }
  // Nothing may hold the old back buffer or anything else of the old size.
  gpu::omSetRenderTargets(immediateContext, nullptr, nullptr);
  releaseObject(renderTargetView);
  releaseObject(depthStencilView);
  releaseObject(depthStencilTexture);
  // The reduced-size and marks targets are dropped too, and scaledTarget remakes them at the new
  // size on next use.
  releaseWindowSizedTargets();
  const platform::Result resized = gpu::resizeBuffers(swapChain, width, height);
  if (!platform::failed(resized)) {
    clientWidth = width;
    clientHeight = height;
  }
  // On failure the old back buffer stays, and its objects are made again at the old size.
  const platform::Result result = makeWindowSizedObjects();
  // A resize failure takes precedence over the remake's result.
  return platform::failed(resized) ? resized : result;
}

void releaseDevice() {
  // Everything is unbound from the pipeline first, so that no binding outlives the objects
  // released below.
  if (immediateContext != nullptr) gpu::clearState(immediateContext);
  // This also deletes the checkerboard passes before the device goes.
  releaseScaledTargets();
  releaseObject(constantBuffer);
  releaseObject(inputLayout);
  releaseObject(defaultVertexShader);
  releaseObject(defaultPixelShader);
  releaseObject(depthStencilTexture);
  releaseObject(depthStencilView);
  releaseObject(renderTargetView);
  // Not in the shared order above, but GL objects must go before their context does.
  releaseObject(rasterizerState);
  releaseObject(linearSampler);
  releaseObject(swapChain);
  releaseObject(immediateContext);
  // The device goes last, after everything made from it.
  releaseObject(device);
}
