// Making the OpenGL device's objects (platform/gpu/gpu.h): textures and their views, shaders, input
// layouts, buffers and fixed-function states. A description the device cannot honour is refused
// with kInvalidArgument (kUnsupported for what this GL cannot do, see gl_api.h), and the
// out-pointer is left null whenever creation fails. Objects are bound to be made and filled;
// textures on a unit of their own, so the units the context binds stay as they are.

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gpu/gl_api.h"
#include "platform/gpu/gpu.h"
#include "platform/gpu/gpu_gl_objects.h"
#include "platform/os/program_name.h"
#include "platform/shader/gl_shader_code.h"

namespace platform::gpu {

using namespace gl_objects;

namespace {

// Compared with an element's alignedByteOffset in createInputLayout. When it matches, the element
// starts where the previous element of the same input slot ended, as tracked per slot in
// nextOffset.
constexpr std::uint32_t kAppendAligned = 0xFFFFFFFFu;  // offset: right after the previous element

// Each row maps a public format to the GL internal format used for storage, its bytes per texel
// (used to turn a row pitch into GL_UNPACK_ROW_LENGTH), the upload pixel format and type, and
// whether it is a depth format. Any format not listed gets kInvalidArgument from createTexture2D.
constexpr FormatInfo kTextureFormats[] = {
    {Format::R8G8B8A8Unorm, GL_RGBA8, 4, GL_RGBA, GL_UNSIGNED_BYTE, false},
    {Format::R32G32B32A32Float, GL_RGBA32F, 16, GL_RGBA, GL_FLOAT, false},
    {Format::D24UnormS8Uint, GL_DEPTH24_STENCIL8, 4, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, true},
};

// Linear search of the small table. Null means the format cannot be a texture, and createTexture2D
// refuses it.
const FormatInfo* textureFormat(Format format) {
  for (const FormatInfo& info : kTextureFormats) {
    if (info.format == format) return &info;
  }
  return nullptr;
}

// How one vertex element is handed to glVertexAttribPointer: component count, component type, and
// whether integers are normalised. The byte size moves the append-aligned offset on past the
// element.
struct VertexFormatInfo {
  Format format;
  GLint components;
  GLenum type;
  GLboolean normalized;
  std::uint32_t bytes;
};

// R8G8B8A8Unorm is read as four normalised unsigned bytes, so a byte of 255 reaches the shader as
// 1.0. A format absent from this table is refused by createInputLayout.
constexpr VertexFormatInfo kVertexFormats[] = {
    {Format::R32G32B32A32Float, 4, GL_FLOAT, GL_FALSE, 16},
    {Format::R32G32B32Float, 3, GL_FLOAT, GL_FALSE, 12},
    {Format::R8G8B8A8Unorm, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4},
};

const VertexFormatInfo* vertexFormat(Format format) {
  for (const VertexFormatInfo& info : kVertexFormats) {
    if (info.format == format) return &info;
  }
  return nullptr;
}

// Desktop GL's names for what ES 3.0 lacks; used only where gl::caps() says the GL has them.
constexpr GLenum kClampToBorder = 0x812D;       // GL_CLAMP_TO_BORDER
constexpr GLenum kMirrorClampToEdge = 0x8743;   // GL_MIRROR_CLAMP_TO_EDGE
constexpr GLenum kTextureLodBias = 0x8501;      // GL_TEXTURE_LOD_BIAS
constexpr GLenum kTextureBorderColor = 0x1004;  // GL_TEXTURE_BORDER_COLOR

// The dialect of GLSL this device compiles.
gl::ShaderDialect deviceDialect() {
  // createVertexShader and createPixelShader compile code only when its recorded dialect equals
  // this one. So code prepared for GLSL 4.50 is refused on an ES context, and the reverse.
  return gl::caps().form == gl::GlForm::Es ? gl::ShaderDialect::GlslEs300
                                           : gl::ShaderDialect::Glsl450;
}

// ---- Helpers for creation --------------------------------------------------------------------

// Compiles one GLSL stage; 0 with the log on standard error when it does not compile. Where
// compiles run in parallel the status is not waited for here but read at the first draw.
GLuint compileStage(GLenum kind, const std::string& glsl) {
  GLuint shader = glCreateShader(kind);
  const char* text = glsl.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  // With parallel compiles the shader name comes back even if it will fail. GlDevice::program
  // reads the compile status later, when the link fails, so creation succeeds and the draw is
  // skipped instead.
  if (gl::caps().parallelShaderCompile) return shader;
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The log holds at least one byte, so data() is writable even when the driver reports a length
  // of 0. The reported length counts the terminating null.
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  std::fprintf(stderr, "%s: OpenGL: shader does not compile: %s\n", programName(), log.c_str());
  // The failed stage is deleted here, so callers get 0, return kFail and own no GL name.
  glDeleteShader(shader);
  return 0;
}

// Counts halvings of the longer side down to 1. For 300 by 200 the sizes are 300, 150, 75, 37, 18,
// 9, 4, 2 and 1, giving 9 levels; a 1 by 1 texture has 1.
std::uint32_t fullMipChain(std::uint32_t width, std::uint32_t height) {
  std::uint32_t levels = 1;
  for (std::uint32_t size = std::max(width, height); size > 1; size /= 2) ++levels;
  return levels;
}

// The texels of an RGBA8 image as one byte each, when every texel is grey (all four bytes
// equal); null otherwise. The bytes live in one buffer reused by every upload (main thread).
const std::vector<std::uint8_t>* packGreyTexels(const SubresourceData& data, std::uint32_t width,
                                                std::uint32_t height) {
  // Each row is read as 32-bit texels, so the pitch must cover a whole row and be a multiple of
  // four. Otherwise null is returned and the image is uploaded as RGBA.
  if (data.data == nullptr || data.rowPitch < width * 4 || data.rowPitch % 4 != 0) return nullptr;
  // Static, so repeated uploads reuse its capacity. The returned pointer's contents hold only
  // until the next call.
  static std::vector<std::uint8_t> bytes;
  bytes.resize(std::size_t{width} * height);
  const auto* rows = static_cast<const std::uint8_t*>(data.data);
  for (std::uint32_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(rows + std::size_t{y} * data.rowPitch);
    std::uint8_t* out = bytes.data() + std::size_t{y} * width;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t texel = row[x];
      const std::uint32_t red = texel & 0xFFu;
      // Multiplying the low byte by 0x01010101 copies it into all four bytes; red 0x7F gives
      // 0x7F7F7F7F, in either byte order. The first texel that differs ends the scan with null.
      if (texel != red * 0x01010101u) return nullptr;
      out[x] = static_cast<std::uint8_t>(red);
    }
  }
  return &bytes;
}

}  // namespace

