// Start-up for capture and the frame-by-frame stepping. Frame 0 is drawn (or skipped) with the
// show paused: the clock ticks as for any frame, but show time stays at 0, so that frame k has
// seen exactly k steps of show time and the same frame comes out whether or not the frames
// before it were drawn.
#include "tools/capture/show_capture.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "gfx/device.h"
#include "gfx/frame.h"
#include "host/intro.h"
#include "host/main_window.h"
#include "host/window_procedure.h"
#include "platform/window/display_server.h"
#include "platform/os/environment.h"
#include "platform/window/window.h"
#include "scene/scene_timeline.h"

namespace {

constexpr gpu::DriverType kReferenceOnly[] = {gpu::DriverType::Reference};

}  // namespace

int startCaptureShow(const char* programName, const CaptureShowSettings& settings) {
  // Without a display there is nothing to probe: render through EGL without any window system.
  if (!platform::display::displayNamed()) {
    platform::setEnvironment("SDL_VIDEODRIVER", "offscreen", false);
  }
  platform::allowHeadlessWindowSystem(true);
  setDriverChoice({kReferenceOnly, static_cast<int>(std::size(kReferenceOnly))});
  referenceFrameStep = 1.0f / static_cast<float>(settings.fps);

  MainWindowSettings window;
  window.width = settings.width;
  window.height = settings.height;
  window.fullScreen = true;
  window.hidden = true;
  const int result = startShow(programName, window);
  if (result != 0) return result;

  if (clientWidth != static_cast<std::uint32_t>(settings.width) ||
      clientHeight != static_cast<std::uint32_t>(settings.height)) {
    std::fprintf(stderr, "%s: asked for %dx%d pixels but the window system gave %ux%u\n",
                 programName, settings.width, settings.height, clientWidth, clientHeight);
    return 1;
  }
  return 0;
}

FrameStepper& FrameStepper::instance() {
  static FrameStepper stepper;
  return stepper;
}

void FrameStepper::skipFrame() {
  if (nextFrame_ == 0) {
    paused = true;
    advanceFrameClock();
    paused = false;
  } else {
    advanceFrameClock();
  }
  ++nextFrame_;
}

void FrameStepper::skipTo(std::int64_t frame) {
  while (nextFrame_ < frame) skipFrame();
}

Scene* FrameStepper::drawFrame() {
  Scene* scene = SceneTimeline::instance()->current();
  if (nextFrame_ == 0) {
    paused = true;
    renderFrame(scene);
    paused = false;
  } else {
    renderFrame(scene);
  }
  ++nextFrame_;
  return scene;
}

std::string readFramePixels(std::vector<std::uint8_t>* rgba) {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (platform::failed(
          gpu::readRenderTarget(immediateContext, renderTargetView, &width, &height, rgba))) {
    return "cannot read the picture back from the GPU";
  }
  if (width != clientWidth || height != clientHeight)
    return "the picture read back has the wrong size";
  return "";
}
