// The show brought up for capture, and its frames one by one. Nothing of the show is redone
// here: start-up is the show's own (window, device, the timeline's build with its loading bar),
// and every frame is the main loop's pass, drawn as the show draws it. Only the clock is the
// capture's own: frame k stands at show time exactly k/fps, computed for each frame rather than
// added up step by step (float sums stray by a frame or more over a long show), and so does
// each scene's own clock and every track of it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class AnimatedFloat;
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
  // Frames per second of show time (startCaptureShow sets it).
  void setRate(int fps) { fps_ = fps; }

  // The next frame's clock part only: the show moves as if it had been drawn.
  void skipFrame();
  // Skips frames until frame is the next one (nothing when it is already past).
  void skipTo(std::int64_t frame);
  // Draws the next frame as the main loop would: the scene is the one current before the clock
  // moves. Returns the scene drawn.
  Scene* drawFrame();

 private:
  FrameStepper() = default;
  // Puts the show's clocks where frame `frame` leaves them.
  void moveClockTo(std::int64_t frame);
  // Show time at frame k.
  double timeAt(std::int64_t frame) const { return static_cast<double>(frame) / fps_; }

  std::int64_t nextFrame_ = 0;
  int fps_ = 60;
  // The scene whose clock the frames move (the current one after the move), the show time from
  // which they have moved it, and its clocks as they were then (the scene's, then six per mesh).
  Scene* moving_ = nullptr;
  double movingSince_ = 0.0;
  std::vector<float> startClocks_;
  std::unordered_map<AnimatedFloat*, int> trackShares_;
};

// The picture of the frame drawn last, as top-down RGBA rows. "" or what went wrong.
std::string readFramePixels(std::vector<std::uint8_t>* rgba);