namespace gl_objects {

// Makes a framebuffer whose only attachment is level 0 of the texture. Callers turn a 0 result
// into kFail.
GLuint targetFramebuffer(GLenum attachment, GLuint texture) {
  FramebufferBindings keep;
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
  // A colour attachment is both drawn to and read from. A depth-stencil attachment gets GL_NONE
  // for both, so no colour buffer is named.
  const GLenum buffer = attachment == GL_COLOR_ATTACHMENT0 ? GL_COLOR_ATTACHMENT0 : GL_NONE;
  glDrawBuffers(1, &buffer);
  glReadBuffer(buffer);
  // An incomplete framebuffer is deleted, and 0 is returned rather than a name that cannot be
  // drawn to.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glDeleteFramebuffers(1, &framebuffer);
    return 0;
  }
  return framebuffer;
}

}  // namespace gl_objects

// ---- Creation --------------------------------------------------------------------------------

Result createTexture2D(Device* device, const Texture2DDesc& desc, const SubresourceData* initial,
                       Texture2D** texture) {
  if (texture == nullptr) return kInvalidArgument;
  *texture = nullptr;
  const FormatInfo* format = textureFormat(desc.format);
  if (device == nullptr || format == nullptr || desc.width == 0 || desc.height == 0 ||
      desc.arraySize != 1 || desc.sampleCount != 1) {
    return kInvalidArgument;
  }
  // Depth textures can neither start with data nor be sampled; they serve only as depth-stencil
  // targets.
  if (format->depth && (initial != nullptr || (desc.bindFlags & kBindShaderResource) != 0)) {
    return kInvalidArgument;
  }
  GLint maxSize = 0;
  // GL_MAX_TEXTURE_SIZE bounds each side. A larger side returns kInvalidArgument before any GL
  // object is made.
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (desc.width > static_cast<std::uint32_t>(maxSize) ||
      desc.height > static_cast<std::uint32_t>(maxSize)) {
    return kInvalidArgument;
  }
  const std::uint32_t fullChain = fullMipChain(desc.width, desc.height);
  // mipLevels 0 asks for the full chain. For 256 by 256 that makes 9 levels, and an explicit 10 is
  // refused.
  const std::uint32_t levels = desc.mipLevels == 0 ? fullChain : desc.mipLevels;
  if (levels > fullChain) return kInvalidArgument;

  // A grey picture (red, green, blue and alpha equal in every texel) is kept as one channel that
  // the sampler repeats into all four: the same values at a quarter of the driver's memory.
  const std::vector<std::uint8_t>* grey = nullptr;
  // Only single-level RGBA8 textures that have initial data and are not render targets qualify. A
  // render target is written in four channels, and repeating one channel needs
  // caps.textureSwizzle.
  if (desc.format == Format::R8G8B8A8Unorm && levels == 1 && initial != nullptr &&
      (desc.bindFlags & kBindRenderTarget) == 0 && gl::caps().textureSwizzle) {
    grey = packGreyTexels(initial[0], desc.width, desc.height);
  }

  GLuint name = 0;
  glGenTextures(1, &name);
  // Creation binds on kUploadTextureUnit, so the textures a context has bound on its units stay
  // where they are.
  glActiveTexture(kUploadTextureUnit);
  glBindTexture(GL_TEXTURE_2D, name);
  // Immutable storage for all levels at once; a grey texture stores GL_R8 in place of the format's
  // own internal format.
  glTexStorage2D(GL_TEXTURE_2D, static_cast<GLsizei>(levels),
                 grey != nullptr ? GL_R8 : format->internalFormat,
                 static_cast<GLsizei>(desc.width), static_cast<GLsizei>(desc.height));
  // Out of memory deletes the new name and returns kOutOfMemory, leaving the out-pointer null.
  if (glGetError() == GL_OUT_OF_MEMORY) {
    glDeleteTextures(1, &name);
    return kOutOfMemory;
  }
  // The maximum level is levels - 1, so a texture with fewer levels than the full chain is still
  // complete under mipmapped minification; 3 levels give a maximum level of 2.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
  // Sampling without a bound sampler state: linear, clamped.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  if (grey != nullptr) {
    for (GLenum channel : {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B,
                           GL_TEXTURE_SWIZZLE_A}) {
      // Every channel reads red, so a stored byte of 0x80 samples as four equal 0x80 values, the
      // same as the RGBA original.
      glTexParameteri(GL_TEXTURE_2D, channel, GL_RED);
    }
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // Grey rows are exactly width bytes, not padded to four, hence alignment 1. A row length of 0
    // means tightly packed rows, and GL's default alignment of 4 is restored afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(desc.width),
                    static_cast<GLsizei>(desc.height), GL_RED, GL_UNSIGNED_BYTE, grey->data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  } else if (initial != nullptr) {
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    // initial must hold one SubresourceData per level, using the resolved level count, so
    // mipLevels 0 needs data for the whole chain.
    for (std::uint32_t level = 0; level < levels; ++level) {
      const SubresourceData& data = initial[level];
      // A level without data, or with a pitch that is not a whole number of texels, deletes the
      // texture. The row length is reset first so later uploads do not inherit it.
      if (data.data == nullptr || data.rowPitch % format->bytesPerPixel != 0) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glDeleteTextures(1, &name);
        return kInvalidArgument;
      }
      // Each level halves, never below 1. For 300 by 200, level 8 is 300 >> 8 = 1 wide and max(200
      // >> 8, 1) = 1 high.
      const auto levelWidth = std::max<std::uint32_t>(desc.width >> level, 1);
      const auto levelHeight = std::max<std::uint32_t>(desc.height >> level, 1);
      // Row pitch counted in texels: an RGBA8 level with rowPitch 512 gives a row length of 128,
      // so padding past the level's width is skipped.
      glPixelStorei(GL_UNPACK_ROW_LENGTH,
                    static_cast<GLint>(data.rowPitch / format->bytesPerPixel));
      // Rows go up as given: row 0 stays row 0, which the upper-left origin shows at the top.
      glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0,
                      static_cast<GLsizei>(levelWidth), static_cast<GLsizei>(levelHeight),
                      format->pixelFormat, format->pixelType, data.data);
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }

  // The stored description records the resolved level count, so mipLevels 0 reads back as the
  // number actually made.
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
  // A render-target view needs a colour texture that was created with kBindRenderTarget.
  if (glTexture->format().depth || (glTexture->desc().bindFlags & kBindRenderTarget) == 0) {
    return kInvalidArgument;
  }
  // Each view owns a framebuffer, which clears, blits and read-backs in gpu_gl.cpp draw into or
  // read from.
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
  // A depth-stencil view needs a depth-format texture that was created with kBindDepthStencil.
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
  if ((glTexture->desc().bindFlags & kBindShaderResource) == 0) return kInvalidArgument;
  *view = new GlShaderResourceView(concrete<GlDevice>(device), glTexture, 0);
  return kOk;
}

