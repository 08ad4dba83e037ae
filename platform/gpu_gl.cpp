// The GPU device of platform/gpu.h on OpenGL 4.5 core (libepoxy), on the GL context of the
// window the swap chain presents to.
//
// Everything is drawn in Direct3D conventions into framebuffer objects: glClipControl with an
// upper-left origin and a [0, 1] depth range makes memory row 0 the top of the picture and
// gl_FragCoord the pixel position the shaders expect, so textures upload and read back top-down
// as they are. The swap chain's back buffer is an RGBA8 texture; present blits it, flipped to
// the window's bottom-up rows and scaled to the drawable size, and swaps.
//
// Objects are reference counted: every object keeps its device alive, a view keeps its texture
// alive and the context keeps whatever is bound to it, as Direct3D does. A vertex and a pixel
// shader are linked into a program at the first draw that uses the pair; the device caches it
// until either shader goes away.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/gl_shader_code.h"
#include "platform/gpu.h"
#include "platform/program_name.h"
#include "platform/sdl_window_internal.h"

namespace platform::gpu {
namespace {

// Vertex buffer slots 0 to 15. iaSetVertexBuffer ignores higher slots, createInputLayout rejects
// elements that name them, and drawIndexed rebinds all sixteen at every draw.
constexpr std::uint32_t kVertexBufferSlots = 16;
// createInputLayout keeps a running end offset for each slot. An element given this value starts
// at that end, and every element, whatever its offset, moves the end to its offset plus its
// format's size.
constexpr std::uint32_t kAppendAligned = 0xFFFFFFFFu;  // offset: right after the previous element

class GlVertexShader;
class GlPixelShader;
class GlContext;

// Owns the linked programs, keyed by the addresses of a vertex and a pixel shader. The key holds
// no reference on either shader, so each shader's destructor must call forgetShader before its
// address can be reused.
class GlDevice final : public Device {
 public:
  explicit GlDevice(std::string renderer) : renderer_(std::move(renderer)) {}
  // Only programs still in the cache are deleted here; entries holding 0 are pairs that failed to
  // link and own no GL program.
  ~GlDevice() override {
    for (const auto& entry : programs_) {
      if (entry.second != 0) glDeleteProgram(entry.second);
    }
  }

  const char* rendererName() const { return renderer_.c_str(); }

  // The program of a shader pair, linked on first use; 0 when the pair does not link.
  GLuint program(GlVertexShader* vertex, GlPixelShader* pixel);
  // Drops the cached programs that use a shader that is going away.
  void forgetShader(const void* shader) {
    // One shader can belong to many pairs, so the whole map is scanned. erase returns the next
    // entry, which keeps the loop valid while it removes entries.
    for (auto entry = programs_.begin(); entry != programs_.end();) {
      if (entry->first.first == shader || entry->first.second == shader) {
        if (entry->second != 0) glDeleteProgram(entry->second);
        entry = programs_.erase(entry);
      } else {
        ++entry;
      }
    }
  }

 private:
  std::string renderer_;
  // Value 0 records a pair that failed to link, so later draws with that pair skip it without
  // linking again.
  std::map<std::pair<const void*, const void*>, GLuint> programs_;
};

// Objects made by a device hold a reference to it.
template <class Kind>
class DeviceChild : public Kind {
 public:
  // Every child adds a reference to its device, so the device lives until the caller's reference
  // and every object it made are released.
  explicit DeviceChild(GlDevice* device) : device_(device) { device_->addRef(); }
  ~DeviceChild() override { device_->release(); }
  GlDevice* device() const { return device_; }

 private:
  GlDevice* device_;
};

// Swaps a held reference: takes one on the new object, drops the old one.
template <class T>
void hold(T** slot, T* object) {
  // Holding the object already in the slot changes no counts. Otherwise the new reference is taken
  // before the old one is dropped, and the slot ends up with exactly one reference on the new
  // object.
  if (*slot == object) return;
  if (object != nullptr) object->addRef();
  if (*slot != nullptr) (*slot)->release();
  *slot = object;
}

struct FormatInfo {
  Format format;
  GLenum internalFormat;
  std::uint32_t bytesPerPixel;
  GLenum pixelFormat;  // for uploads
  GLenum pixelType;
  bool depth;
};

// The only formats a texture can have. createTexture2D rejects any format not listed here.
constexpr FormatInfo kTextureFormats[] = {
    {Format::R8G8B8A8Unorm, GL_RGBA8, 4, GL_RGBA, GL_UNSIGNED_BYTE, false},
    {Format::R32G32B32A32Float, GL_RGBA32F, 16, GL_RGBA, GL_FLOAT, false},
    {Format::D24UnormS8Uint, GL_DEPTH24_STENCIL8, 4, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, true},
};

// A linear search over three entries that returns a pointer into the static table; null for an
// unlisted format.
const FormatInfo* textureFormat(Format format) {
  for (const FormatInfo& info : kTextureFormats) {
    if (info.format == format) return &info;
  }
  return nullptr;
}

struct VertexFormatInfo {
  Format format;
  GLint components;
  GLenum type;
  GLboolean normalized;
  std::uint32_t bytes;
};

// Formats an input element may use. The bytes field is the element's size, used to advance the
// append-aligned offset.
constexpr VertexFormatInfo kVertexFormats[] = {
    {Format::R32G32B32A32Float, 4, GL_FLOAT, GL_FALSE, 16},
    {Format::R32G32B32Float, 3, GL_FLOAT, GL_FALSE, 12},
    {Format::R8G8B8A8Unorm, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4},
};

// Same lookup as textureFormat; null makes createInputLayout fail with an invalid argument.
const VertexFormatInfo* vertexFormat(Format format) {
  for (const VertexFormatInfo& info : kVertexFormats) {
    if (info.format == format) return &info;
  }
  return nullptr;
}

// ---- Resources -------------------------------------------------------------------------------

class GlTexture final : public DeviceChild<Texture2D> {
 public:
  // The FormatInfo is copied in. createTexture2D passes a desc whose mipLevels already holds the
  // resolved level count, never 0.
  GlTexture(GlDevice* device, const Texture2DDesc& desc, const FormatInfo& format, GLuint name)
      : DeviceChild(device), desc_(desc), format_(format), name_(name) {}
  ~GlTexture() override { glDeleteTextures(1, &name_); }
  const Texture2DDesc& desc() const { return desc_; }
  const FormatInfo& format() const { return format_; }
  GLuint name() const { return name_; }

