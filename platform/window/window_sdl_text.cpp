// The on-window "Loading..." text: a line of text painted straight into a window with OpenGL,
// with the GL state it touches put back as it was: the GPU device draws with the same context.
#include "platform/window/sdl_window_internal.h"
#include "platform/text/text.h"
#include "platform/window/window.h"
#include "platform/window/window_sdl_system.h"

#include <SDL2/SDL.h>

#include "platform/gpu/gl_api.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace platform {

using messages::isLive;

namespace {

constexpr int kDefaultFontCell = 16;                // pixels: the window system's default UI font

// ---- GL helpers for drawText -------------------------------------------------------------------

// The pieces of GL state drawText touches, put back as they were when it is done.
class SavedGlState {
 public:
  SavedGlState() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer_);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer_);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
    for (std::size_t i = 0; i < unpackParameterCount(); ++i) {
      glGetIntegerv(kUnpackParameters[i], &unpack_[i]);
    }
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask_.data());
    scissor_ = glIsEnabled(GL_SCISSOR_TEST);
    rasterizerDiscard_ = glIsEnabled(GL_RASTERIZER_DISCARD);
    if (desktop()) srgb_ = glIsEnabled(kFramebufferSrgb);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor_.data());

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    for (std::size_t i = 0; i < unpackParameterCount(); ++i) {
      glPixelStorei(kUnpackParameters[i], kUnpackParameters[i] == GL_UNPACK_ALIGNMENT ? 1 : 0);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_RASTERIZER_DISCARD);
    if (desktop()) glDisable(kFramebufferSrgb);
  }

  ~SavedGlState() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer_));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer_));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
    glActiveTexture(static_cast<GLenum>(activeTexture_));
    for (std::size_t i = 0; i < unpackParameterCount(); ++i) {
      glPixelStorei(kUnpackParameters[i], unpack_[i]);
    }
    glColorMask(colorMask_[0], colorMask_[1], colorMask_[2], colorMask_[3]);
    setEnabled(GL_SCISSOR_TEST, scissor_);
    setEnabled(GL_RASTERIZER_DISCARD, rasterizerDiscard_);
    if (desktop()) setEnabled(kFramebufferSrgb, srgb_);
    glClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
  }

  SavedGlState(const SavedGlState&) = delete;
  SavedGlState& operator=(const SavedGlState&) = delete;

 private:
  // Desktop GL's names for what ES lacks.
  static constexpr GLenum kFramebufferSrgb = 0x8DB9;  // GL_FRAMEBUFFER_SRGB
  static constexpr GLenum kUnpackSwapBytes = 0x0CF0;  // GL_UNPACK_SWAP_BYTES
  static constexpr GLenum kUnpackLsbFirst = 0x0CF1;   // GL_UNPACK_LSB_FIRST
  // The last two exist on desktop GL only.
  static constexpr GLenum kUnpackParameters[] = {
      GL_UNPACK_ALIGNMENT,  GL_UNPACK_ROW_LENGTH,   GL_UNPACK_SKIP_ROWS,
      GL_UNPACK_SKIP_PIXELS, GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES,
      kUnpackSwapBytes,     kUnpackLsbFirst,
  };

  static bool desktop() { return gl::caps().form == gl::GlForm::Desktop; }
  static std::size_t unpackParameterCount() {
    return desktop() ? std::size(kUnpackParameters) : std::size(kUnpackParameters) - 2;
  }

  static void setEnabled(GLenum capability, GLboolean enabled) {
    if (enabled) {
      glEnable(capability);
    } else {
      glDisable(capability);
    }
  }

  GLint drawFramebuffer_ = 0;
  GLint readFramebuffer_ = 0;
  GLint unpackBuffer_ = 0;
  GLint activeTexture_ = GL_TEXTURE0;
  GLint texture_ = 0;
  std::array<GLint, std::size(kUnpackParameters)> unpack_{};
  std::array<GLboolean, 4> colorMask_{};
  GLboolean scissor_ = GL_FALSE;
  GLboolean rasterizerDiscard_ = GL_FALSE;
  GLboolean srgb_ = GL_FALSE;
  std::array<GLfloat, 4> clearColor_{};
};

// White background over the whole drawable, then the text image copied in at (x, y), y downward.
void paintText(const TextBitmap& text, int x, int y, int drawableHeight, GLuint framebuffer) {
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (framebuffer == 0) return;
  // Rows of the text image run top-down and the window's run bottom-up: the blit flips them.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glBlitFramebuffer(0, 0, text.width, text.height, x, drawableHeight - y, x + text.width,
                    drawableHeight - y - text.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

}  // namespace

// ---- Text on the window ------------------------------------------------------------------------

void drawText(Window* window, int x, int y, const char* text) {
  if (!isLive(window)) return;
  std::string error;
  if (sdl::glContext(window, sdl::GlRenderer::Any, &error) == nullptr) return;
  const TextBitmap bitmap = renderTextLine(text, kDefaultFontCell);

  int drawableWidth = 0;
  int drawableHeight = 0;
  SDL_GL_GetDrawableSize(window->sdlWindow, &drawableWidth, &drawableHeight);

  SavedGlState saved;
  GLuint texture = 0;
  GLuint framebuffer = 0;
  if (bitmap.width > 0) {
    // Black ink on the white background: each pixel is white less its coverage.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bitmap.width) * bitmap.height * 4);
    for (std::size_t i = 0; i < bitmap.coverage.size(); ++i) {
      const auto shade = static_cast<std::uint8_t>(255 - bitmap.coverage[i]);
      pixels[i * 4 + 0] = shade;
      pixels[i * 4 + 1] = shade;
      pixels[i * 4 + 2] = shade;
      pixels[i * 4 + 3] = 255;
    }
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, bitmap.width, bitmap.height);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bitmap.width, bitmap.height, GL_RGBA,
                    GL_UNSIGNED_BYTE, pixels.data());
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  }
  // Paint both buffers, so the text stays on screen whichever one is shown until the first frame.
  paintText(bitmap, x, y, drawableHeight, framebuffer);
  SDL_GL_SwapWindow(window->sdlWindow);
  paintText(bitmap, x, y, drawableHeight, framebuffer);
  glFinish();
  if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
  if (texture != 0) glDeleteTextures(1, &texture);
}

}  // namespace platform
