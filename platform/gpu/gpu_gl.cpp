// The GPU device of platform/gpu/gpu.h on OpenGL 4.5 core (libepoxy), on the GL context of the
// window the swap chain presents to.
//
// Everything is drawn in Direct3D conventions into framebuffer objects: glClipControl with an
// upper-left origin and a [0, 1] depth range makes memory row 0 the top of the picture and
// gl_FragCoord the pixel position the shaders expect, so textures upload and read back top-down
// as they are. The swap chain's back buffer is an RGBA8 texture; present blits it, flipped to
// the window's bottom-up rows and scaled to the drawable size, and swaps.
//
// The objects themselves are declared in gpu_gl_objects.h and made in gpu_gl_create.cpp.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/shader/gl_shader_code.h"
#include "platform/gpu/gpu.h"
#include "platform/gpu/gpu_gl_objects.h"
#include "platform/os/program_name.h"
#include "platform/window/sdl_window_internal.h"

namespace platform::gpu {

using namespace gl_objects;

namespace {

class GlSwapChain final : public DeviceChild<SwapChain> {
 public:
  GlSwapChain(GlDevice* device, SDL_Window* window, GlTexture* backBuffer, GLuint framebuffer)
      : DeviceChild(device), window_(window), backBuffer_(backBuffer), framebuffer_(framebuffer) {}
  ~GlSwapChain() override {
    glDeleteFramebuffers(1, &framebuffer_);
    backBuffer_->release();
  }
  SDL_Window* window() const { return window_; }
  GlTexture* backBuffer() const { return backBuffer_; }
  GLuint framebuffer() const { return framebuffer_; }
  int swapInterval = 0;

 private:
  SDL_Window* window_;
  GlTexture* backBuffer_;  // the swap chain's own reference
  GLuint framebuffer_;     // reads the back buffer for present
};

// ---- The immediate context -------------------------------------------------------------------

void applyRasterizer(const RasterizerDesc& desc) {
  glPolygonMode(GL_FRONT_AND_BACK, desc.fillMode == FillMode::Wireframe ? GL_LINE : GL_FILL);
  if (desc.cullMode == CullMode::None) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(desc.cullMode == CullMode::Front ? GL_FRONT : GL_BACK);
  }
  // With the upper-left clip origin GL judges the winding as it appears on screen, y downward,
  // exactly as Direct3D does.
  glFrontFace(desc.frontCounterClockwise ? GL_CCW : GL_CW);
  if (desc.depthClipEnable) {
    glDisable(GL_DEPTH_CLAMP);
  } else {
    glEnable(GL_DEPTH_CLAMP);
  }
  if (desc.depthBias != 0 || desc.slopeScaledDepthBias != 0.0f) {
    // A 24-bit depth buffer's bias unit is GL's polygon-offset unit.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(desc.slopeScaledDepthBias, static_cast<float>(desc.depthBias));
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
  }
}

struct VertexBufferBinding {
  GlBuffer* buffer = nullptr;
  std::uint32_t stride = 0;
  std::uint32_t offset = 0;
};

class GlContext final : public Context {
 public:
  explicit GlContext(GlDevice* device) : device_(device) {
    device_->addRef();
    glCreateFramebuffers(1, &drawFramebuffer_);
    resetPipelineDefaults();
  }
  ~GlContext() override {
    clear();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &drawFramebuffer_);
    device_->release();
  }

  GlDevice* device() const { return device_; }