Result createVertexShader(Device* device, const void* code, std::size_t size,
                          VertexShader** shader) {
  if (shader == nullptr) return kInvalidArgument;
  *shader = nullptr;
  gl::ShaderCodeContent content;
  if (device == nullptr || !gl::decodeShaderCode(code, size, &content) ||
      content.stage != gl::ShaderStage::Vertex || content.dialect != deviceDialect()) {
    return kInvalidArgument;
  }
  // A compile failure gives kFail. Under parallel compiles a failure surfaces only when the pair
  // is linked.
  GLuint name = compileStage(GL_VERTEX_SHADER, content.glsl);
  if (name == 0) return kFail;
  *shader = new GlVertexShader(concrete<GlDevice>(device), name, std::move(content.bindings));
  return kOk;
}

Result createPixelShader(Device* device, const void* code, std::size_t size, PixelShader** shader) {
  if (shader == nullptr) return kInvalidArgument;
  *shader = nullptr;
  gl::ShaderCodeContent content;
  if (device == nullptr || !gl::decodeShaderCode(code, size, &content) ||
      content.stage != gl::ShaderStage::Pixel || content.dialect != deviceDialect()) {
    return kInvalidArgument;
  }
  GLuint name = compileStage(GL_FRAGMENT_SHADER, content.glsl);
  if (name == 0) return kFail;
  *shader = new GlPixelShader(concrete<GlDevice>(device), name, std::move(content.bindings));
  return kOk;
}

