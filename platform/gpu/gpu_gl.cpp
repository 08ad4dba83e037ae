// The GPU device of platform/gpu/gpu.h on OpenGL: 4.5 core, or ES 3.0 / WebGL 2, written once
// against what both have (platform/gpu/gl_api.h lists where they differ), on the GL context of
// the window the swap chain presents to (platform/gpu/gl_surface.h).
//
// Everything is drawn in Direct3D conventions into framebuffer objects: memory row 0 is the top
// of the picture and gl_FragCoord the pixel position the shaders expect (desktop GL through
// glClipControl with an upper-left origin and a [0, 1] depth range, ES through the vertex
// stages' own flip), so textures upload and read back top-down as they are. The swap chain's
// back buffer is an RGBA8 texture; present blits it, flipped to the window's bottom-up rows and
// scaled to the drawable size, and swaps.
//
// The objects themselves are declared in gpu_gl_objects.h and made in gpu_gl_create.cpp.

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/gpu/gl_api.h"
#include "platform/gpu/gl_surface.h"
#include "platform/gpu/gpu.h"
#include "platform/gpu/gpu_gl_objects.h"
#include "platform/os/program_name.h"
#include "platform/shader/gl_shader_code.h"

namespace platform::gpu {

using namespace gl_objects;

namespace {

class GlSwapChain final : public DeviceChild<SwapChain> {
 public:
  GlSwapChain(GlDevice* device, Window* window, GlTexture* backBuffer, GLuint framebuffer)
      : DeviceChild(device), window_(window), backBuffer_(backBuffer), framebuffer_(framebuffer) {}
  ~GlSwapChain() override {
    glDeleteFramebuffers(1, &framebuffer_);
    backBuffer_->release();
  }
  Window* window() const { return window_; }
  GlTexture* backBuffer() const { return backBuffer_; }
  GLuint framebuffer() const { return framebuffer_; }
  // Takes over a new back buffer (the caller's reference) and its framebuffer.
  void replaceBackBuffer(GlTexture* backBuffer, GLuint framebuffer) {
    glDeleteFramebuffers(1, &framebuffer_);
    backBuffer_->release();
    backBuffer_ = backBuffer;
    framebuffer_ = framebuffer;
  }
  int swapInterval = 0;