  // The fixed-function defaults of a fresh Direct3D device: no blending, depth test less-than
  // with writes, the default rasterizer state.
  void resetPipelineDefaults() {
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    applyRasterizer(RasterizerDesc{});
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer_);
  }

  void setTargets(GlRenderTargetView* target, GlDepthStencilView* depth) {
    hold(&renderTarget_, target);
    hold(&depthTarget_, depth);
    glNamedFramebufferTexture(drawFramebuffer_, GL_COLOR_ATTACHMENT0,
                              target != nullptr ? target->texture()->name() : 0, 0);
    glNamedFramebufferTexture(drawFramebuffer_, GL_DEPTH_STENCIL_ATTACHMENT,
                              depth != nullptr ? depth->texture()->name() : 0, 0);
    glNamedFramebufferDrawBuffer(drawFramebuffer_,
                                 target != nullptr ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer_);
  }

  void setRasterizer(GlRasterizerState* state) {
    hold(&rasterizer_, state);
    applyRasterizer(state != nullptr ? state->desc() : RasterizerDesc{});
  }

  void setSampler(GlSamplerState* sampler) {
    hold(&sampler_, sampler);
    for (std::uint32_t unit = 0; unit < gl::kTextureSlots; ++unit) {
      glBindSampler(unit, sampler != nullptr ? sampler->name() : 0);
    }
  }

  void setShaderResource(std::uint32_t slot, GlShaderResourceView* view) {
    if (slot >= gl::kTextureSlots) return;
    hold(&shaderResources_[slot], view);
    glBindTextureUnit(slot, view != nullptr ? view->texture()->name() : 0);
  }

  void setConstantBuffer(std::uint32_t binding, GlBuffer* buffer) {
    hold(&constantBuffers_[binding], buffer);
    glBindBufferBase(GL_UNIFORM_BUFFER, binding, buffer != nullptr ? buffer->name() : 0);
  }

  void drawIndexed(std::uint32_t indexCount, std::uint32_t startIndex, std::int32_t baseVertex) {
    if (vertexShader_ == nullptr || pixelShader_ == nullptr || inputLayout_ == nullptr ||
        indexBuffer_ == nullptr || indexCount == 0) {
      return;
    }
    GLuint program = device_->program(vertexShader_, pixelShader_);
    if (program == 0) return;
    if (program != currentProgram_) {
      glUseProgram(program);
      currentProgram_ = program;
    }
    const GLuint vertexArray = inputLayout_->vertexArray();
    for (std::uint32_t slot = 0; slot < kVertexBufferSlots; ++slot) {
      const VertexBufferBinding& binding = vertexBuffers_[slot];
      glVertexArrayVertexBuffer(vertexArray, slot,
                                binding.buffer != nullptr ? binding.buffer->name() : 0,
                                binding.offset, static_cast<GLsizei>(binding.stride));
    }
    glVertexArrayElementBuffer(vertexArray, indexBuffer_->name());
    glBindVertexArray(vertexArray);
    const std::uintptr_t firstByte = indexOffset_ + std::uintptr_t{startIndex} * 2;
    glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(firstByte), baseVertex);
  }

  // Unbinds everything and returns to the device defaults.
  void clear() {
    setTargets(nullptr, nullptr);
    setRasterizer(nullptr);
    setSampler(nullptr);
    for (std::uint32_t slot = 0; slot < gl::kTextureSlots; ++slot) setShaderResource(slot, nullptr);
    for (std::uint32_t binding = 0; binding < constantBuffers_.size(); ++binding) {
      setConstantBuffer(binding, nullptr);
    }
    for (VertexBufferBinding& binding : vertexBuffers_) {
      hold(&binding.buffer, static_cast<GlBuffer*>(nullptr));
      binding = VertexBufferBinding{};
    }
    hold(&indexBuffer_, static_cast<GlBuffer*>(nullptr));
    indexOffset_ = 0;
    hold(&inputLayout_, static_cast<GlInputLayout*>(nullptr));
    hold(&vertexShader_, static_cast<GlVertexShader*>(nullptr));
    hold(&pixelShader_, static_cast<GlPixelShader*>(nullptr));
    glBindVertexArray(0);
    glUseProgram(0);
    currentProgram_ = 0;
    glViewportIndexedf(0, 0.0f, 0.0f, 0.0f, 0.0f);
    glDepthRangeIndexed(0, 0.0, 1.0);
  }

  GlVertexShader* vertexShader_ = nullptr;
  GlPixelShader* pixelShader_ = nullptr;
  GlInputLayout* inputLayout_ = nullptr;
  std::array<VertexBufferBinding, kVertexBufferSlots> vertexBuffers_{};
  GlBuffer* indexBuffer_ = nullptr;
  std::uint32_t indexOffset_ = 0;

 private:
  GlDevice* device_;
  GLuint drawFramebuffer_ = 0;
  GLuint currentProgram_ = 0;
  GlRenderTargetView* renderTarget_ = nullptr;
  GlDepthStencilView* depthTarget_ = nullptr;
  GlRasterizerState* rasterizer_ = nullptr;
  GlSamplerState* sampler_ = nullptr;
  std::array<GlShaderResourceView*, gl::kTextureSlots> shaderResources_{};
  std::array<GlBuffer*, 2 * gl::kConstantBufferSlots> constantBuffers_{};
};

