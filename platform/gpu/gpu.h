// The GPU device, in the conventions of the Direct3D 11 style pipeline the core is written for:
// clip-space z in [0, 1]; pixel (0, 0) at the top-left with centres at half-integers, y downward;
// texture row 0 at v = 0; matrices uploaded as the core stores them; 16-bit indices.
//
// Creation calls return a Result (0 or a negative code) and hand out objects with a reference
// count of one; release() drops a reference. Binding, drawing, uploading and presenting return
// nothing. Everything runs on the thread that created the device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/window/window.h"

namespace platform::gpu {

// Every device object is reference counted.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  void addRef() { ++references_; }
  // Drops one reference; the object is deleted with the last one.
  void release() {
    if (--references_ == 0) delete this;
  }

 protected:
  virtual ~Object() = default;

 private:
  int references_ = 1;
};

// The object kinds. Backends derive their own types from these; the core only holds pointers.
class Device : public Object {};
class Context : public Object {};
class SwapChain : public Object {};
class Texture2D : public Object {};
class RenderTargetView : public Object {};
class DepthStencilView : public Object {};
class ShaderResourceView : public Object {};
class VertexShader : public Object {};
class PixelShader : public Object {};
class InputLayout : public Object {};
class Buffer : public Object {};
class RasterizerState : public Object {};
class SamplerState : public Object {};

enum class DriverType : int {
  Hardware = 1,   // a hardware OpenGL context; fails where only a software renderer exists
  Reference = 2,  // software renderer; the frame clock steps by a fixed amount per frame
  Software = 5,   // Mesa's software renderer
};

enum class Format : std::uint32_t {
  Unknown = 0,
  R32G32B32A32Float = 2,
  R32G32B32Float = 6,
  R8G8B8A8Unorm = 28,
  D24UnormS8Uint = 45,
  R16Uint = 57,
};

enum BindFlag : std::uint32_t {
  kBindVertexBuffer = 0x1,
  kBindIndexBuffer = 0x2,
  kBindConstantBuffer = 0x4,
  kBindShaderResource = 0x8,
  kBindRenderTarget = 0x20,
  kBindDepthStencil = 0x40,
};

enum ClearFlag : std::uint32_t { kClearDepth = 0x1, kClearStencil = 0x2 };

enum class FillMode : std::uint32_t { Wireframe = 2, Solid = 3 };
enum class CullMode : std::uint32_t { None = 1, Front = 2, Back = 3 };
enum class Filter : std::uint32_t { MinMagMipPoint = 0, MinMagMipLinear = 0x15 };
enum class AddressMode : std::uint32_t { Wrap = 1, Mirror = 2, Clamp = 3 };
enum class ComparisonFunc : std::uint32_t { Never = 1 };

struct SwapChainDesc {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t refreshNumerator = 60;
  std::uint32_t refreshDenominator = 1;
  Format format = Format::R8G8B8A8Unorm;
  std::uint32_t sampleCount = 1;
  std::uint32_t bufferCount = 1;
  Window* outputWindow = nullptr;
  bool windowed = true;
};

struct Texture2DDesc {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t mipLevels = 1;
  std::uint32_t arraySize = 1;
  Format format = Format::R8G8B8A8Unorm;
  std::uint32_t sampleCount = 1;
  std::uint32_t bindFlags = 0;
};

struct SubresourceData {
  const void* data = nullptr;
  std::uint32_t rowPitch = 0;    // bytes from one row to the next (textures)
  std::uint32_t slicePitch = 0;  // bytes of the whole image (textures)
};

struct BufferDesc {
  std::uint32_t byteWidth = 0;
  std::uint32_t bindFlags = 0;
};

// One element of the vertex input: which shader input (by semantic) reads which bytes.
struct InputElementDesc {
  const char* semanticName = nullptr;
  std::uint32_t semanticIndex = 0;
  Format format = Format::Unknown;
  std::uint32_t inputSlot = 0;
  std::uint32_t alignedByteOffset = 0;
};

struct RasterizerDesc {
  FillMode fillMode = FillMode::Solid;
  CullMode cullMode = CullMode::Back;
  bool frontCounterClockwise = false;
  std::int32_t depthBias = 0;
  float depthBiasClamp = 0.0f;
  float slopeScaledDepthBias = 0.0f;
  bool depthClipEnable = true;
  bool scissorEnable = false;
  bool multisampleEnable = false;
  bool antialiasedLineEnable = false;
};

struct SamplerDesc {
  Filter filter = Filter::MinMagMipLinear;
  AddressMode addressU = AddressMode::Wrap;
  AddressMode addressV = AddressMode::Wrap;
  AddressMode addressW = AddressMode::Wrap;
  float mipLodBias = 0.0f;
  std::uint32_t maxAnisotropy = 0;
  ComparisonFunc comparisonFunc = ComparisonFunc::Never;
  float borderColor[4] = {0, 0, 0, 0};
  float minLod = 0.0f;
  float maxLod = 3.402823466e38f;
};

struct Viewport {
  float topLeftX = 0.0f;
  float topLeftY = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  float minDepth = 0.0f;
  float maxDepth = 1.0f;
};

// Creates the device, its immediate context and a swap chain presenting to desc.outputWindow.
// Fails (kUnsupported) when the driver type cannot be had on this machine, for instance
// Hardware where only a software renderer exists.
Result createDeviceAndSwapChain(DriverType driverType, const SwapChainDesc& desc,
                                SwapChain** swapChain, Device** device, Context** context);

