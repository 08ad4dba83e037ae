// The device objects that the whole run shares: created once by setUpDevice before any scene
// exists, released by releaseDevice at shutdown. Only a window whose picture follows its size
// (kMessageSize) has the window-sized ones made again, by followWindowSize.
#pragma once

#include <cstdint>

#include "platform/gpu/gpu.h"
#include "scene/matrix.h"

namespace gpu = platform::gpu;

extern gpu::Device* device;
extern gpu::Context* immediateContext;
extern gpu::SwapChain* swapChain;
extern gpu::RenderTargetView* renderTargetView;
extern gpu::Texture2D* depthStencilTexture;
extern gpu::DepthStencilView* depthStencilView;
extern gpu::InputLayout* inputLayout;
extern gpu::VertexShader* defaultVertexShader;
extern gpu::PixelShader* defaultPixelShader;
extern gpu::Buffer* constantBuffer;
extern gpu::RasterizerState* rasterizerState;
extern gpu::SamplerState* linearSampler;
extern Matrix4 projectionMatrix;
extern gpu::DriverType driverType;
extern std::uint32_t clientWidth;
extern std::uint32_t clientHeight;

// The driver types tried in order by setUpDevice. The viewer's programs try a hardware context,
// then the software renderer; tests and the capture tool ask for the reference type, whose
// frame clock moves by a fixed step per frame.
struct DriverChoice {
  const gpu::DriverType* types;
  int count;
};
void setDriverChoice(DriverChoice choice);

// Creates every shared device object on mainWindow; 0 or the first failure's negative code.
// Throws "Can not compile FX file", "Can not create layout" or "fuck" as its callers expect.
std::int32_t setUpDevice();
// The window's picture follows its new client size: the back buffer, its view and the depth
// buffer are made at the new size, the viewport and the projection's aspect follow it, and the
// reduced-size targets are made again on their next use. 0 when nothing changes; on a failure
// the old size stays.
std::int32_t followWindowSize(std::uint32_t width, std::uint32_t height);
void releaseDevice();