// The first reason a context was refused: later attempts (the software renderer after the
// hardware one) mostly fail for the same reason, in vaguer words.
std::string contextFailure;

void noteContextFailure(const std::string& reason) {
  if (contextFailure.empty()) contextFailure = reason;
}

}  // namespace

namespace gl_objects {

GLuint GlDevice::program(GlVertexShader* vertex, GlPixelShader* pixel) {
  const auto key =
      std::make_pair(static_cast<const void*>(vertex), static_cast<const void*>(pixel));
  auto found = programs_.find(key);
  if (found != programs_.end()) return found->second;

  GLuint program = glCreateProgram();
  glAttachShader(program, vertex->name());
  glAttachShader(program, pixel->name());
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    std::fprintf(stderr, "%s: OpenGL: a vertex and pixel shader pair does not link: %s\n",
                 programName(), log.c_str());
    glDeleteProgram(program);
    program = 0;  // remembered, so a broken pair is reported once and then skipped
  }
  programs_.emplace(key, program);
  return program;
}

}  // namespace gl_objects

// ---- Device and swap chain -------------------------------------------------------------------

Result createDeviceAndSwapChain(DriverType driverType, const SwapChainDesc& desc,
                                SwapChain** swapChain, Device** device, Context** context) {
  if (swapChain != nullptr) *swapChain = nullptr;
  if (device != nullptr) *device = nullptr;
  if (context != nullptr) *context = nullptr;
  if (swapChain == nullptr || device == nullptr || context == nullptr ||
      desc.outputWindow == nullptr || desc.format != Format::R8G8B8A8Unorm ||
      desc.sampleCount != 1) {
    return kInvalidArgument;
  }
  if (driverType != DriverType::Hardware && driverType != DriverType::Software &&
      driverType != DriverType::Reference) {
    return kInvalidArgument;
  }

  std::string error;
  const sdl::GlRenderer wanted =
      driverType == DriverType::Hardware ? sdl::GlRenderer::Any : sdl::GlRenderer::Software;
  if (sdl::glContext(desc.outputWindow, wanted, &error) == nullptr) {
    noteContextFailure(error);
    return kUnsupported;
  }
  if (epoxy_gl_version() < 45) {
    noteContextFailure("the context offers only OpenGL " + std::to_string(epoxy_gl_version() / 10) +
                       "." + std::to_string(epoxy_gl_version() % 10));
    return kUnsupported;
  }
  if (driverType == DriverType::Hardware && sdl::glContextIsSoftware()) return kUnsupported;

  std::uint32_t width = desc.width;
  std::uint32_t height = desc.height;
  if (width == 0 || height == 0) clientSize(desc.outputWindow, &width, &height);
  if (width == 0 || height == 0) return kInvalidArgument;

  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  auto* glDevice = new GlDevice(renderer != nullptr ? renderer : "OpenGL");
  auto* immediate = new GlContext(glDevice);

  Texture2DDesc backDesc;
  backDesc.width = width;
  backDesc.height = height;
  backDesc.format = Format::R8G8B8A8Unorm;
  backDesc.bindFlags = kBindRenderTarget;
  Texture2D* backBuffer = nullptr;
  Result result = createTexture2D(glDevice, backDesc, nullptr, &backBuffer);
  GLuint framebuffer = 0;
  if (!failed(result)) {
    framebuffer = targetFramebuffer(GL_COLOR_ATTACHMENT0, concrete<GlTexture>(backBuffer)->name());
    if (framebuffer == 0) result = kFail;
  }
  if (failed(result)) {
    if (backBuffer != nullptr) backBuffer->release();
    immediate->release();
    glDevice->release();
    return result;
  }
  // Clear to black, as a fresh swap chain shows.
  const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, black);

  *swapChain = new GlSwapChain(glDevice, sdl::nativeWindow(desc.outputWindow),
                               concrete<GlTexture>(backBuffer), framebuffer);
  SDL_GL_SetSwapInterval(0);
  *device = glDevice;
  *context = immediate;
  return kOk;
}

std::string deviceFailureReason() { return contextFailure; }

const char* rendererName(Device* device) {
  return device != nullptr ? concrete<GlDevice>(device)->rendererName() : "";
}

Result getBuffer(SwapChain* swapChain, std::uint32_t index, Texture2D** backBuffer) {
  if (backBuffer == nullptr) return kInvalidArgument;
  *backBuffer = nullptr;
  if (swapChain == nullptr || index != 0) return kInvalidArgument;
  GlTexture* texture = concrete<GlSwapChain>(swapChain)->backBuffer();
  texture->addRef();
  *backBuffer = texture;
  return kOk;
}

