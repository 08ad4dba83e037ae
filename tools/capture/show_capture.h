// The show brought up for capture, and its frames one by one. Nothing of the show is redone
// here: start-up is the show's own (window, device, the timeline's build with its loading bar),
// and every frame is the main loop's pass, on the reference driver's fixed-step clock with a
// step of 1/fps. Frame k shows the state after k steps: frame 0 is show time 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Scene;

struct CaptureShowSettings {
  int width = 1024;  // pixels
  int height = 768;
  int fps = 60;  // clock steps per second of show time
};

// Starts the show in a hidden window, or headless when there is no display. 0 when the show is
// ready to step; otherwise the exit code (1) after a message on standard error. Start-up
// failures that the show throws leave through the exception.
int startCaptureShow(const char* programName, const CaptureShowSettings& settings);

// The show's frames in order, from frame 0. Only one exists per process, as the show does.
class FrameStepper {
 public:
  static FrameStepper& instance();

  // The number of the frame that comes next.
  std::int64_t nextFrame() const { return nextFrame_; }

  // The next frame's clock part only: the show moves as if it had been drawn.
  void skipFrame();
  // Skips frames until frame is the next one (nothing when it is already past).
  void skipTo(std::int64_t frame);
  // Draws the next frame as the main loop would: the scene is the one current before the clock
  // moves. Returns the scene drawn.
  Scene* drawFrame();

 private:
  FrameStepper() = default;
  std::int64_t nextFrame_ = 0;
};

// The picture of the frame drawn last, as top-down RGBA rows. "" or what went wrong.
std::string readFramePixels(std::vector<std::uint8_t>* rgba);
