// The OpenGL device's objects, shared by gpu_gl.cpp (device, swap chain, present, binding and
// drawing) and gpu_gl_create.cpp (making them); no other file includes this header.
//
// Objects are reference counted: every object keeps its device alive, a view keeps its texture
// alive and the context keeps whatever is bound to it, as Direct3D does. A vertex and a pixel
// shader are linked into a program when the core names the pair (prepareShaders) or at the
// first draw that uses it; the device caches it until either shader goes away.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/gpu/gl_api.h"
#include "platform/gpu/gpu.h"
#include "platform/shader/gl_shader_code.h"

namespace platform::gpu::gl_objects {

constexpr std::uint32_t kVertexBufferSlots = 16;

template <class Kind>
class GlShader;
using GlVertexShader = GlShader<VertexShader>;
using GlPixelShader = GlShader<PixelShader>;

class GlDevice final : public Device {
 public:
  explicit GlDevice(std::string renderer) : renderer_(std::move(renderer)) {}
  ~GlDevice() override {
    for (const auto& entry : programs_) {
      if (entry.second.name != 0) glDeleteProgram(entry.second.name);
    }
  }

  const char* rendererName() const { return renderer_.c_str(); }

  // Starts linking a shader pair without waiting for the result, unless it is under way already.
  void startProgram(GlVertexShader* vertex, GlPixelShader* pixel);
  // The program of a shader pair, ready to draw with: linked now if it was not started, then
  // checked and given its bindings once. 0 when the pair does not link.
  GLuint program(GlVertexShader* vertex, GlPixelShader* pixel);
  // Drops the cached programs that use a shader that is going away.
  void forgetShader(const void* shader) {
    for (auto entry = programs_.begin(); entry != programs_.end();) {
      if (entry->first.first == shader || entry->first.second == shader) {
        if (entry->second.name != 0) glDeleteProgram(entry->second.name);
        entry = programs_.erase(entry);
      } else {
        ++entry;
      }
    }
  }

 private:
  struct Program {
    GLuint name = 0;
    bool checked = false;  // link status read and bindings set
  };
  std::string renderer_;
  std::map<std::pair<const void*, const void*>, Program> programs_;
};

// Objects made by a device hold a reference to it.
template <class Kind>
class DeviceChild : public Kind {
 public:
  explicit DeviceChild(GlDevice* device) : device_(device) { device_->addRef(); }
  ~DeviceChild() override { device_->release(); }
  GlDevice* device() const { return device_; }

 private:
  GlDevice* device_;
};

// Swaps a held reference: takes one on the new object, drops the old one.
template <class T>
void hold(T** slot, T* object) {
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

// ---- Resources -------------------------------------------------------------------------------

class GlTexture final : public DeviceChild<Texture2D> {
 public:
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
  GlView(GlDevice* device, GlTexture* texture, GLuint framebuffer)
      : DeviceChild<Kind>(device), texture_(texture), framebuffer_(framebuffer) {
    texture_->addRef();
  }
  ~GlView() override {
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

// A buffer is always bound to the one target its kind allows (WebGL 2 fixes a buffer's kind at
// its first binding): index buffers to the element target, all others to their own.
class GlBuffer final : public DeviceChild<Buffer> {
 public:
  GlBuffer(GlDevice* device, const BufferDesc& desc, GLuint name, GLenum target)
      : DeviceChild(device), desc_(desc), name_(name), target_(target) {}
  ~GlBuffer() override { glDeleteBuffers(1, &name_); }
  const BufferDesc& desc() const { return desc_; }
  GLuint name() const { return name_; }
  GLenum target() const { return target_; }

 private:
  BufferDesc desc_;
  GLuint name_;
  GLenum target_;
};

// A compiled stage, with the bindings its program needs once linked.
template <class Kind>
class GlShader final : public DeviceChild<Kind> {
 public:
  GlShader(GlDevice* device, GLuint name, std::vector<gl::ResourceBinding> bindings)
      : DeviceChild<Kind>(device), name_(name), bindings_(std::move(bindings)) {}
  ~GlShader() override {
    this->device()->forgetShader(this);
    glDeleteShader(name_);
  }
  GLuint name() const { return name_; }
  const std::vector<gl::ResourceBinding>& bindings() const { return bindings_; }

 private:
  GLuint name_;
  std::vector<gl::ResourceBinding> bindings_;
};

// One vertex attribute: which shader input reads which bytes of which vertex buffer slot.
struct GlAttribute {
  GLuint location;
  GLint components;
  GLenum type;
  GLboolean normalized;
  std::uint32_t slot;
  std::uint32_t offset;
};

// The vertex formats; the buffers and formats go into the vertex array object at each draw.
class GlInputLayout final : public DeviceChild<InputLayout> {
 public:
  GlInputLayout(GlDevice* device, GLuint vertexArray, std::vector<GlAttribute> attributes)
      : DeviceChild(device), vertexArray_(vertexArray), attributes_(std::move(attributes)) {}
  ~GlInputLayout() override { glDeleteVertexArrays(1, &vertexArray_); }
  GLuint vertexArray() const { return vertexArray_; }
  const std::vector<GlAttribute>& attributes() const { return attributes_; }

 private:
  GLuint vertexArray_;
  std::vector<GlAttribute> attributes_;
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

// The backend's own type behind an interface pointer: every object the device is given, it made.
template <class Concrete>
Concrete* concrete(auto* object) {
  return static_cast<Concrete*>(object);
}

// A framebuffer with the texture as its one attachment, for clears, blits and present;
// 0 when GL does not accept it as complete.
GLuint targetFramebuffer(GLenum attachment, GLuint texture);

// Keeps the draw and read framebuffer bindings across work that binds others, and puts them
// back when it ends.
class FramebufferBindings {
 public:
  FramebufferBindings() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
  }
  ~FramebufferBindings() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
  }
  FramebufferBindings(const FramebufferBindings&) = delete;
  FramebufferBindings& operator=(const FramebufferBindings&) = delete;

 private:
  GLint draw_ = 0;
  GLint read_ = 0;
};

// The texture unit that creation and uploads bind textures on: above t0..t7, so the textures
// bound for drawing stay where they are.
constexpr GLenum kUploadTextureUnit = GL_TEXTURE0 + gl::kTextureSlots;

}  // namespace platform::gpu::gl_objects