Result createInputLayout(Device* device, const InputElementDesc* elements, std::uint32_t count,
                         const void* vertexCode, std::size_t vertexCodeSize, InputLayout** layout) {
  if (layout == nullptr) return kInvalidArgument;
  *layout = nullptr;
  gl::ShaderCodeContent content;
  // The code only has to decode as a vertex stage; its input list supplies the attribute locations
  // that elements are matched against.
  if (device == nullptr || (elements == nullptr && count != 0) ||
      !gl::decodeShaderCode(vertexCode, vertexCodeSize, &content) ||
      content.stage != gl::ShaderStage::Vertex) {
    return kInvalidArgument;
  }

  std::vector<GlAttribute> attributes;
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
    // The index splitSemantic yields is not used. The match compares the element's own
    // semanticIndex, so TEXCOORD with semanticIndex 1 finds the shader input TEXCOORD with index
    // 1.
    gl::splitSemantic(element.semanticName, &name, &ignoredIndex);
    const auto input = std::find_if(
        content.inputs.begin(), content.inputs.end(), [&](const gl::VertexInput& candidate) {
          return candidate.semanticName == name && candidate.semanticIndex == element.semanticIndex;
        });
    if (input == content.inputs.end()) return kInvalidArgument;
    // Two append-aligned elements in slot 0, R32G32B32Float and then R8G8B8A8Unorm, get offsets 0
    // and 12, and nextOffset becomes 16. An explicit offset also restarts the running offset for
    // its slot.
    const std::uint32_t offset = element.alignedByteOffset == kAppendAligned
                                     ? nextOffset[element.inputSlot]
                                     : element.alignedByteOffset;
    nextOffset[element.inputSlot] = offset + format->bytes;
    // A three-float position read as a float4 gets w = 1, GL's default for a missing component.
    attributes.push_back({input->location, format->components, format->type, format->normalized,
                          element.inputSlot, offset});
  }

  // The formats go into the vertex array at each draw, with the buffers bound then.
  GLuint vertexArray = 0;
  // The vertex array holds no formats yet; drawIndexed fills it from the attribute list at every
  // draw.
  glGenVertexArrays(1, &vertexArray);
  *layout = new GlInputLayout(concrete<GlDevice>(device), vertexArray, std::move(attributes));
  return kOk;
}

