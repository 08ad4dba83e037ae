// Storage of the shared device objects; setUpDevice (gfx/device.cpp) fills them.
#include "gfx/device.h"

// Every pointer starts null. releaseObject skips nulls, and followWindowSize does nothing while
// swapChain is null.
gpu::Device* device = nullptr;
gpu::Context* immediateContext = nullptr;
gpu::SwapChain* swapChain = nullptr;
gpu::RenderTargetView* renderTargetView = nullptr;
gpu::Texture2D* depthStencilTexture = nullptr;
gpu::DepthStencilView* depthStencilView = nullptr;
gpu::InputLayout* inputLayout = nullptr;
gpu::VertexShader* defaultVertexShader = nullptr;
gpu::PixelShader* defaultPixelShader = nullptr;
gpu::Buffer* constantBuffer = nullptr;
gpu::RasterizerState* rasterizerState = nullptr;
gpu::SamplerState* linearSampler = nullptr;
Matrix4 projectionMatrix = {};
// setUpDevice overwrites this with each type it tries.
gpu::DriverType driverType = gpu::DriverType::Hardware;
// These stay zero until setUpDevice reads the window's client size.
std::uint32_t clientWidth = 0;
std::uint32_t clientHeight = 0;
