// Start-up for capture and the frame-by-frame stepping. The show's frame moves its clocks by the
// time since the previous frame: the scene current after the move is advanced, the one drawn is
// the one current before it. Here the same state is set directly for each frame: show time k/fps
// and, for the scene being moved, the time since the frame before it became current. Frame 0
// is the show's first frame, drawn paused: show time stays 0. The same frame comes out whether
// or not the frames before it were drawn.
#include "tools/capture/show_capture.h"

#include <algorithm>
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
#include "scene/animated_float.h"
#include "scene/mesh.h"
#include "scene/scene.h"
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
  FrameStepper::instance().setRate(settings.fps);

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

namespace {

// Calls visit for each track of each mesh of the scene, in a fixed order.
template <typename Visit>
void forEachTrack(Scene* scene, Visit visit) {
  for (std::uint32_t i = 0; i < scene->meshCount; ++i) {
    Mesh* mesh = scene->meshes[i];
    for (AnimatedFloat* track : {mesh->translateX, mesh->translateY, mesh->translateZ,
                                 mesh->rotateX, mesh->rotateY, mesh->rotateZ}) {
      visit(track);
    }
  }
}

}  // namespace

void FrameStepper::moveClockTo(std::int64_t frame) {
  SceneTimeline* timeline = SceneTimeline::instance();
  if (frame == 0) {
    timeline->elapsed = 0.0f;
    return;
  }
  const double now = timeAt(frame);
  timeline->elapsed = static_cast<float>(now);
  Scene* scene = timeline->current();
  if (scene != moving_) {
    // The frame that makes a scene current moves it by that frame's step: from the frame before.
    moving_ = scene;
    movingSince_ = timeAt(frame - 1);
    startClocks_.assign(1, scene->time);
    trackShares_.clear();
    forEachTrack(scene, [&](AnimatedFloat* track) {
      startClocks_.push_back(track->time);
      // A track that two meshes share moves once for each of them, as in the show.
      ++trackShares_[track];
    });
  }
  const double sceneTime = now - movingSince_;
  scene->time = static_cast<float>(startClocks_[0] + sceneTime);
  const double trackTime = sceneTime * kTrackUnitsPerSecond;
  std::size_t clock = 1;
  forEachTrack(scene, [&](AnimatedFloat* track) {
    // A looping track wraps its own time when read; the whole time wraps to the same place, in
    // one exact step.
    track->time = static_cast<float>(startClocks_[clock++] + trackShares_[track] * trackTime);
  });
}

void FrameStepper::skipFrame() {
  moveClockTo(nextFrame_);
  ++nextFrame_;
}

void FrameStepper::skipTo(std::int64_t frame) {
  if (nextFrame_ >= frame) return;
  // Only which scene each frame makes current matters on the way: the show time at which the
  // last one started moving. The scenes passed over are never drawn again.
  SceneTimeline* timeline = SceneTimeline::instance();
  for (std::int64_t k = std::max<std::int64_t>(nextFrame_, 1); k < frame - 1; ++k) {
    timeline->elapsed = static_cast<float>(timeAt(k));
    if (timeline->current() != moving_) moveClockTo(k);
  }
  nextFrame_ = frame;
  moveClockTo(frame - 1);
}

Scene* FrameStepper::drawFrame() {
  Scene* scene = SceneTimeline::instance()->current();
  moveClockTo(nextFrame_);
  // The clocks are set: the frame itself must not move them again.
  paused = true;
  renderFrame(scene);
  paused = false;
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