Result createBuffer(Device* device, const BufferDesc& desc, const SubresourceData* initial,
                    Buffer** buffer) {
  if (buffer == nullptr) return kInvalidArgument;
  *buffer = nullptr;
  if (device == nullptr || desc.byteWidth == 0) return kInvalidArgument;
  // Constant buffers come in whole 16-byte registers.
  if ((desc.bindFlags & kBindConstantBuffer) != 0 && desc.byteWidth % 16 != 0) {
    return kInvalidArgument;
  }
  // Initial data given with a null pointer is refused. With no initial data at all, the buffer's
  // contents start undefined.
  if (initial != nullptr && initial->data == nullptr) return kInvalidArgument;
  // One kind per buffer, as WebGL 2 wants: the first binding decides it there.
  const GLenum target = (desc.bindFlags & kBindIndexBuffer) != 0      ? GL_ELEMENT_ARRAY_BUFFER
                        : (desc.bindFlags & kBindConstantBuffer) != 0 ? GL_UNIFORM_BUFFER
                                                                      : GL_ARRAY_BUFFER;
  // The target is chosen with index first, then constant, then vertex. On ES an index buffer may
  // not take another role and is refused; desktop GL makes such a buffer on the element target.
  if (gl::caps().form == gl::GlForm::Es && (desc.bindFlags & kBindIndexBuffer) != 0 &&
      (desc.bindFlags & (kBindVertexBuffer | kBindConstantBuffer)) != 0) {
    return kUnsupported;
  }
  GLuint name = 0;
  glGenBuffers(1, &name);
  // Binding an index buffer changes the bound vertex array's; each draw binds its own again.
  if (target == GL_ELEMENT_ARRAY_BUFFER) glBindVertexArray(0);
  glBindBuffer(target, name);
  // GL_DYNAMIC_DRAW, as updateSubresource later rewrites the whole buffer with glBufferSubData.
  glBufferData(target, desc.byteWidth, initial != nullptr ? initial->data : nullptr,
               GL_DYNAMIC_DRAW);
  if (glGetError() == GL_OUT_OF_MEMORY) {
    glDeleteBuffers(1, &name);
    return kOutOfMemory;
  }
  *buffer = new GlBuffer(concrete<GlDevice>(device), desc, name, target);
  return kOk;
}