 private:
  Texture2DDesc desc_;
  FormatInfo format_;
  GLuint name_;
};

// A view: the texture it keeps alive and, for the two target kinds, a framebuffer of its own
// for clears and read-back.
template <class Kind>
class GlView final : public DeviceChild<Kind> {
 public:
  // The view takes its own reference on the texture, so the texture stays alive while the view
  // exists even after the caller releases it.
  GlView(GlDevice* device, GlTexture* texture, GLuint framebuffer)
      : DeviceChild<Kind>(device), texture_(texture), framebuffer_(framebuffer) {
    texture_->addRef();
  }
  ~GlView() override {
    // The view's framebuffer is deleted before the texture reference is dropped, because that
    // release may delete the texture the framebuffer still names. A shader resource view has
    // framebuffer 0 and skips the delete.
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    texture_->release();
  }
  GlTexture* texture() const { return texture_; }
  GLuint framebuffer() const { return framebuffer_; }

 private:
  GlTexture* texture_;
  GLuint framebuffer_;
};

using GlRenderTargetView = GlView<RenderTargetView>;
using GlDepthStencilView = GlView<DepthStencilView>;
using GlShaderResourceView = GlView<ShaderResourceView>;

// Stores the desc so updateSubresource knows how many bytes to copy (byteWidth).
class GlBuffer final : public DeviceChild<Buffer> {
 public:
  GlBuffer(GlDevice* device, const BufferDesc& desc, GLuint name)
      : DeviceChild(device), desc_(desc), name_(name) {}
  ~GlBuffer() override { glDeleteBuffers(1, &name_); }
  const BufferDesc& desc() const { return desc_; }
  GLuint name() const { return name_; }

 private:
  BufferDesc desc_;
  GLuint name_;
};

class GlVertexShader final : public DeviceChild<VertexShader> {
 public:
  GlVertexShader(GlDevice* device, GLuint name) : DeviceChild(device), name_(name) {}
  // The cached programs that use this shader are dropped first, while its address still identifies
  // them. Only then is the GL shader deleted.
  ~GlVertexShader() override {
    device()->forgetShader(this);
    glDeleteShader(name_);
  }
  GLuint name() const { return name_; }

 private:
  GLuint name_;
};

class GlPixelShader final : public DeviceChild<PixelShader> {
 public:
  GlPixelShader(GlDevice* device, GLuint name) : DeviceChild(device), name_(name) {}
  // Same order as the vertex shader's destructor: forget the cached programs, then delete the
  // shader.
  ~GlPixelShader() override {
    device()->forgetShader(this);
    glDeleteShader(name_);
  }
  GLuint name() const { return name_; }

 private:
  GLuint name_;
};

// The vertex formats live in a vertex array object; the buffers are bound into it at each draw.
class GlInputLayout final : public DeviceChild<InputLayout> {
 public:
  // The vertex array holds only the attribute formats and their slot bindings; drawIndexed writes
  // the buffer names, strides and offsets into it at each draw.
  GlInputLayout(GlDevice* device, GLuint vertexArray)
      : DeviceChild(device), vertexArray_(vertexArray) {}
  ~GlInputLayout() override { glDeleteVertexArrays(1, &vertexArray_); }
  GLuint vertexArray() const { return vertexArray_; }

 private:
  GLuint vertexArray_;
};

class GlRasterizerState final : public DeviceChild<RasterizerState> {
 public:
  GlRasterizerState(GlDevice* device, const RasterizerDesc& desc)
      : DeviceChild(device), desc_(desc) {}
  const RasterizerDesc& desc() const { return desc_; }

 private:
  RasterizerDesc desc_;
};

class GlSamplerState final : public DeviceChild<SamplerState> {
 public:
  GlSamplerState(GlDevice* device, GLuint name) : DeviceChild(device), name_(name) {}
  ~GlSamplerState() override { glDeleteSamplers(1, &name_); }
  GLuint name() const { return name_; }

 private:
  GLuint name_;
};

// Holds the window, the back buffer texture and a framebuffer with that texture attached, which is
// the source present blits from.
class GlSwapChain final : public DeviceChild<SwapChain> {
 public:
  // Takes over the reference createTexture2D returned for the back buffer instead of adding a new
  // one; the destructor releases it.
  GlSwapChain(GlDevice* device, SDL_Window* window, GlTexture* backBuffer, GLuint framebuffer)
      : DeviceChild(device), window_(window), backBuffer_(backBuffer), framebuffer_(framebuffer) {}
  ~GlSwapChain() override {
    glDeleteFramebuffers(1, &framebuffer_);
    backBuffer_->release();
  }
  SDL_Window* window() const { return window_; }
  GlTexture* backBuffer() const { return backBuffer_; }
  GLuint framebuffer() const { return framebuffer_; }
  // The swap interval last passed to SDL. It starts at 0 to match the SDL_GL_SetSwapInterval(0)
  // made at creation, and present calls SDL only when the interval changes.
  int swapInterval = 0;

 private:
  SDL_Window* window_;
  GlTexture* backBuffer_;  // the swap chain's own reference
  GLuint framebuffer_;     // reads the back buffer for present
};

// ---- The immediate context -------------------------------------------------------------------

void applyRasterizer(const RasterizerDesc& desc) {
  // Wireframe draws triangle edges as lines on both faces; any other fill mode fills.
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
  // Turning depth clipping off clamps depth instead, so geometry beyond the near or far plane is
  // drawn at the range's edge rather than cut away.
  if (desc.depthClipEnable) {
    glDisable(GL_DEPTH_CLAMP);
  } else {
    glEnable(GL_DEPTH_CLAMP);
  }
  if (desc.depthBias != 0 || desc.slopeScaledDepthBias != 0.0f) {
    // A 24-bit depth buffer's bias unit is GL's polygon-offset unit.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_POLYGON_OFFSET_LINE);
    // GL takes the slope factor first and the constant units second.
    glPolygonOffset(desc.slopeScaledDepthBias, static_cast<float>(desc.depthBias));
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
  }
}

// One vertex buffer slot of the context. The buffer is a held reference; stride and offset are
// written into the vertex array only when drawIndexed runs.
struct VertexBufferBinding {
  GlBuffer* buffer = nullptr;
  std::uint32_t stride = 0;
  std::uint32_t offset = 0;
};

class GlContext final : public Context {
 public:
  // Each context owns one framebuffer that all draws go into; setTargets swaps its attachments
  // rather than binding different framebuffers.
  explicit GlContext(GlDevice* device) : device_(device) {
    device_->addRef();
    glCreateFramebuffers(1, &drawFramebuffer_);
    resetPipelineDefaults();
  }
  ~GlContext() override {
    // clear() releases every held object first, while the device is still alive. The framebuffer
    // is unbound before it is deleted, and the device reference is dropped last because that
    // release may destroy the device.
    clear();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &drawFramebuffer_);
    device_->release();
  }

