// What a window shows and reports: style and size, title, GL context, and the "Loading..." text
// drawn on it before the first frame.
#include "platform/window/display_server.h"
#include "platform/os/environment.h"
#include "platform/window/sdl_window_internal.h"
#include "platform/window/window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using platform::Window;

class WindowSurfaceTest : public ::testing::Test {
 protected:
  // Every window here is created under leave to run headless; the start-up test below creates
  // without it.
  void SetUp() override { platform::allowHeadlessWindowSystem(true); }

  void TearDown() override {
    // Destroy every window, then drain so no message they left reaches the next test.
    for (Window* window : created_) platform::destroyWindow(window);
    platform::Message message;
    while (platform::peekMessage(&message)) {
    }
  }

  // Windows are hidden; a failure is reported with the window system's reason, as a non-fatal
  // check because fatal assertions need a void function, so callers assert on the result.
  Window* makeWindow(platform::WindowStyle style, int width, int height,
                     const char* title = "surface test") {
    platform::WindowDesc desc;
    desc.title = title;
    desc.style = style;
    desc.width = width;
    desc.height = height;
    desc.hidden = true;
    Window* window = platform::createWindow(desc);
    EXPECT_NE(window, nullptr) << platform::windowSystemError();
    if (window != nullptr) created_.push_back(window);
    return window;
  }

  std::vector<Window*> created_;
};

TEST_F(WindowSurfaceTest, ClientAreaIsTheAskedSizeInBothStyles) {
  struct Case {
    platform::WindowStyle style;
    int width;
    int height;
  };
  // Popups must be borderless and placed at 0, 0, framed windows must have a border, and in every
  // case the client area equals the asked size and the window is OpenGL-capable and hidden.
  const Case cases[] = {
      {platform::WindowStyle::Popup, 320, 240},
      {platform::WindowStyle::Framed, 200, 150},
      {platform::WindowStyle::Popup, 1024, 768},
  };
  for (const Case& test : cases) {
    Window* window = makeWindow(test.style, test.width, test.height);
    ASSERT_NE(window, nullptr);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    platform::clientSize(window, &width, &height);
    EXPECT_EQ(width, static_cast<std::uint32_t>(test.width));
    EXPECT_EQ(height, static_cast<std::uint32_t>(test.height));
    const Uint32 flags = SDL_GetWindowFlags(platform::sdl::nativeWindow(window));
    EXPECT_NE(flags & SDL_WINDOW_OPENGL, 0u);
    EXPECT_NE(flags & SDL_WINDOW_HIDDEN, 0u);
    const bool borderless = (flags & SDL_WINDOW_BORDERLESS) != 0;
    EXPECT_EQ(borderless, test.style == platform::WindowStyle::Popup);
    if (test.style == platform::WindowStyle::Popup) {
      int x = -1;
      int y = -1;
      SDL_GetWindowPosition(platform::sdl::nativeWindow(window), &x, &y);
      EXPECT_EQ(x, 0);
      EXPECT_EQ(y, 0);
    }
  }
}

TEST_F(WindowSurfaceTest, TitlesRoundTripAsUtf8) {
  Window* window = makeWindow(platform::WindowStyle::Popup, 32, 32, "Vantor Intro V");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(platform::windowTitle(window), "Vantor Intro V");
  // The titles include multi-byte UTF-8 sequences and the empty string; each must read back byte
  // for byte.
  for (const char* title : {"pause", "Vantor Intro 5", "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93", ""}) {
    platform::setWindowTitle(window, title);
    EXPECT_EQ(platform::windowTitle(window), title);
  }
}

TEST_F(WindowSurfaceTest, ImpossibleSizeFailsWithAReason) {
  platform::WindowDesc desc;
  // A zero width must make createWindow return null and leave a non-empty reason in
  // windowSystemError.
  desc.width = 0;
  desc.height = 100;
  desc.hidden = true;
  EXPECT_EQ(platform::createWindow(desc), nullptr);
  EXPECT_FALSE(platform::windowSystemError().empty());
}

// Without a display and without leave to run headless, the viewer must be told what is missing
// rather than get an invisible window. Runs in a fresh process: the window system starts once.
TEST(WindowSystemStartTest, NoDisplayIsAClearErrorUnlessHeadlessIsAllowed) {
  // With both display variables cleared there is normally nothing to connect to; if displayNamed
  // still reports a display, the missing-display case can't be produced and the test skips.
  platform::unsetEnvironment("DISPLAY");
  platform::unsetEnvironment("WAYLAND_DISPLAY");
  if (platform::display::displayNamed()) {
    GTEST_SKIP() << "this system's desktop is always there: no display can be missing";
  }
  // The threadsafe death-test style re-runs the test binary for the child rather than forking. The
  // child exits 0 only if creation failed and the error names DISPLAY, and it prints the error so
  // stderr can match "no display".
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::unsetEnvironment("SDL_VIDEODRIVER");
        platform::allowHeadlessWindowSystem(false);
        platform::WindowDesc desc;
        desc.width = 32;
        desc.height = 32;
        desc.hidden = true;
        const bool failed = platform::createWindow(desc) == nullptr;
        const bool named = platform::windowSystemError().find("DISPLAY") != std::string::npos;
        std::fprintf(stderr, "%s\n", platform::windowSystemError().c_str());
        std::exit(failed && named ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "no display");
}