Result createRasterizerState(Device* device, const RasterizerDesc& desc, RasterizerState** state) {
  if (state == nullptr) return kInvalidArgument;
  *state = nullptr;
  const bool fillKnown = desc.fillMode == FillMode::Solid || desc.fillMode == FillMode::Wireframe;
  const bool cullKnown = desc.cullMode == CullMode::None || desc.cullMode == CullMode::Front ||
                         desc.cullMode == CullMode::Back;
  // Fill and cull values outside the known enumerators are refused before the GL's capabilities
  // are consulted.
  if (device == nullptr || !fillKnown || !cullKnown) return kInvalidArgument;
  const gl::GlCaps& caps = gl::caps();
  // Wireframe needs glPolygonMode, and turning depth clip off needs depth clamp. Refusing them
  // here means applyRasterizer never meets a state it cannot set.
  if ((desc.fillMode == FillMode::Wireframe && !caps.polygonMode) ||
      (!desc.depthClipEnable && !caps.depthClamp)) {
    return kUnsupported;
  }
  *state = new GlRasterizerState(concrete<GlDevice>(device), desc);
  return kOk;
}

Result createSamplerState(Device* device, const SamplerDesc& desc, SamplerState** state) {
  if (state == nullptr) return kInvalidArgument;
  *state = nullptr;
  if (device == nullptr) return kInvalidArgument;
  // Addressing modes by their numbers: wrap, mirror, clamp, border, mirror once; the last two
  // and a level-of-detail bias exist on desktop GL only.
  constexpr GLenum kAddressModes[] = {GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE,
                                      kClampToBorder, kMirrorClampToEdge};
  // Modes 1 to 3 exist in every GL; 4 and 5 need desktop sampling.
  constexpr std::uint32_t kModesEveryGlHas = 3;
  const bool desktopSampling = gl::caps().samplerBorderAndBias;
  GLenum wrap[3];
  const AddressMode modes[3] = {desc.addressU, desc.addressV, desc.addressW};
  for (int i = 0; i < 3; ++i) {
    const auto number = static_cast<std::uint32_t>(modes[i]);
    // Number 1 maps to GL_REPEAT and 5 to mirror-clamp, so 0 or 6 is invalid. Border, number 4,
    // reads kAddressModes[3] and is kUnsupported on ES.
    if (number < 1 || number > std::size(kAddressModes)) return kInvalidArgument;
    if (number > kModesEveryGlHas && !desktopSampling) return kUnsupported;
    wrap[i] = kAddressModes[number - 1];
  }
  if (desc.mipLodBias != 0.0f && !desktopSampling) return kUnsupported;
  // The filter number holds one bit each for linear mip, magnification and minification.
  const auto filter = static_cast<std::uint32_t>(desc.filter);
  const bool mipLinear = (filter & 0x01) != 0;
  const bool magLinear = (filter & 0x04) != 0;
  // Filter 0x15 sets all three bits, giving GL_LINEAR_MIPMAP_LINEAR and linear magnification. 0x10
  // alone gives GL_LINEAR_MIPMAP_NEAREST with nearest magnification. Other bits are ignored.
  const bool minLinear = (filter & 0x10) != 0;
  // Minification always uses a mipmap mode. A single-level texture still samples correctly,
  // because its maximum level was set to 0 at creation.
  const GLenum minFilter = minLinear
                               ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                               : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);

  GLuint name = 0;
  glGenSamplers(1, &name);
  glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
  glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(name, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap[0]));
  glSamplerParameteri(name, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap[1]));
  // The W mode goes to GL_TEXTURE_WRAP_R even though the device's textures are all 2D.
  glSamplerParameteri(name, GL_TEXTURE_WRAP_R, static_cast<GLint>(wrap[2]));
  glSamplerParameterf(name, GL_TEXTURE_MIN_LOD, desc.minLod);
  glSamplerParameterf(name, GL_TEXTURE_MAX_LOD, desc.maxLod);
  // Bias and border colour are set only on desktop GL. Elsewhere a nonzero bias was already
  // refused, and the border colour is simply not applied.
  if (desktopSampling) {
    glSamplerParameterf(name, kTextureLodBias, desc.mipLodBias);
    glSamplerParameterfv(name, kTextureBorderColor, desc.borderColor);
  }
  *state = new GlSamplerState(concrete<GlDevice>(device), name);
  return kOk;
}

}  // namespace platform::gpu
