// intro_frame: frames of the show at fixed show times, rendered in a page, for the web pass's
// comparison with intro_capture's pictures (tools/web/frame.html). Arguments: TIMES WIDTH HEIGHT
// FPS, TIMES being seconds of show time in rising order, separated by commas. The show comes up
// through its own start-up, as in intro_capture, on the same fixed clock of 1/FPS seconds per
// frame; each picture goes to the page's Module.onFrame(time, rgba, width, height) as top-down
// RGBA rows.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "host/failure_report.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/show_capture.h"

namespace {

constexpr const char* kProgramName = "intro_frame";

EM_JS(void, web_hand_frame, (double time, const std::uint8_t* rgba, int width, int height), {
  Module.onFrame(time, HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
});

EM_JS(void, web_frames_done, (), {
  setTimeout(function () { if (Module.onExit) Module.onExit(0); }, 0);
});

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "%s: arguments: TIMES WIDTH HEIGHT FPS\n", kProgramName);
    return 2;
  }
  std::vector<double> times;
  for (const char* time = argv[1]; *time != '\0';) {
    char* end = nullptr;
    times.push_back(std::strtod(time, &end));
    if (end == time || times.back() < 0 || (*end != ',' && *end != '\0')) {
      std::fprintf(stderr, "%s: bad show time in '%s'\n", kProgramName, argv[1]);
      return 2;
    }
    time = *end == ',' ? end + 1 : end;
  }
  CaptureShowSettings settings;
  settings.width = std::atoi(argv[2]);
  settings.height = std::atoi(argv[3]);
  settings.fps = std::atoi(argv[4]);
  if (settings.width <= 0 || settings.height <= 0 || settings.fps <= 0 || times.empty()) {
    std::fprintf(stderr, "%s: bad arguments\n", kProgramName);
    return 2;
  }
  try {
    if (const int result = startCaptureShow(kProgramName, settings); result != 0) return result;
  } catch (...) {
    reportStartupFailure(kProgramName, std::current_exception());
    return 1;
  }
  FrameStepper& stepper = FrameStepper::instance();
  std::vector<std::uint8_t> rgba;
  for (const double time : times) {
    const std::int64_t frame = frameIndexAt(time, settings.fps);
    if (frame < stepper.nextFrame()) {
      std::fprintf(stderr, "%s: show times must rise: %g\n", kProgramName, time);
      return 2;
    }
    stepper.skipTo(frame);
    stepper.drawFrame();
    if (const std::string problem = readFramePixels(&rgba); !problem.empty()) {
      std::fprintf(stderr, "%s: %s\n", kProgramName, problem.c_str());
      return 1;
    }
    web_hand_frame(time, rgba.data(), settings.width, settings.height);
  }
  // main returning after the show waited for the browser does not reach the runtime's exit: the
  // page learns the end from here.
  web_frames_done();
  return 0;
}
