// The start-up order of the show: everything heavy (shaders, textures) happens before the sound
// starts, and the show's clock stands still until then, so the music and the pictures begin
// together.
#include "host/intro.h"

#include <cstdio>
#include <string>

#include "gfx/device.h"
#include "gfx/frame.h"
#include "gfx/frame_scale.h"
#include "gfx/heard_time.h"
#include "gfx/texture_cache.h"
#include "host/display_settings.h"
#include "host/failure_report.h"
#include "host/main_window.h"
#include "host/setup_dialog.h"
#include "host/timing_marks.h"
#include "host/window_procedure.h"
#include "platform/window/dialog.h"
#include "platform/gpu/gpu.h"
#include "platform/os/interrupt.h"
#include "platform/os/memory.h"
#include "platform/window/window.h"
#include "scene/scene_timeline.h"
#include "shaders/compile_shader.h"
#include "synth/sound.h"
#include "synth/synth.h"

namespace {

constexpr char kLoadingText[] = "Loading...";

// Thrown out of a loading step when the viewer or a request from outside asks to quit: loading
// takes seconds, and nobody should wait for the rest of it to see the program end.
struct LoadingStopped {};

// Keys and the close box wait in the queue until the show runs; only a quit is looked for.
void stopLoadingIfAsked() {
  if (platform::messageWaiting(platform::kMessageQuit) ||
      platform::messageWaiting(platform::kMessageKeyDown, platform::kKeyEscape) ||
      platform::messageWaiting(platform::kMessageClose)) {
    throw LoadingStopped{};
  }
}

// The loading bar's steps, each followed by a timing mark when they are asked for.
void reportProgressWithMark(int done, int total) {
  showLoadingProgress(done, total);
  char name[32];
  std::snprintf(name, sizeof(name), "progress-%d/%d", done, total);
  timingMark(name);
}

// Between loading steps the textures made meanwhile go to the device, which frees their images;
// then a quit asked for meanwhile stops the loading.
void betweenLoadingSteps() {
  TextureCache::instance()->uploadMade();
  stopLoadingIfAsked();
}

void renderCurrentScene() {
  Scene* scene = SceneTimeline::instance()->current();
  renderFrame(scene);
  timingFrameMark(scene);
}

}  // namespace

int runMainLoop(void (*renderOneFrame)()) {
  platform::Message message{};
  while (message.message != platform::kMessageQuit) {
    if (platform::peekMessage(&message)) {
      platform::translateMessage(message);
      platform::dispatchMessage(message);
    } else {
      renderOneFrame();
    }
  }
  return static_cast<int>(message.wParam);
}

namespace {

// Creates the device and loads every scene: 0, or 1 after saying on one line what failed.
int loadShow(const char* programName, void (*loadingBegins)()) {
  // The device's own shader pair compiles while the GL context comes up.
  precompileShaders(&kDefaultShaderMod, 1);
  if (loadingBegins != nullptr) loadingBegins();

  const std::int32_t deviceResult = setUpDevice();
  timingMark("device");
  if (platform::failed(deviceResult)) {
    releaseDevice();
    const std::string reason = gpu::deviceFailureReason();
    reportStartupFailure(programName, "no OpenGL 4.5 device (" +
                                          (reason.empty() ? "no reason given" : reason) +
                                          "); " + gpu::deviceAdvice() +
                                          addressSpaceLimitHint(platform::addressSpaceLimit()));
    return 1;
  }

  stopLoadingIfAsked();
  if (timingMarksWanted()) SceneTimeline::reportProgress = reportProgressWithMark;
  SceneTimeline::betweenSteps = betweenLoadingSteps;
  SceneTimeline::load();
  return 0;
}

}  // namespace

int startShow(const char* programName, const MainWindowSettings& window,
              void (*loadingBegins)()) {
  if (platform::failed(createMainWindow(window))) {
    reportStartupFailure(programName,
                         "cannot open the show's window: " + platform::windowSystemError());
    return 1;
  }
  platform::drawText(mainWindow, 0, 0, kLoadingText);
  timingMark("window");
  {
    // Loading takes every precompiled stage, unless it fails half-way (or throws); either way
    // no compile may still be running when the program ends.
    struct StopPrecompilingAfterLoading {
      ~StopPrecompilingAfterLoading() { stopPrecompiling(); }
    } stopAfterLoading;
    try {
      stopLoadingIfAsked();
      if (const int result = loadShow(programName, loadingBegins); result != 0) return result;
    } catch (const LoadingStopped&) {
      releaseDevice();
      return platform::interruptRequested() ? platform::kInterruptedExitCode : kQuitWhileLoading;
    }
  }

  showLoadingProgress(100, 100);
  timingMark("bar-full");
  paused = false;
  return 0;
}

int runShow(const char* programName, const MainWindowSettings& window,
            const ShowOptions& options) {
  // Before the build: the loading phase times one small draw of every screen-filling scene.
  enableRenderScale(!options.fullSize);
  int startResult = 1;
  try {
    // The song renders while the show loads; it is heard from the show's first frame on.
    startResult = startShow(programName, window, startSongRender);
  } catch (...) {
    stopSound();  // the render thread must not outlive the program's data
    throw;
  }
  if (startResult != 0) {
    stopSound();
    return startResult == kQuitWhileLoading ? 0 : startResult;
  }
  if (timingMarksWanted()) {
    std::fprintf(stderr, "[timing] song-rendered-at-start seconds=%.1f\n",
                 static_cast<double>(soundFramesWritten()) / synth::kSampleRate);
  }
  // The show's time has just started from the last loading frame; from here on it is the song's
  // time as heard, so the pictures wait for a device that is slow to start.
  showTimeCounter().followSong();
  startSound();
  timingMark("sound-started");
  timingMemoryMark("sound-buffer", soundBuffer, sizeof(soundBuffer));

  const int exitCode = runMainLoop(renderCurrentScene);

  releaseDevice();
  stopSound();
  return exitCode;
}

int runIntroFixed(const char* programName, const ShowOptions& options) {
  return runShow(programName, MainWindowSettings{}, options);
}

bool runDialogLoop(platform::Window* dialog) {
  platform::Message message;
  for (;;) {
    const int result = platform::getMessage(&message);
    if (result == 0) return true;
    if (result == -1) {
      DisplaySettings::instance()->runRequested = false;
      return false;
    }
    if (!platform::isDialogMessage(dialog, message)) {
      platform::translateMessage(message);
      platform::dispatchMessage(message);
    }
  }
}

int runIntro(const char* programName, const ShowOptions& options) {
  DisplaySettings* settings = DisplaySettings::instance();
  // Where nothing but idle time can make them, the first textures are made while the viewer
  // chooses.
  TextureCache::makeAheadWhileIdle();
  platform::Window* dialog = platform::createDialog(kSetupDialogTemplate, setupDialogProcedure);
  if (dialog == nullptr) {
    reportStartupFailure(programName,
                         "cannot open the setup dialog: " + platform::windowSystemError());
    return 1;
  }
  if (!runDialogLoop(dialog)) {
    reportStartupFailure(programName, "the setup dialog's messages could not be read: " +
                                          platform::windowSystemError());
    return 1;
  }
  if (platform::interruptRequested()) return platform::kInterruptedExitCode;
  if (!settings->runRequested) return 0;

  MainWindowSettings window;
  window.width = settings->width;
  window.height = settings->height;
  window.fullScreen = settings->fullScreen;
  return runShow(programName, window, options);
}
