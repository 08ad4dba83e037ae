// The OpenGL device's objects, shared by gpu_gl.cpp (device, swap chain, present, binding and
// drawing) and gpu_gl_create.cpp (making them); no other file includes this header.
//
// Objects are reference counted: every object keeps its device alive, a view keeps its texture
// alive and the context keeps whatever is bound to it, as Direct3D does. A vertex and a pixel
// shader are linked into a program at the first draw that uses the pair; the device caches it
// until either shader goes away.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/gpu/gpu.h"

namespace platform::gpu::gl_objects {

constexpr std::uint32_t kVertexBufferSlots = 16;

class GlVertexShader;
class GlPixelShader;

class GlDevice final : public Device {
 public:
  explicit GlDevice(std::string renderer) : renderer_(std::move(renderer)) {}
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
  std::map<std::pair<const void*, const void*>, GLuint> programs_;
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

// The backend's own type behind an interface pointer: every object the device is given, it made.
template <class Concrete>
Concrete* concrete(auto* object) {
  return static_cast<Concrete*>(object);
}

// A framebuffer with the texture as its one attachment, for clears, blits and present;
// 0 when GL does not accept it as complete.
GLuint targetFramebuffer(GLenum attachment, GLuint texture);

}  // namespace platform::gpu::gl_objects