void present(SwapChain* swapChain, std::uint32_t syncInterval, std::uint32_t /*flags*/) {
  if (swapChain == nullptr) return;
  auto* chain = concrete<GlSwapChain>(swapChain);
  const int interval = syncInterval != 0 ? 1 : 0;
  if (interval != chain->swapInterval) {
    SDL_GL_SetSwapInterval(interval);
    chain->swapInterval = interval;
  }
  int drawableWidth = 0;
  int drawableHeight = 0;
  SDL_GL_GetDrawableSize(chain->window(), &drawableWidth, &drawableHeight);
  const auto width = static_cast<GLint>(chain->backBuffer()->desc().width);
  const auto height = static_cast<GLint>(chain->backBuffer()->desc().height);
  const bool sameSize = width == drawableWidth && height == drawableHeight;
  // Row 0 of the back buffer is the top of the picture; the window's row 0 is its bottom.
  glBlitNamedFramebuffer(chain->framebuffer(), 0, 0, 0, width, height, 0, drawableHeight,
                         drawableWidth, 0, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(chain->window());
}

// ---- Binding and drawing ---------------------------------------------------------------------

void omSetRenderTargets(Context* context, RenderTargetView* target, DepthStencilView* depth) {
  if (context == nullptr) return;
  concrete<GlContext>(context)->setTargets(concrete<GlRenderTargetView>(target),
                                           concrete<GlDepthStencilView>(depth));
}

void rsSetViewport(Context* context, const Viewport& viewport) {
  if (context == nullptr) return;
  // The upper-left clip origin measures window y from row 0, the top: no flip needed.
  glViewportIndexedf(0, viewport.topLeftX, viewport.topLeftY, viewport.width, viewport.height);
  glDepthRangeIndexed(0, viewport.minDepth, viewport.maxDepth);
}

void rsSetState(Context* context, RasterizerState* state) {
  if (context == nullptr) return;
  concrete<GlContext>(context)->setRasterizer(concrete<GlRasterizerState>(state));
}

void iaSetInputLayout(Context* context, InputLayout* layout) {
  if (context == nullptr) return;
  hold(&concrete<GlContext>(context)->inputLayout_, concrete<GlInputLayout>(layout));
}

void iaSetPrimitiveTopologyTriangleList(Context* /*context*/) {
  // Triangle lists are the only topology the device draws.
}

void iaSetVertexBuffer(Context* context, std::uint32_t slot, Buffer* buffer, std::uint32_t stride,
                       std::uint32_t offset) {
  if (context == nullptr || slot >= kVertexBufferSlots) return;
  VertexBufferBinding& binding = concrete<GlContext>(context)->vertexBuffers_[slot];
  hold(&binding.buffer, concrete<GlBuffer>(buffer));
  binding.stride = stride;
  binding.offset = offset;
}

void iaSetIndexBuffer(Context* context, Buffer* buffer, Format format, std::uint32_t offset) {
  if (context == nullptr) return;
  auto* glContext = concrete<GlContext>(context);
  // Only 16-bit indices exist; any other format leaves no index buffer bound.
  hold(&glContext->indexBuffer_, format == Format::R16Uint ? concrete<GlBuffer>(buffer) : nullptr);
  glContext->indexOffset_ = offset;
}

void vsSetShader(Context* context, VertexShader* shader) {
  if (context == nullptr) return;
  hold(&concrete<GlContext>(context)->vertexShader_, concrete<GlVertexShader>(shader));
}

void psSetShader(Context* context, PixelShader* shader) {
  if (context == nullptr) return;
  hold(&concrete<GlContext>(context)->pixelShader_, concrete<GlPixelShader>(shader));
}

void vsSetConstantBuffer(Context* context, std::uint32_t slot, Buffer* buffer) {
  if (context == nullptr || slot >= gl::kConstantBufferSlots) return;
  concrete<GlContext>(context)->setConstantBuffer(slot, concrete<GlBuffer>(buffer));
}

void psSetConstantBuffer(Context* context, std::uint32_t slot, Buffer* buffer) {
  if (context == nullptr || slot >= gl::kConstantBufferSlots) return;
  concrete<GlContext>(context)->setConstantBuffer(gl::kPixelConstantBufferBase + slot,
                                                  concrete<GlBuffer>(buffer));
}

// The programs have one sampler, used with every texture: the sampler at s0 serves every unit.
void vsSetSampler(Context* context, std::uint32_t slot, SamplerState* sampler) {
  if (context == nullptr || slot != 0) return;
  concrete<GlContext>(context)->setSampler(concrete<GlSamplerState>(sampler));
}

void psSetSampler(Context* context, std::uint32_t slot, SamplerState* sampler) {
  if (context == nullptr || slot != 0) return;
  concrete<GlContext>(context)->setSampler(concrete<GlSamplerState>(sampler));
}

void psSetShaderResource(Context* context, std::uint32_t slot, ShaderResourceView* view) {
  if (context == nullptr) return;
  concrete<GlContext>(context)->setShaderResource(slot, concrete<GlShaderResourceView>(view));
}

void clearRenderTargetView(Context* context, RenderTargetView* view, const float rgba[4]) {
  if (context == nullptr || view == nullptr || rgba == nullptr) return;
  glClearNamedFramebufferfv(concrete<GlRenderTargetView>(view)->framebuffer(), GL_COLOR, 0, rgba);
}

void clearDepthStencilView(Context* context, DepthStencilView* view, std::uint32_t clearFlags,
                           float depth, std::uint8_t stencil) {
  if (context == nullptr || view == nullptr) return;
  const GLuint framebuffer = concrete<GlDepthStencilView>(view)->framebuffer();
  const bool clearDepth = (clearFlags & kClearDepth) != 0;
  const bool clearStencil = (clearFlags & kClearStencil) != 0;
  const GLint stencilValue = stencil;
  if (clearDepth && clearStencil) {
    glClearNamedFramebufferfi(framebuffer, GL_DEPTH_STENCIL, 0, depth, stencilValue);
  } else if (clearDepth) {
    glClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &depth);
  } else if (clearStencil) {
    glClearNamedFramebufferiv(framebuffer, GL_STENCIL, 0, &stencilValue);
  }
}