  GlDevice* device() const { return device_; }

  // The fixed-function defaults of a fresh Direct3D device: no blending, depth test less-than
  // with writes, the default rasterizer state.
  void resetPipelineDefaults() {
    // Upper-left origin with a [0, 1] depth range: the Direct3D conventions that the viewport,
    // winding, upload and read-back code all rely on.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    applyRasterizer(RasterizerDesc{});
    // Binds the context's own framebuffer, with whatever is attached, as the draw target.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer_);
  }

  void setTargets(GlRenderTargetView* target, GlDepthStencilView* depth) {
    // References are taken before the attachments change, so the textures stay alive while
    // attached.
    hold(&renderTarget_, target);
    hold(&depthTarget_, depth);
    // A null view detaches, because texture 0 removes the attachment.
    glNamedFramebufferTexture(drawFramebuffer_, GL_COLOR_ATTACHMENT0,
                              target != nullptr ? target->texture()->name() : 0, 0);
    glNamedFramebufferTexture(drawFramebuffer_, GL_DEPTH_STENCIL_ATTACHMENT,
                              depth != nullptr ? depth->texture()->name() : 0, 0);
    // With no colour target the draw buffer is GL_NONE, so a depth-only pass writes no colour and
    // the framebuffer can still be complete.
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
    // The one sampler is bound to every texture unit 0 to kTextureSlots-1; null unbinds it, and
    // each texture's own parameters then apply.
    for (std::uint32_t unit = 0; unit < gl::kTextureSlots; ++unit) {
      glBindSampler(unit, sampler != nullptr ? sampler->name() : 0);
    }
  }

  void setShaderResource(std::uint32_t slot, GlShaderResourceView* view) {
    // Slots past the texture units are ignored without any error.
    if (slot >= gl::kTextureSlots) return;
    hold(&shaderResources_[slot], view);
    glBindTextureUnit(slot, view != nullptr ? view->texture()->name() : 0);
  }

  void setConstantBuffer(std::uint32_t binding, GlBuffer* buffer) {
    // binding is not range checked here. The vs and ps setters check the slot against
    // kConstantBufferSlots before they call, and the pixel stage adds kPixelConstantBufferBase.
    hold(&constantBuffers_[binding], buffer);
    glBindBufferBase(GL_UNIFORM_BUFFER, binding, buffer != nullptr ? buffer->name() : 0);
  }

  void drawIndexed(std::uint32_t indexCount, std::uint32_t startIndex, std::int32_t baseVertex) {
    // A draw with no vertex shader, pixel shader, input layout, index buffer or indices does
    // nothing, and no error is reported.
    if (vertexShader_ == nullptr || pixelShader_ == nullptr || inputLayout_ == nullptr ||
        indexBuffer_ == nullptr || indexCount == 0) {
      return;
    }
    // May link the pair now on its first use; a pair that failed to link returns 0 and the draw is
    // dropped.
    GLuint program = device_->program(vertexShader_, pixelShader_);
    if (program == 0) return;
    // currentProgram_ records the program already in use, so repeated draws with one pair skip
    // glUseProgram.
    if (program != currentProgram_) {
      glUseProgram(program);
      currentProgram_ = program;
    }
    const GLuint vertexArray = inputLayout_->vertexArray();
    // All sixteen slots are rewritten because the vertex array belongs to the layout, which may be
    // shared, while the buffers belong to the context. Empty slots get buffer 0.
    for (std::uint32_t slot = 0; slot < kVertexBufferSlots; ++slot) {
      const VertexBufferBinding& binding = vertexBuffers_[slot];
      glVertexArrayVertexBuffer(vertexArray, slot,
                                binding.buffer != nullptr ? binding.buffer->name() : 0,
                                binding.offset, static_cast<GLsizei>(binding.stride));
    }
    // The element buffer is vertex array state, so it is set again at each draw as well.
    glVertexArrayElementBuffer(vertexArray, indexBuffer_->name());
    glBindVertexArray(vertexArray);
    // The offset is in bytes, with two bytes per 16-bit index. For example, an index buffer offset
    // of 64 and startIndex 10 give byte 84.
    const std::uintptr_t firstByte = indexOffset_ + std::uintptr_t{startIndex} * 2;
    glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(firstByte), baseVertex);
  }

  // Unbinds everything and returns to the device defaults.
  void clear() {
    // Each setter is passed null, which drops its reference and unbinds its GL state. The fields
    // that free functions write directly are reset by hand below.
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
    // A zero-sized viewport, so nothing is drawn until rsSetViewport is called again.
    glViewportIndexedf(0, 0.0f, 0.0f, 0.0f, 0.0f);
    glDepthRangeIndexed(0, 0.0, 1.0);
  }

  // These fields are public so the free binding functions below can hold objects in them directly.
  // drawIndexed reads them at draw time.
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
  // Vertex-stage constant buffers take bindings from 0; pixel-stage ones take bindings from
  // kPixelConstantBufferBase.
  std::array<GlBuffer*, 2 * gl::kConstantBufferSlots> constantBuffers_{};
};