TEST_F(WindowSurfaceTest, GlContextIsCore45AndCreatedOncePerWindow) {
  Window* window = makeWindow(platform::WindowStyle::Popup, 64, 64);
  ASSERT_NE(window, nullptr);
  std::string error;
  // The first call creates the context with the software renderer; a later request naming Any must
  // get the same pointer back, so the window's context is made once and reused.
  void* context = platform::sdl::glContext(window, platform::sdl::GlRenderer::Software, &error);
  ASSERT_NE(context, nullptr) << error;
  EXPECT_EQ(platform::sdl::glContext(window, platform::sdl::GlRenderer::Any, &error), context);
  // epoxy_gl_version reports the version times ten: 45 means 4.5.
  EXPECT_GE(epoxy_gl_version(), 45);
  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0);
  // A swap interval of 0 means buffer swaps don't wait for vertical sync.
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
  // These machines have no GPU: Mesa's software rasterizer is what we get.
  EXPECT_TRUE(platform::sdl::glContextIsSoftware()) << glGetString(GL_RENDERER);
}

// Reads the window's back buffer top-down as one gray byte per pixel.
std::vector<std::uint8_t> readGray(int width, int height) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  // Reads from the default framebuffer; pack alignment 1 keeps rows unpadded so they fill the
  // buffer exactly.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // GL rows start at the bottom, so row height - 1 - y flips the image: with height 48, y = 0
      // reads source row 47, the window's top row.
      const std::size_t source = (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
      // Only red against green is checked; any difference means the pixel has colour rather than
      // gray.
      EXPECT_EQ(rgba[source], rgba[source + 1]);  // black text on white: no colour
      gray[static_cast<std::size_t>(y) * width + x] = rgba[source];
    }
  }
  return gray;
}

TEST_F(WindowSurfaceTest, LoadingTextIsBlackOnWhiteAtItsPosition) {
  constexpr int kWidth = 160;
  constexpr int kHeight = 48;
  constexpr int kTextX = 20;
  constexpr int kTextY = 10;
  Window* window = makeWindow(platform::WindowStyle::Popup, kWidth, kHeight);
  ASSERT_NE(window, nullptr);
  // Whatever was on the window before, the text comes on its white background.
  std::string error;
  ASSERT_NE(platform::sdl::glContext(window, platform::sdl::GlRenderer::Any, &error), nullptr);
  // Clearing to green first shows that drawText lays down its own white background instead of
  // drawing over what was there; this clear colour is also checked afterwards.
  glClearColor(0.0f, 0.5f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);

  platform::drawText(window, kTextX, kTextY, "Loading...");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const std::vector<std::uint8_t> gray = readGray(kWidth, kHeight);

  // "Loading..." in a 16-pixel cell: about 65 pixels wide, capitals about 10 high.
  int left = kWidth, right = -1, top = kHeight, bottom = -1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t value = gray[static_cast<std::size_t>(y) * kWidth + x];
      // Anything short of full white counts as ink, anti-aliased edges included, so the box covers
      // the full reach of the glyphs.
      if (value == 255) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, 0) << "no ink at all";
  // Text placed at 20, 10 must start within two pixels right of x 20 and stay inside its 16-pixel
  // cell, from row 11 down to row 25.
  EXPECT_GE(left, kTextX);
  EXPECT_LE(left, kTextX + 2);
  EXPECT_GE(top, kTextY + 1);
  EXPECT_LE(bottom, kTextY + 15);
  EXPECT_GE(right - left, 50);
  EXPECT_LE(right - left, 80);
  EXPECT_GE(bottom - top, 10);  // capitals down to the tail of the g
  // The darkest pixel must be near black, showing the glyphs' full-coverage parts come out black.
  const auto darkest = *std::min_element(gray.begin(), gray.end());
  EXPECT_LT(darkest, 40) << "the text is black";

  // The state the device owns afterwards is as it was.
  GLfloat clear[4] = {};
  // drawText must leave the clear colour as the test set it, green 0.5.
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_FLOAT_EQ(clear[1], 0.5f);
}

}  // namespace