// Why the first createDeviceAndSwapChain that found no usable OpenGL 4.5 context failed, in
// words for a one-line message; empty when none failed that way.
std::string deviceFailureReason();

// What a user can do about a missing OpenGL 4.5 device on this operating system, as one clause
// that follows the reason in that message.
const char* deviceAdvice();

// The renderer's own name (for messages), such as "llvmpipe (LLVM 15.0.6, 256 bits)".
const char* rendererName(Device* device);

Result getBuffer(SwapChain* swapChain, std::uint32_t index, Texture2D** backBuffer);
// Gives the swap chain a back buffer of the new size, its contents undefined until drawn. Views
// of the old one keep it alive but are never presented again: release them and make new ones.
// On failure the old back buffer stays.
Result resizeBuffers(SwapChain* swapChain, std::uint32_t width, std::uint32_t height);

// Shows the back buffer in the window, scaled to the window's current size. syncInterval 0
// does not wait for the vertical blank.
void present(SwapChain* swapChain, std::uint32_t syncInterval, std::uint32_t flags);
// Shows source (a colour target) in the window instead of the back buffer, scaled to the
// window's size with linear filtering: a picture drawn smaller than the window reaches the
// window in one pass. The back buffer keeps what it held.
void presentFrom(SwapChain* swapChain, RenderTargetView* source, std::uint32_t syncInterval);

Result createRenderTargetView(Device* device, Texture2D* texture, RenderTargetView** view);
Result createTexture2D(Device* device, const Texture2DDesc& desc, const SubresourceData* initial,
                       Texture2D** texture);
Result createDepthStencilView(Device* device, Texture2D* texture, DepthStencilView** view);
Result createShaderResourceView(Device* device, Texture2D* texture, ShaderResourceView** view);
// code and size: a compiled stage from platform/shader/shader_compiler.h.
Result createVertexShader(Device* device, const void* code, std::size_t size,
                          VertexShader** shader);
Result createPixelShader(Device* device, const void* code, std::size_t size,
                         PixelShader** shader);
// Gets a vertex and pixel shader ready to draw together (a GL device links them), without
// waiting where the device can do it in the background: the first draw with the pair waits if
// it must. Drawing with a pair never named here works as well; it is only made ready later.
void prepareShaders(Device* device, VertexShader* vertex, PixelShader* pixel);
// Fails when an element names a semantic that the vertex stage does not read.
Result createInputLayout(Device* device, const InputElementDesc* elements, std::uint32_t count,
                         const void* vertexCode, std::size_t vertexCodeSize,
                         InputLayout** layout);
Result createBuffer(Device* device, const BufferDesc& desc, const SubresourceData* initial,
                    Buffer** buffer);
Result createRasterizerState(Device* device, const RasterizerDesc& desc, RasterizerState** state);
Result createSamplerState(Device* device, const SamplerDesc& desc, SamplerState** state);

// Binding and drawing, on the immediate context. Null unbinds.
void omSetRenderTargets(Context* context, RenderTargetView* target, DepthStencilView* depth);
void rsSetViewport(Context* context, const Viewport& viewport);
void rsSetState(Context* context, RasterizerState* state);
void iaSetInputLayout(Context* context, InputLayout* layout);
void iaSetPrimitiveTopologyTriangleList(Context* context);
void iaSetVertexBuffer(Context* context, std::uint32_t slot, Buffer* buffer, std::uint32_t stride,
                       std::uint32_t offset);
void iaSetIndexBuffer(Context* context, Buffer* buffer, Format format, std::uint32_t offset);
void vsSetShader(Context* context, VertexShader* shader);
void psSetShader(Context* context, PixelShader* shader);
void vsSetConstantBuffer(Context* context, std::uint32_t slot, Buffer* buffer);
void psSetConstantBuffer(Context* context, std::uint32_t slot, Buffer* buffer);
void vsSetSampler(Context* context, std::uint32_t slot, SamplerState* sampler);
void psSetSampler(Context* context, std::uint32_t slot, SamplerState* sampler);
void psSetShaderResource(Context* context, std::uint32_t slot, ShaderResourceView* view);
void clearRenderTargetView(Context* context, RenderTargetView* view, const float rgba[4]);
void clearDepthStencilView(Context* context, DepthStencilView* view, std::uint32_t clearFlags,
                           float depth, std::uint8_t stencil);
// Copies the whole of source onto the whole of target, scaled to the target's size with linear
// filtering: a picture drawn smaller than the window is shown at the window's size. Both are
// colour targets; rows keep their order (row 0 stays the top).
void stretchRenderTarget(Context* context, RenderTargetView* source, RenderTargetView* target);
// Replaces the whole content of a buffer.
void updateSubresource(Context* context, Buffer* buffer, const void* data);
void drawIndexed(Context* context, std::uint32_t indexCount, std::uint32_t startIndex,
                 std::int32_t baseVertex);
// Unbinds everything bound on the context.
void clearState(Context* context);
// Waits until every command given so far has been carried out.
void finish(Context* context);

// Reads a render target back as top-down rows of RGBA bytes (row 0 is the top of the picture).
Result readRenderTarget(Context* context, RenderTargetView* view, std::uint32_t* width,
                        std::uint32_t* height, std::vector<std::uint8_t>* rgba);

}  // namespace platform::gpu