 private:
  Window* window_;
  GlTexture* backBuffer_;  // the swap chain's own reference
  GLuint framebuffer_;     // reads the back buffer for present
};

// ---- The immediate context -------------------------------------------------------------------

// States this GL cannot draw were refused when they were made (gpu_gl_create.cpp).
void applyRasterizer(const RasterizerDesc& desc) {
  const gl::GlCaps& caps = gl::caps();
  if (caps.polygonMode) {
    glPolygonMode(GL_FRONT_AND_BACK, desc.fillMode == FillMode::Wireframe ? GL_LINE : GL_FILL);
  }
  if (desc.cullMode == CullMode::None) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(desc.cullMode == CullMode::Front ? GL_FRONT : GL_BACK);
  }
  // With the upper-left clip origin GL judges the winding as it appears on screen, y downward,
  // exactly as Direct3D does. The vertex stages' y flip without it turns every winding round.
  const bool counterClockwise = desc.frontCounterClockwise == caps.clipControl;
  glFrontFace(counterClockwise ? GL_CCW : GL_CW);
  if (caps.depthClamp) {
    if (desc.depthClipEnable) {
      glDisable(GL_DEPTH_CLAMP);
    } else {
      glEnable(GL_DEPTH_CLAMP);
    }
  }
  if (desc.depthBias != 0 || desc.slopeScaledDepthBias != 0.0f) {
    // A 24-bit depth buffer's bias unit is GL's polygon-offset unit.
    glEnable(GL_POLYGON_OFFSET_FILL);
    if (caps.polygonMode) glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(desc.slopeScaledDepthBias, static_cast<float>(desc.depthBias));
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
    if (caps.polygonMode) glDisable(GL_POLYGON_OFFSET_LINE);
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
    glGenFramebuffers(1, &drawFramebuffer_);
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
    if (gl::caps().clipControl) glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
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
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer_);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           target != nullptr ? target->texture()->name() : 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                           depth != nullptr ? depth->texture()->name() : 0, 0);
    const GLenum drawBuffer = target != nullptr ? GL_COLOR_ATTACHMENT0 : GL_NONE;
    glDrawBuffers(1, &drawBuffer);
  }

  // Runs a clear or blit that draws into another framebuffer, then binds the context's again.
  template <class Work>
  void drawInto(GLuint framebuffer, Work work) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    work();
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
    glActiveTexture(GL_TEXTURE0 + slot);
    glBindTexture(GL_TEXTURE_2D, view != nullptr ? view->texture()->name() : 0);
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
    glBindVertexArray(inputLayout_->vertexArray());
    // Each attribute reads its slot's buffer from the slot's offset; the base vertex moves every
    // attribute on by whole vertices (ES 3.0 draws have no base vertex of their own). An
    // attribute whose slot has no buffer reads GL's constant (0, 0, 0, 1).
    for (const GlAttribute& attribute : inputLayout_->attributes()) {
      const VertexBufferBinding& binding = vertexBuffers_[attribute.slot];
      const std::int64_t firstByte = std::int64_t{binding.offset} + attribute.offset +
                                     std::int64_t{baseVertex} * binding.stride;
      if (binding.buffer == nullptr || firstByte < 0) {
        glDisableVertexAttribArray(attribute.location);
        continue;
      }
      glBindBuffer(GL_ARRAY_BUFFER, binding.buffer->name());
      glVertexAttribPointer(attribute.location, attribute.components, attribute.type,
                            attribute.normalized, static_cast<GLsizei>(binding.stride),
                            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(firstByte)));
      glEnableVertexAttribArray(attribute.location);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_->name());
    const std::uintptr_t firstIndexByte = indexOffset_ + std::uintptr_t{startIndex} * 2;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(firstIndexByte));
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
    glViewport(0, 0, 0, 0);
    glDepthRangef(0.0f, 1.0f);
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

namespace {

std::string shaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  return log.c_str();
}

// A stage whose compile status was left for later (parallel compiles) says here why it failed.
void reportUncompiledStage(const char* stage, GLuint shader) {
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE) return;
  std::fprintf(stderr, "%s: OpenGL: %s shader does not compile: %s\n", programName(), stage,
               shaderLog(shader).c_str());
}

// Points the program's blocks and samplers at the bindings the stage asks for.
void applyBindings(GLuint program, const std::vector<gl::ResourceBinding>& bindings) {
  for (const gl::ResourceBinding& binding : bindings) {
    if (binding.kind == gl::BindingKind::UniformBlock) {
      const GLuint block = glGetUniformBlockIndex(program, binding.name.c_str());
      if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, binding.binding);
    } else {
      const GLint location = glGetUniformLocation(program, binding.name.c_str());
      if (location >= 0) glUniform1i(location, static_cast<GLint>(binding.binding));
    }
  }
}

}  // namespace

void GlDevice::startProgram(GlVertexShader* vertex, GlPixelShader* pixel) {
  const auto key =
      std::make_pair(static_cast<const void*>(vertex), static_cast<const void*>(pixel));
  if (programs_.count(key) != 0) return;
  Program entry;
  entry.name = glCreateProgram();
  glAttachShader(entry.name, vertex->name());
  glAttachShader(entry.name, pixel->name());
  // Where compiles run in parallel this returns at once; the status is read at the first draw.
  glLinkProgram(entry.name);
  programs_.emplace(key, entry);
}