void stretchRenderTarget(Context* context, RenderTargetView* source, RenderTargetView* target) {
  if (context == nullptr || source == nullptr || target == nullptr) return;
  const auto* from = concrete<GlRenderTargetView>(source);
  const auto* to = concrete<GlRenderTargetView>(target);
  const auto sourceWidth = static_cast<GLint>(from->texture()->desc().width);
  const auto sourceHeight = static_cast<GLint>(from->texture()->desc().height);
  const auto targetWidth = static_cast<GLint>(to->texture()->desc().width);
  const auto targetHeight = static_cast<GLint>(to->texture()->desc().height);
  // Both framebuffers keep the picture's top in row 0, so no flip; the scissor test is never on.
  glBlitNamedFramebuffer(from->framebuffer(), to->framebuffer(), 0, 0, sourceWidth, sourceHeight,
                         0, 0, targetWidth, targetHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

void updateSubresource(Context* context, Buffer* buffer, const void* data) {
  if (context == nullptr || buffer == nullptr || data == nullptr) return;
  auto* glBuffer = concrete<GlBuffer>(buffer);
  glNamedBufferSubData(glBuffer->name(), 0, glBuffer->desc().byteWidth, data);
}

void drawIndexed(Context* context, std::uint32_t indexCount, std::uint32_t startIndex,
                 std::int32_t baseVertex) {
  if (context == nullptr) return;
  concrete<GlContext>(context)->drawIndexed(indexCount, startIndex, baseVertex);
}

void clearState(Context* context) {
  if (context == nullptr) return;
  concrete<GlContext>(context)->clear();
}

void finish(Context* context) {
  if (context == nullptr) return;
  glFinish();
}

Result readRenderTarget(Context* context, RenderTargetView* view, std::uint32_t* width,
                        std::uint32_t* height, std::vector<std::uint8_t>* rgba) {
  if (context == nullptr || view == nullptr || width == nullptr || height == nullptr ||
      rgba == nullptr) {
    return kInvalidArgument;
  }
  const GlTexture* texture = concrete<GlRenderTargetView>(view)->texture();
  *width = texture->desc().width;
  *height = texture->desc().height;
  rgba->resize(std::size_t{*width} * *height * 4);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // Memory row 0 is the top of the picture, so the texture reads out top-down as it is.
  glGetTextureImage(texture->name(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    static_cast<GLsizei>(rgba->size()), rgba->data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return kOk;
}

}  // namespace platform::gpu