// The key is the pair of shader addresses, the same key forgetShader matches.
GLuint GlDevice::program(GlVertexShader* vertex, GlPixelShader* pixel) {
  const auto key =
      std::make_pair(static_cast<const void*>(vertex), static_cast<const void*>(pixel));
  auto found = programs_.find(key);
  // A cached 0 is returned as it stands, so a broken pair is never relinked.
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
    // The string always has at least one byte, so data() points to a writable buffer even when the
    // driver reports an empty log.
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

// ---- Helpers for creation --------------------------------------------------------------------

template <class Concrete>
Concrete* concrete(auto* object) {
  // An unchecked downcast: every interface pointer passed in must have been made by this backend.
  return static_cast<Concrete*>(object);
}

// Compiles one GLSL stage; 0 with the log on standard error when it does not compile.
GLuint compileStage(GLenum kind, const std::string& glsl) {
  // The stage name is returned to the caller, who owns it; a failed stage is deleted here and the
  // result is 0.
  GLuint shader = glCreateShader(kind);
  const char* text = glsl.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  std::fprintf(stderr, "%s: OpenGL: shader does not compile: %s\n", programName(), log.c_str());
  glDeleteShader(shader);
  return 0;
}

GLuint targetFramebuffer(GLenum attachment, GLuint texture) {
  GLuint framebuffer = 0;
  glCreateFramebuffers(1, &framebuffer);
  glNamedFramebufferTexture(framebuffer, attachment, texture, 0);
  // A colour attachment is used both to draw and to read (clears, blits, present). A
  // depth-stencil-only framebuffer sets both buffers to GL_NONE, as completeness requires when
  // there is no colour attachment.
  if (attachment == GL_COLOR_ATTACHMENT0) {
    glNamedFramebufferDrawBuffer(framebuffer, GL_COLOR_ATTACHMENT0);
    glNamedFramebufferReadBuffer(framebuffer, GL_COLOR_ATTACHMENT0);
  } else {
    glNamedFramebufferDrawBuffer(framebuffer, GL_NONE);
    glNamedFramebufferReadBuffer(framebuffer, GL_NONE);
  }
  // An incomplete framebuffer is deleted at once, so a 0 result owns nothing.
  if (glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glDeleteFramebuffers(1, &framebuffer);
    return 0;
  }
  return framebuffer;
}

// Counts the halvings of the larger side down to 1. For example, 256x64 gives 256, 128, 64, 32,
// 16, 8, 4, 2, 1, which is 9 levels; 300 gives 9 as well.
std::uint32_t fullMipChain(std::uint32_t width, std::uint32_t height) {
  std::uint32_t levels = 1;
  for (std::uint32_t size = std::max(width, height); size > 1; size /= 2) ++levels;
  return levels;
}

// Lets context failures print to stderr only once per process while still returning kUnsupported
// every time.
bool reportedContextFailure = false;

// The texels of an RGBA8 image as one byte each, when every texel is grey (all four bytes
// equal); null otherwise. The bytes live in one buffer reused by every upload (main thread).
const std::vector<std::uint8_t>* packGreyTexels(const SubresourceData& data, std::uint32_t width,
                                                std::uint32_t height) {
  // The row pitch must cover the row and be a multiple of 4, so each row starts on a 4-byte
  // boundary for the 32-bit reads below.
  if (data.data == nullptr || data.rowPitch < width * 4 || data.rowPitch % 4 != 0) return nullptr;
  // One buffer shared across calls. The pointer returned stays valid only until the next call.
  static std::vector<std::uint8_t> bytes;
  bytes.resize(std::size_t{width} * height);
  const auto* rows = static_cast<const std::uint8_t*>(data.data);
  for (std::uint32_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(rows + std::size_t{y} * data.rowPitch);
    std::uint8_t* out = bytes.data() + std::size_t{y} * width;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t texel = row[x];
      const std::uint32_t red = texel & 0xFFu;
      // A texel is grey when all four bytes equal its lowest byte. For example, 0x80 gives
      // 0x80808080. Any other texel ends the scan with null and a full RGBA upload follows.
      if (texel != red * 0x01010101u) return nullptr;
      out[x] = static_cast<std::uint8_t>(red);
    }
  }
  return &bytes;
}

}  // namespace

// ---- Device and swap chain -------------------------------------------------------------------

Result createDeviceAndSwapChain(DriverType driverType, const SwapChainDesc& desc,
                                SwapChain** swapChain, Device** device, Context** context) {
  // All outputs are nulled first, so every failure path leaves them null.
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
  // Software and Reference both ask SDL for a software renderer; only Hardware accepts any
  // renderer.
  const sdl::GlRenderer wanted =
      driverType == DriverType::Hardware ? sdl::GlRenderer::Any : sdl::GlRenderer::Software;
  if (sdl::glContext(desc.outputWindow, wanted, &error) == nullptr) {
    if (!reportedContextFailure) {
      std::fprintf(stderr, "%s: %s\n", programName(), error.c_str());
      reportedContextFailure = true;
    }
    return kUnsupported;
  }
  // libepoxy reports the version times ten, so 45 means 4.5.
  if (epoxy_gl_version() < 45) {
    if (!reportedContextFailure) {
      std::fprintf(stderr, "%s: OpenGL 4.5 is needed; this context offers %d.%d\n",
                   programName(), epoxy_gl_version() / 10, epoxy_gl_version() % 10);
      reportedContextFailure = true;
    }
    return kUnsupported;
  }
  // A Hardware request that got a software context fails quietly, so the caller can retry with
  // another driver type.
  if (driverType == DriverType::Hardware && sdl::glContextIsSoftware()) return kUnsupported;

  std::uint32_t width = desc.width;
  std::uint32_t height = desc.height;
  // A width or height of 0 takes the window's client size; when that is also 0, creation fails.
  if (width == 0 || height == 0) clientSize(desc.outputWindow, &width, &height);
  if (width == 0 || height == 0) return kInvalidArgument;

  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  auto* glDevice = new GlDevice(renderer != nullptr ? renderer : "OpenGL");
  // The immediate context adds its own device reference, so the failure path below must release
  // both objects.
  auto* immediate = new GlContext(glDevice);

  Texture2DDesc backDesc;
  backDesc.width = width;
  backDesc.height = height;
  backDesc.format = Format::R8G8B8A8Unorm;
  backDesc.bindFlags = kBindRenderTarget;
  Texture2D* backBuffer = nullptr;
  // The back buffer goes through the same creation path as any texture; render target is its only
  // bind flag.
  Result result = createTexture2D(glDevice, backDesc, nullptr, &backBuffer);
  GLuint framebuffer = 0;
  if (!failed(result)) {
    framebuffer = targetFramebuffer(GL_COLOR_ATTACHMENT0, concrete<GlTexture>(backBuffer)->name());
    if (framebuffer == 0) result = kFail;
  }
  if (failed(result)) {
    if (backBuffer != nullptr) backBuffer->release();
    // The context is released first: its destructor unbinds and deletes its GL objects and drops
    // its device reference, and the final release then destroys the device.
    immediate->release();
    glDevice->release();
    return result;
  }
  // Clear to black, as a fresh swap chain shows.
  const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // Cleared through the swap chain's framebuffer, so no draw binding changes.
  glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, black);

  *swapChain = new GlSwapChain(glDevice, sdl::nativeWindow(desc.outputWindow),
                               concrete<GlTexture>(backBuffer), framebuffer);
  // Matches GlSwapChain::swapInterval's initial 0: no vsync until a present asks for it.
  SDL_GL_SetSwapInterval(0);
  *device = glDevice;
  *context = immediate;
  return kOk;
}