GLuint GlDevice::program(GlVertexShader* vertex, GlPixelShader* pixel) {
  const auto key =
      std::make_pair(static_cast<const void*>(vertex), static_cast<const void*>(pixel));
  auto found = programs_.find(key);
  if (found == programs_.end()) {
    startProgram(vertex, pixel);
    found = programs_.find(key);
  }
  Program& entry = found->second;
  if (entry.checked) return entry.name;
  entry.checked = true;

  GLint linked = GL_FALSE;
  glGetProgramiv(entry.name, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    reportUncompiledStage("vertex", vertex->name());
    reportUncompiledStage("pixel", pixel->name());
    GLint length = 0;
    glGetProgramiv(entry.name, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(entry.name, length, nullptr, log.data());
    std::fprintf(stderr, "%s: OpenGL: a vertex and pixel shader pair does not link: %s\n",
                 programName(), log.c_str());
    glDeleteProgram(entry.name);
    entry.name = 0;  // remembered, so a broken pair is reported once and then skipped
    return 0;
  }
  // Sampler units are uniforms of the program, set while it is in use; the program in use
  // before stays in use after.
  GLint inUse = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
  glUseProgram(entry.name);
  applyBindings(entry.name, vertex->bindings());
  applyBindings(entry.name, pixel->bindings());
  glUseProgram(static_cast<GLuint>(inUse));
  return entry.name;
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
  if (!gl::makeContextCurrent(desc.outputWindow, driverType != DriverType::Hardware, &error)) {
    noteContextFailure(error);
    return kUnsupported;
  }
  const gl::GlCaps& caps = gl::caps();
  if (!gl::contextSuffices(caps)) {
    noteContextFailure(std::string("the context offers only OpenGL ") +
                       (caps.form == gl::GlForm::Es ? "ES " : "") + std::to_string(caps.major) +
                       "." + std::to_string(caps.minor));
    return kUnsupported;
  }
  if (driverType == DriverType::Hardware && gl::contextIsSoftware()) return kUnsupported;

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
  immediate->drawInto(framebuffer, [&] { glClearBufferfv(GL_COLOR, 0, black); });

  *swapChain = new GlSwapChain(glDevice, desc.outputWindow, concrete<GlTexture>(backBuffer),
                               framebuffer);
  gl::setSwapInterval(0);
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

Result resizeBuffers(SwapChain* swapChain, std::uint32_t width, std::uint32_t height) {
  if (swapChain == nullptr || width == 0 || height == 0) return kInvalidArgument;
  auto* chain = concrete<GlSwapChain>(swapChain);
  Texture2DDesc desc = chain->backBuffer()->desc();
  desc.width = width;
  desc.height = height;
  Texture2D* backBuffer = nullptr;
  Result result = createTexture2D(chain->device(), desc, nullptr, &backBuffer);
  if (failed(result)) return result;
  const GLuint framebuffer =
      targetFramebuffer(GL_COLOR_ATTACHMENT0, concrete<GlTexture>(backBuffer)->name());
  if (framebuffer == 0) {
    backBuffer->release();
    return kFail;
  }
  chain->replaceBackBuffer(concrete<GlTexture>(backBuffer), framebuffer);
  return kOk;
}

namespace {

// Blits a picture held with its top in row 0 to the window, scaled to the drawable size, and
// swaps.
void showInWindow(GlSwapChain* chain, GLuint framebuffer, GLint width, GLint height,
                  std::uint32_t syncInterval) {
  const int interval = syncInterval != 0 ? 1 : 0;
  if (interval != chain->swapInterval) {
    gl::setSwapInterval(interval);
    chain->swapInterval = interval;
  }
  int drawableWidth = 0;
  int drawableHeight = 0;
  gl::drawableSize(chain->window(), &drawableWidth, &drawableHeight);
  const bool sameSize = width == drawableWidth && height == drawableHeight;
  // Row 0 of the picture is its top; the window's row 0 is its bottom.
  FramebufferBindings keep;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width, height, 0, drawableHeight, drawableWidth, 0, GL_COLOR_BUFFER_BIT,
                    sameSize ? GL_NEAREST : GL_LINEAR);
  gl::swapBuffers(chain->window());
}

}  // namespace

void present(SwapChain* swapChain, std::uint32_t syncInterval, std::uint32_t /*flags*/) {
  if (swapChain == nullptr) return;
  auto* chain = concrete<GlSwapChain>(swapChain);
  showInWindow(chain, chain->framebuffer(), static_cast<GLint>(chain->backBuffer()->desc().width),
               static_cast<GLint>(chain->backBuffer()->desc().height), syncInterval);
}

void presentFrom(SwapChain* swapChain, RenderTargetView* source, std::uint32_t syncInterval) {
  if (swapChain == nullptr || source == nullptr) return;
  const auto* from = concrete<GlRenderTargetView>(source);
  showInWindow(concrete<GlSwapChain>(swapChain), from->framebuffer(),
               static_cast<GLint>(from->texture()->desc().width),
               static_cast<GLint>(from->texture()->desc().height), syncInterval);
}

void prepareShaders(Device* device, VertexShader* vertex, PixelShader* pixel) {
  if (device == nullptr || vertex == nullptr || pixel == nullptr) return;
  concrete<GlDevice>(device)->startProgram(concrete<GlVertexShader>(vertex),
                                           concrete<GlPixelShader>(pixel));
}

// ---- Binding and drawing ---------------------------------------------------------------------

void omSetRenderTargets(Context* context, RenderTargetView* target, DepthStencilView* depth) {
  if (context == nullptr) return;
  concrete<GlContext>(context)->setTargets(concrete<GlRenderTargetView>(target),
                                           concrete<GlDepthStencilView>(depth));
}

void rsSetViewport(Context* context, const Viewport& viewport) {
  if (context == nullptr) return;
  // Window y counts from row 0, the top of the picture in both GL forms: no flip needed.
  // Viewports are whole pixels.
  glViewport(static_cast<GLint>(viewport.topLeftX), static_cast<GLint>(viewport.topLeftY),
             static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
  glDepthRangef(viewport.minDepth, viewport.maxDepth);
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
  concrete<GlContext>(context)->drawInto(concrete<GlRenderTargetView>(view)->framebuffer(),
                                         [&] { glClearBufferfv(GL_COLOR, 0, rgba); });
}

void clearDepthStencilView(Context* context, DepthStencilView* view, std::uint32_t clearFlags,
                           float depth, std::uint8_t stencil) {
  if (context == nullptr || view == nullptr) return;
  const GLuint framebuffer = concrete<GlDepthStencilView>(view)->framebuffer();
  const bool clearDepth = (clearFlags & kClearDepth) != 0;
  const bool clearStencil = (clearFlags & kClearStencil) != 0;
  const GLint stencilValue = stencil;
  concrete<GlContext>(context)->drawInto(framebuffer, [&] {
    if (clearDepth && clearStencil) {
      glClearBufferfi(GL_DEPTH_STENCIL, 0, depth, stencilValue);
    } else if (clearDepth) {
      glClearBufferfv(GL_DEPTH, 0, &depth);
    } else if (clearStencil) {
      glClearBufferiv(GL_STENCIL, 0, &stencilValue);
    }
  });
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
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from->framebuffer());
  concrete<GlContext>(context)->drawInto(to->framebuffer(), [&] {
    glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, targetWidth, targetHeight,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
  });
}

void updateSubresource(Context* context, Buffer* buffer, const void* data) {
  if (context == nullptr || buffer == nullptr || data == nullptr) return;
  auto* glBuffer = concrete<GlBuffer>(buffer);
  // Binding an index buffer changes the bound vertex array's; each draw binds its own again.
  if (glBuffer->target() == GL_ELEMENT_ARRAY_BUFFER) glBindVertexArray(0);
  glBindBuffer(glBuffer->target(), glBuffer->name());
  glBufferSubData(glBuffer->target(), 0, glBuffer->desc().byteWidth, data);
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
  gl::waitForCommands();
}

Result readRenderTarget(Context* context, RenderTargetView* view, std::uint32_t* width,
                        std::uint32_t* height, std::vector<std::uint8_t>* rgba) {
  if (context == nullptr || view == nullptr || width == nullptr || height == nullptr ||
      rgba == nullptr) {
    return kInvalidArgument;
  }
  const auto* target = concrete<GlRenderTargetView>(view);
  const GlTexture* texture = target->texture();
  *width = texture->desc().width;
  *height = texture->desc().height;
  rgba->resize(std::size_t{*width} * *height * 4);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // Memory row 0 is the top of the picture, so the texture reads out top-down as it is.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target->framebuffer());
  glReadPixels(0, 0, static_cast<GLsizei>(*width), static_cast<GLsizei>(*height), GL_RGBA,
               GL_UNSIGNED_BYTE, rgba->data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return kOk;
}

}  // namespace platform::gpu