const char* rendererName(Device* device) {
  // A null device gives an empty name rather than null.
  return device != nullptr ? concrete<GlDevice>(device)->rendererName() : "";
}

Result getBuffer(SwapChain* swapChain, std::uint32_t index, Texture2D** backBuffer) {
  if (backBuffer == nullptr) return kInvalidArgument;
  *backBuffer = nullptr;
  // Only buffer 0 exists.
  if (swapChain == nullptr || index != 0) return kInvalidArgument;
  GlTexture* texture = concrete<GlSwapChain>(swapChain)->backBuffer();
  // The caller gets a new reference and must release it; the swap chain keeps its own.
  texture->addRef();
  *backBuffer = texture;
  return kOk;
}

void present(SwapChain* swapChain, std::uint32_t syncInterval, std::uint32_t /*flags*/) {
  if (swapChain == nullptr) return;
  auto* chain = concrete<GlSwapChain>(swapChain);
  // Any nonzero sync interval means waiting one vertical blank; higher values are not told apart.
  const int interval = syncInterval != 0 ? 1 : 0;
  if (interval != chain->swapInterval) {
    SDL_GL_SetSwapInterval(interval);
    chain->swapInterval = interval;
  }
  int drawableWidth = 0;
  int drawableHeight = 0;
  // The drawable size is in pixels, which may differ from the window size; present scales the back
  // buffer to fit it.
  SDL_GL_GetDrawableSize(chain->window(), &drawableWidth, &drawableHeight);
  const auto width = static_cast<GLint>(chain->backBuffer()->desc().width);
  const auto height = static_cast<GLint>(chain->backBuffer()->desc().height);
  // A same-size blit copies texels exactly with nearest filtering; any scaling uses linear.
  const bool sameSize = width == drawableWidth && height == drawableHeight;
  // Row 0 of the back buffer is the top of the picture; the window's row 0 is its bottom.
  glBlitNamedFramebuffer(chain->framebuffer(), 0, 0, 0, width, height, 0, drawableHeight,
                         drawableWidth, 0, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(chain->window());
}

// ---- Creation --------------------------------------------------------------------------------

Result createTexture2D(Device* device, const Texture2DDesc& desc, const SubresourceData* initial,
                       Texture2D** texture) {
  if (texture == nullptr) return kInvalidArgument;
  *texture = nullptr;
  // Unknown formats, zero sizes, texture arrays and multisampling are all rejected before any GL
  // call.
  const FormatInfo* format = textureFormat(desc.format);
  if (device == nullptr || format == nullptr || desc.width == 0 || desc.height == 0 ||
      desc.arraySize != 1 || desc.sampleCount != 1) {
    return kInvalidArgument;
  }
  // Depth textures take neither initial data nor shader-resource binding, so a shader resource
  // view is never made on a depth texture.
  if (format->depth && (initial != nullptr || (desc.bindFlags & kBindShaderResource) != 0)) {
    return kInvalidArgument;
  }
  // Both sides are checked against the driver's limit, so glTextureStorage2D is not asked for a
  // size it will refuse.
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (desc.width > static_cast<std::uint32_t>(maxSize) ||
      desc.height > static_cast<std::uint32_t>(maxSize)) {
    return kInvalidArgument;
  }
  const std::uint32_t fullChain = fullMipChain(desc.width, desc.height);
  // mipLevels 0 means the full chain. More levels than the full chain is an error: for example, a
  // 4x4 texture accepts at most 3.
  const std::uint32_t levels = desc.mipLevels == 0 ? fullChain : desc.mipLevels;
  if (levels > fullChain) return kInvalidArgument;

  // A grey picture (red, green, blue and alpha equal in every texel) is kept as one channel that
  // the sampler repeats into all four: the same values at a quarter of the driver's memory.
  const std::vector<std::uint8_t>* grey = nullptr;
  // Only single-level RGBA8 textures with initial data that are never render targets qualify. A
  // target would be written in four channels, which an R8 store cannot hold.
  if (desc.format == Format::R8G8B8A8Unorm && levels == 1 && initial != nullptr &&
      (desc.bindFlags & kBindRenderTarget) == 0) {
    grey = packGreyTexels(initial[0], desc.width, desc.height);
  }

  GLuint name = 0;
  glCreateTextures(GL_TEXTURE_2D, 1, &name);
  glTextureStorage2D(name, static_cast<GLsizei>(levels),
                     grey != nullptr ? GL_R8 : format->internalFormat,
                     static_cast<GLsizei>(desc.width), static_cast<GLsizei>(desc.height));
  // Only running out of memory is turned into an error; the texture name is deleted before
  // returning.
  if (glGetError() == GL_OUT_OF_MEMORY) {
    glDeleteTextures(1, &name);
    return kOutOfMemory;
  }
  // Caps sampling at the last level that was allocated.
  glTextureParameteri(name, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
  // Sampling without a bound sampler state: linear, clamped.
  glTextureParameteri(name, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTextureParameteri(name, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTextureParameteri(name, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTextureParameteri(name, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  if (grey != nullptr) {
    const GLint allRed[4] = {GL_RED, GL_RED, GL_RED, GL_RED};
    glTextureParameteriv(name, GL_TEXTURE_SWIZZLE_RGBA, allRed);
    // Uploads read from client memory, so no pixel unpack buffer may be bound.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // One byte per texel with rows packed tightly: alignment 1 and a row length of 0 read width
    // bytes per row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTextureSubImage2D(name, 0, 0, 0, static_cast<GLsizei>(desc.width),
                        static_cast<GLsizei>(desc.height), GL_RED, GL_UNSIGNED_BYTE, grey->data());
    // Puts unpack alignment back to GL's default of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  } else if (initial != nullptr) {
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    for (std::uint32_t level = 0; level < levels; ++level) {
      const SubresourceData& data = initial[level];
      // Every level needs data, and a row pitch in whole pixels. For example, a pitch of 10 for
      // RGBA8 is refused.
      if (data.data == nullptr || data.rowPitch % format->bytesPerPixel != 0) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glDeleteTextures(1, &name);
        return kInvalidArgument;
      }
      // Each level halves the size and never drops below 1. For example, width 300 at level 3 is
      // 37.
      const auto levelWidth = std::max<std::uint32_t>(desc.width >> level, 1);
      const auto levelHeight = std::max<std::uint32_t>(desc.height >> level, 1);
      // The row length in pixels lets padded rows upload directly. For example, a width of 100
      // with a pitch of 512 bytes gives a row length of 128.
      glPixelStorei(GL_UNPACK_ROW_LENGTH,
                    static_cast<GLint>(data.rowPitch / format->bytesPerPixel));
      // Rows go up as given: row 0 stays row 0, which the upper-left origin shows at the top.
      glTextureSubImage2D(name, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(levelWidth),
                          static_cast<GLsizei>(levelHeight), format->pixelFormat, format->pixelType,
                          data.data);
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }

  // The stored desc carries the resolved level count, not the 0 that asks for a full chain.
  Texture2DDesc stored = desc;
  stored.mipLevels = levels;
  *texture = new GlTexture(concrete<GlDevice>(device), stored, *format, name);
  return kOk;
}

Result createRenderTargetView(Device* device, Texture2D* texture, RenderTargetView** view) {
  if (view == nullptr) return kInvalidArgument;
  *view = nullptr;
  if (device == nullptr || texture == nullptr) return kInvalidArgument;
  auto* glTexture = concrete<GlTexture>(texture);
  // A render target view needs a colour texture created with the render-target bind flag.
  if (glTexture->format().depth || (glTexture->desc().bindFlags & kBindRenderTarget) == 0) {
    return kInvalidArgument;
  }
  GLuint framebuffer = targetFramebuffer(GL_COLOR_ATTACHMENT0, glTexture->name());
  if (framebuffer == 0) return kFail;
  *view = new GlRenderTargetView(concrete<GlDevice>(device), glTexture, framebuffer);
  return kOk;
}

Result createDepthStencilView(Device* device, Texture2D* texture, DepthStencilView** view) {
  if (view == nullptr) return kInvalidArgument;
  *view = nullptr;
  if (device == nullptr || texture == nullptr) return kInvalidArgument;
  auto* glTexture = concrete<GlTexture>(texture);
  // The reverse check: a depth format with the depth-stencil bind flag.
  if (!glTexture->format().depth || (glTexture->desc().bindFlags & kBindDepthStencil) == 0) {
    return kInvalidArgument;
  }
  GLuint framebuffer = targetFramebuffer(GL_DEPTH_STENCIL_ATTACHMENT, glTexture->name());
  if (framebuffer == 0) return kFail;
  *view = new GlDepthStencilView(concrete<GlDevice>(device), glTexture, framebuffer);
  return kOk;
}

Result createShaderResourceView(Device* device, Texture2D* texture, ShaderResourceView** view) {
  if (view == nullptr) return kInvalidArgument;
  *view = nullptr;
  if (device == nullptr || texture == nullptr) return kInvalidArgument;
  auto* glTexture = concrete<GlTexture>(texture);
  // Depth textures never reach here, because creation refuses them the shader-resource flag.
  if ((glTexture->desc().bindFlags & kBindShaderResource) == 0) return kInvalidArgument;
  *view = new GlShaderResourceView(concrete<GlDevice>(device), glTexture, 0);
  return kOk;
}

Result createVertexShader(Device* device, const void* code, std::size_t size,
                          VertexShader** shader) {
  if (shader == nullptr) return kInvalidArgument;
  *shader = nullptr;
  gl::ShaderCodeContent content;
  // The code must decode as a vertex stage; code that decodes as another stage is an invalid
  // argument, not a compile failure.
  if (device == nullptr || !gl::decodeShaderCode(code, size, &content) ||
      content.stage != gl::ShaderStage::Vertex) {
    return kInvalidArgument;
  }
  GLuint name = compileStage(GL_VERTEX_SHADER, content.glsl);
  // A GLSL compile error is reported as kFail after compileStage logs it.
  if (name == 0) return kFail;
  *shader = new GlVertexShader(concrete<GlDevice>(device), name);
  return kOk;
}

Result createPixelShader(Device* device, const void* code, std::size_t size, PixelShader** shader) {
  if (shader == nullptr) return kInvalidArgument;
  *shader = nullptr;
  gl::ShaderCodeContent content;
  if (device == nullptr || !gl::decodeShaderCode(code, size, &content) ||
      content.stage != gl::ShaderStage::Pixel) {
    return kInvalidArgument;
  }
  GLuint name = compileStage(GL_FRAGMENT_SHADER, content.glsl);
  if (name == 0) return kFail;
  *shader = new GlPixelShader(concrete<GlDevice>(device), name);
  return kOk;
}

Result createInputLayout(Device* device, const InputElementDesc* elements, std::uint32_t count,
                         const void* vertexCode, std::size_t vertexCodeSize, InputLayout** layout) {
  if (layout == nullptr) return kInvalidArgument;
  *layout = nullptr;
  gl::ShaderCodeContent content;
  // A null element array is accepted only with a count of 0, which gives a layout with no
  // attributes.
  if (device == nullptr || (elements == nullptr && count != 0) ||
      !gl::decodeShaderCode(vertexCode, vertexCodeSize, &content) ||
      content.stage != gl::ShaderStage::Vertex) {
    return kInvalidArgument;
  }

  struct Attribute {
    GLuint location;
    const VertexFormatInfo* format;
    std::uint32_t slot;
    std::uint32_t offset;
  };
  // Every element is checked and resolved first, so a bad element returns before any GL object
  // exists.
  std::vector<Attribute> attributes;
  std::array<std::uint32_t, kVertexBufferSlots> nextOffset{};
  for (std::uint32_t i = 0; i < count; ++i) {
    const InputElementDesc& element = elements[i];
    const VertexFormatInfo* format = vertexFormat(element.format);
    if (element.semanticName == nullptr || format == nullptr ||
        element.inputSlot >= kVertexBufferSlots) {
      return kInvalidArgument;
    }
    std::string name;
    std::uint32_t ignoredIndex = 0;
    // Only the name part of the semantic is used; the index compared is the element's own
    // semanticIndex.
    gl::splitSemantic(element.semanticName, &name, &ignoredIndex);
    // The element is matched to the shader input with the same semantic name and index, and takes
    // that input's attribute location. An element no input uses is an error.
    const auto input = std::find_if(
        content.inputs.begin(), content.inputs.end(), [&](const gl::VertexInput& candidate) {
          return candidate.semanticName == name && candidate.semanticIndex == element.semanticIndex;
        });
    if (input == content.inputs.end()) return kInvalidArgument;
    // For example, a float3 position appended in slot 0 lands at 0 and moves the slot's end to 12;
    // a colour appended next lands at 12 and moves it to 16.
    const std::uint32_t offset = element.alignedByteOffset == kAppendAligned
                                     ? nextOffset[element.inputSlot]
                                     : element.alignedByteOffset;
    nextOffset[element.inputSlot] = offset + format->bytes;
    attributes.push_back({input->location, format, element.inputSlot, offset});
  }

  GLuint vertexArray = 0;
  glCreateVertexArrays(1, &vertexArray);
  for (const Attribute& attribute : attributes) {
    // A three-float position read as a float4 gets w = 1, GL's default for a missing component.
    glVertexArrayAttribFormat(vertexArray, attribute.location, attribute.format->components,
                              attribute.format->type, attribute.format->normalized,
                              attribute.offset);
    // Each attribute reads through the binding point with the same number as its slot; drawIndexed
    // fills that binding from vertexBuffers_.
    glVertexArrayAttribBinding(vertexArray, attribute.location, attribute.slot);
    glEnableVertexArrayAttrib(vertexArray, attribute.location);
  }
  *layout = new GlInputLayout(concrete<GlDevice>(device), vertexArray);
  return kOk;
}

Result createBuffer(Device* device, const BufferDesc& desc, const SubresourceData* initial,
                    Buffer** buffer) {
  if (buffer == nullptr) return kInvalidArgument;
  *buffer = nullptr;
  // A zero-sized buffer is refused.
  if (device == nullptr || desc.byteWidth == 0) return kInvalidArgument;
  // Constant buffers come in whole 16-byte registers.
  if ((desc.bindFlags & kBindConstantBuffer) != 0 && desc.byteWidth % 16 != 0) {
    return kInvalidArgument;
  }
  // Initial data with a null pointer is refused rather than treated as no data.
  if (initial != nullptr && initial->data == nullptr) return kInvalidArgument;
  GLuint name = 0;
  glCreateBuffers(1, &name);
  // GL_DYNAMIC_STORAGE_BIT is what lets updateSubresource rewrite the contents with
  // glNamedBufferSubData.
  glNamedBufferStorage(name, desc.byteWidth, initial != nullptr ? initial->data : nullptr,
                       GL_DYNAMIC_STORAGE_BIT);
  // As with textures, only running out of memory is reported; the name is deleted first.
  if (glGetError() == GL_OUT_OF_MEMORY) {
    glDeleteBuffers(1, &name);
    return kOutOfMemory;
  }
  *buffer = new GlBuffer(concrete<GlDevice>(device), desc, name);
  return kOk;
}

Result createRasterizerState(Device* device, const RasterizerDesc& desc, RasterizerState** state) {
  if (state == nullptr) return kInvalidArgument;
  *state = nullptr;
  // Only the fill and cull modes are checked; the other fields are applied as given when the state
  // is bound.
  const bool fillKnown = desc.fillMode == FillMode::Solid || desc.fillMode == FillMode::Wireframe;
  const bool cullKnown = desc.cullMode == CullMode::None || desc.cullMode == CullMode::Front ||
                         desc.cullMode == CullMode::Back;
  if (device == nullptr || !fillKnown || !cullKnown) return kInvalidArgument;
  *state = new GlRasterizerState(concrete<GlDevice>(device), desc);
  return kOk;
}

Result createSamplerState(Device* device, const SamplerDesc& desc, SamplerState** state) {
  if (state == nullptr) return kInvalidArgument;
  *state = nullptr;
  if (device == nullptr) return kInvalidArgument;
  // Addressing modes by their numbers: wrap, mirror, clamp, border, mirror once.
  constexpr GLenum kAddressModes[] = {GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE,
                                      GL_CLAMP_TO_BORDER, GL_MIRROR_CLAMP_TO_EDGE};
  GLenum wrap[3];
  const AddressMode modes[3] = {desc.addressU, desc.addressV, desc.addressW};
  for (int i = 0; i < 3; ++i) {
    const auto number = static_cast<std::uint32_t>(modes[i]);
    // Numbers run from 1. For example, 3 selects the third entry, GL_CLAMP_TO_EDGE; 0 or anything
    // past 5 is refused.
    if (number < 1 || number > std::size(kAddressModes)) return kInvalidArgument;
    wrap[i] = kAddressModes[number - 1];
  }
  // The filter number holds one bit each for linear mip, magnification and minification.
  const auto filter = static_cast<std::uint32_t>(desc.filter);
  // For example, filter 0x15 sets all three bits and gives GL_LINEAR_MIPMAP_LINEAR with GL_LINEAR
  // magnification; 0 gives nearest everywhere. No other bits are read.
  const bool mipLinear = (filter & 0x01) != 0;
  const bool magLinear = (filter & 0x04) != 0;
  const bool minLinear = (filter & 0x10) != 0;
  const GLenum minFilter = minLinear
                               ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                               : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);

  GLuint name = 0;
  glCreateSamplers(1, &name);
  glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
  glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(name, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap[0]));
  glSamplerParameteri(name, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap[1]));
  glSamplerParameteri(name, GL_TEXTURE_WRAP_R, static_cast<GLint>(wrap[2]));
  glSamplerParameterf(name, GL_TEXTURE_LOD_BIAS, desc.mipLodBias);
  glSamplerParameterf(name, GL_TEXTURE_MIN_LOD, desc.minLod);
  glSamplerParameterf(name, GL_TEXTURE_MAX_LOD, desc.maxLod);
  glSamplerParameterfv(name, GL_TEXTURE_BORDER_COLOR, desc.borderColor);
  *state = new GlSamplerState(concrete<GlDevice>(device), name);
  return kOk;
}

// ---- Binding and drawing ---------------------------------------------------------------------

void omSetRenderTargets(Context* context, RenderTargetView* target, DepthStencilView* depth) {
  if (context == nullptr) return;
  // A null view passes through as null and detaches that attachment.
  concrete<GlContext>(context)->setTargets(concrete<GlRenderTargetView>(target),
                                           concrete<GlDepthStencilView>(depth));
}

void rsSetViewport(Context* context, const Viewport& viewport) {
  if (context == nullptr) return;
  // The upper-left clip origin measures window y from row 0, the top: no flip needed.
  glViewportIndexedf(0, viewport.topLeftX, viewport.topLeftY, viewport.width, viewport.height);
  // The depth range comes from the viewport and keeps the [0, 1] convention set by glClipControl.
  glDepthRangeIndexed(0, viewport.minDepth, viewport.maxDepth);
}

void rsSetState(Context* context, RasterizerState* state) {
  if (context == nullptr) return;
  concrete<GlContext>(context)->setRasterizer(concrete<GlRasterizerState>(state));
}

void iaSetInputLayout(Context* context, InputLayout* layout) {
  if (context == nullptr) return;
  // The layout is only held here; its vertex array is bound at the next draw.
  hold(&concrete<GlContext>(context)->inputLayout_, concrete<GlInputLayout>(layout));
}

void iaSetPrimitiveTopologyTriangleList(Context* /*context*/) {
  // Triangle lists are the only topology the device draws.
}

void iaSetVertexBuffer(Context* context, std::uint32_t slot, Buffer* buffer, std::uint32_t stride,
                       std::uint32_t offset) {
  // A slot past the sixteenth is ignored. A null buffer empties the slot, which then binds buffer
  // 0 at draw time.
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
  // The offset is stored even when the buffer was dropped; drawIndexed adds it to the first
  // index's byte position.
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
  // Vertex-stage slots map straight to uniform buffer bindings 0 and up.
  concrete<GlContext>(context)->setConstantBuffer(slot, concrete<GlBuffer>(buffer));
}

void psSetConstantBuffer(Context* context, std::uint32_t slot, Buffer* buffer) {
  if (context == nullptr || slot >= gl::kConstantBufferSlots) return;
  // Pixel-stage slots are shifted by kPixelConstantBufferBase, so the two stages never share a
  // binding.
  concrete<GlContext>(context)->setConstantBuffer(gl::kPixelConstantBufferBase + slot,
                                                  concrete<GlBuffer>(buffer));
}

// The programs have one sampler, used with every texture: the sampler at s0 serves every unit.
void vsSetSampler(Context* context, std::uint32_t slot, SamplerState* sampler) {
  // Only slot 0 has an effect; the vertex and pixel setters both replace the one sampler used by
  // every unit.
  if (context == nullptr || slot != 0) return;
  concrete<GlContext>(context)->setSampler(concrete<GlSamplerState>(sampler));
}

void psSetSampler(Context* context, std::uint32_t slot, SamplerState* sampler) {
  if (context == nullptr || slot != 0) return;
  concrete<GlContext>(context)->setSampler(concrete<GlSamplerState>(sampler));
}

void psSetShaderResource(Context* context, std::uint32_t slot, ShaderResourceView* view) {
  if (context == nullptr) return;
  // setShaderResource checks the slot, so no range check is needed here.
  concrete<GlContext>(context)->setShaderResource(slot, concrete<GlShaderResourceView>(view));
}

void clearRenderTargetView(Context* context, RenderTargetView* view, const float rgba[4]) {
  if (context == nullptr || view == nullptr || rgba == nullptr) return;
  // The clear goes through the view's own framebuffer, so the context's draw framebuffer and its
  // attachments stay as they are.
  glClearNamedFramebufferfv(concrete<GlRenderTargetView>(view)->framebuffer(), GL_COLOR, 0, rgba);
}

void clearDepthStencilView(Context* context, DepthStencilView* view, std::uint32_t clearFlags,
                           float depth, std::uint8_t stencil) {
  if (context == nullptr || view == nullptr) return;
  const GLuint framebuffer = concrete<GlDepthStencilView>(view)->framebuffer();
  const bool clearDepth = (clearFlags & kClearDepth) != 0;
  const bool clearStencil = (clearFlags & kClearStencil) != 0;
  const GLint stencilValue = stencil;
  // Depth and stencil together need the combined call; with neither flag set, nothing is cleared.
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
  // The whole source is stretched over the whole target, so different sizes scale with linear
  // filtering.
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
  // Always rewrites the whole buffer, so data must point to at least byteWidth bytes.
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
  // Blocks until the GL commands issued so far have finished.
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
  // Four bytes per pixel, tightly packed. For example, 640x480 gives 1228800 bytes; only level 0
  // is read.
  rgba->resize(std::size_t{*width} * *height * 4);
  // With no pixel pack buffer bound, the read writes into the vector's memory.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  // Alignment 1 with a row length of 0 matches the tightly packed size computed above for any
  // width.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // Memory row 0 is the top of the picture, so the texture reads out top-down as it is.
  glGetTextureImage(texture->name(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    static_cast<GLsizei>(rgba->size()), rgba->data());
  // Puts the pack alignment back to GL's default of 4.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return kOk;
}

}  // namespace platform::gpu
