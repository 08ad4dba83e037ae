// intro_capture: renders the show to pictures, or to a video with its song, without a screen.
// The show comes up through its own start-up in a hidden (or headless) window and runs frame by
// frame on a fixed clock of 1/fps seconds per frame; the song comes from the show's own
// synthesizer. `intro_capture --help` lists what it can do.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gfx/device.h"
#include "host/failure_report.h"
#include "host/intro.h"
#include "platform/os/file_replace.h"
#include "platform/os/interrupt.h"
#include "scene/scene_timeline.h"
#include "synth/synth.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/png_writer.h"
#include "tools/capture/progress_bar.h"
#include "tools/capture/show_capture.h"
#include "tools/capture/song_audio.h"
#include "tools/capture/texture_export.h"
#include "tools/capture/video_encoder.h"

namespace {

constexpr const char* kProgramName = "intro_capture";
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadCommandLine = 2;

namespace fs = std::filesystem;

int fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgramName, message.c_str());
  return kExitFailed;
}

using platform::interruptRequested;
using platform::kInterruptedExitCode;

// Numbered picture names of one width for the whole range, at least six digits, so that they
// sort in frame order.
std::string frameFileName(std::int64_t frame, std::int64_t lastFrame) {
  const int digits = std::max<int>(6, static_cast<int>(std::to_string(lastFrame).size()));
  char name[32];
  std::snprintf(name, sizeof name, "%0*lld.png", digits, static_cast<long long>(frame));
  return name;
}

// The folder a file lies in, for the clean-up of leftovers ("" for the working folder).
std::string folderOf(const std::string& path) {
  return fs::path(platform::resolveOutput(path).path).parent_path().string();
}

// Makes the folder for numbered pictures and checks that its first picture can be written; ""
// or the refusal with the reason.
std::string prepareFrameFolder(const std::string& folder, const std::string& firstPicture) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (!fs::is_directory(folder)) {
    return "cannot make the folder " + folder + ": " +
           (error ? error.message() : "a file of that name is in the way");
  }
  platform::removeStaleTemporaries(folder);
  return platform::checkCreatable((fs::path(folder) / firstPicture).string());
}


// A helper file written straight (its name is already a temporary one). "" or what went wrong.
std::string writeRawFile(const std::string& path, const void* data, std::size_t size) {
  errno = 0;
  std::FILE* file = platform::createNewFile(path);
  if (file == nullptr) return "cannot create " + path + ": " + platform::systemErrorText(errno);
  const bool written = std::fwrite(data, 1, size, file) == size;
  const int writeError = errno;
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return "";
  return "cannot write " + path + ": " + platform::systemErrorText(written ? errno : writeError);
}

ProgressBar* songProgress = nullptr;
std::int64_t songFramesDone = 0;
bool showSongProgress(std::int64_t done, std::int64_t) {
  songFramesDone = done;
  if (songProgress != nullptr) songProgress->update(done);
  return !interruptRequested();
}

// Renders the song's sample frames [first, end) with a progress bar.
std::vector<float> renderSongWithProgress(std::int64_t first, std::int64_t end) {
  const std::int64_t rendered = std::min<std::int64_t>(end, synth::kSongFrames);
  std::fprintf(stderr, "Rendering the song up to %.2f s\n",
               static_cast<double>(rendered) / synth::kSampleRate);
  ProgressBar bar(rendered, "samples");
  songProgress = &bar;
  songFramesDone = 0;
  std::vector<float> samples = renderSongSamples(first, end, showSongProgress);
  songProgress = nullptr;
  bar.finish(songFramesDone);
  return samples;
}

// A temporary file for the sound track, named as the video's temporaries are; removed when the
// capture ends, however it ends (and by a later run after a kill).
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile() { platform::removeFileQuietly(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

int captureFrame(const CaptureOptions& options) {
  platform::removeStaleTemporaries(folderOf(options.output));
  if (std::string refusal = platform::checkCreatable(options.output); !refusal.empty()) {
    return fail(refusal);
  }
  const int started = startCaptureShow(kProgramName, {options.width, options.height, options.fps});
  if (started != 0) return started;
  if (interruptRequested()) return kInterruptedExitCode;

  const std::int64_t frame = frameIndexAt(options.frameTime, options.fps);
  FrameStepper& stepper = FrameStepper::instance();
  stepper.skipTo(frame);
  stepper.drawFrame();
  std::vector<std::uint8_t> rgba;
  if (std::string error = readFramePixels(&rgba); !error.empty()) return fail(error);
  if (std::string error =
          writePng(options.output, static_cast<std::uint32_t>(options.width),
                   static_cast<std::uint32_t>(options.height), rgba.data(), PngChannels::Rgb);
      !error.empty()) {
    return fail(error);
  }
  releaseDevice();
  std::fprintf(stderr, "Wrote %s: frame %lld at %d fps, show time %.4f s\n",
               options.output.c_str(), static_cast<long long>(frame), options.fps,
               static_cast<double>(frame) / options.fps);
  return kExitDone;
}

int captureRange(const CaptureOptions& options) {
  const bool video = options.rangeOutput != RangeOutput::Folder;
  const std::int64_t first = frameIndexAt(options.fromTime, options.fps);
  const std::int64_t end = frameIndexAt(options.toTime, options.fps);
  // Everything that can be known before the work is checked before it.
  if (video) {
    if (std::string problem = videoToolProblem(); !problem.empty()) return fail(problem);
    const platform::OutputTarget target = platform::resolveOutput(options.output);
    if (target.inPlace) {
      return fail("cannot write a video to " + options.output +
                  ": it is no regular file (a device or FIFO)");
    }
    platform::removeStaleTemporaries(folderOf(options.output));
  }
  const std::string refusal =
      video ? platform::checkCreatable(options.output)
            : prepareFrameFolder(options.output, frameFileName(first, end - 1));
  if (!refusal.empty()) return fail(refusal);

  // The sound track first: it needs no GPU, and a failure here costs no show start-up.
  std::unique_ptr<TemporaryFile> soundTrack;
  if (video) {
    const std::vector<float> samples = renderSongWithProgress(songSampleAtFrame(first, options.fps),
                                                              songSampleAtFrame(end, options.fps));
    if (interruptRequested()) return kInterruptedExitCode;
    soundTrack = std::make_unique<TemporaryFile>(platform::temporaryNameFor(options.output, "sound"));
    // The song's own samples only (ffmpeg pads the rest with silence); one silent frame when the
    // range starts after the song, since ffmpeg needs a sound to pad.
    const float silence[2] = {0.0f, 0.0f};
    const void* bytes = samples.empty() ? static_cast<const void*>(silence) : samples.data();
    const std::size_t size = samples.empty() ? sizeof silence : samples.size() * sizeof(float);
    if (std::string error = writeRawFile(soundTrack->path(), bytes, size); !error.empty()) {
      return fail(error);
    }
  }

  const int started = startCaptureShow(kProgramName, {options.width, options.height, options.fps});
  if (started != 0) return started;
  if (interruptRequested()) return kInterruptedExitCode;

  VideoEncoder encoder;
  if (video) {
    VideoSettings settings;
    settings.path = options.output;
    settings.container =
        options.rangeOutput == RangeOutput::Mp4 ? VideoContainer::Mp4 : VideoContainer::Mkv;
    settings.width = options.width;
    settings.height = options.height;
    settings.fps = options.fps;
    settings.audioPath = soundTrack->path();
    settings.audioRate = synth::kSampleRate;
    settings.soundFrames =
        songSampleAtFrame(end, options.fps) - songSampleAtFrame(first, options.fps);
    if (std::string error = encoder.start(settings); !error.empty()) return fail(error);
  }

  FrameStepper& stepper = FrameStepper::instance();
  stepper.skipTo(first);
  std::fprintf(stderr, "Rendering frames %lld to %lld (%.3f s to %.3f s) at %dx%d, %d fps\n",
               static_cast<long long>(first), static_cast<long long>(end - 1),
               static_cast<double>(first) / options.fps, static_cast<double>(end) / options.fps,
               options.width, options.height, options.fps);
  ProgressBar bar(end - first, "frames");
  std::vector<std::uint8_t> rgba;
  std::int64_t done = 0;
  for (std::int64_t frame = first; frame < end && !interruptRequested(); ++frame) {
    stepper.drawFrame();
    if (std::string error = readFramePixels(&rgba); !error.empty()) return fail(error);
    std::string error =
        video ? encoder.writeFrame(rgba.data())
              : writePng((fs::path(options.output) / frameFileName(frame, end - 1)).string(),
                         static_cast<std::uint32_t>(options.width),
                         static_cast<std::uint32_t>(options.height), rgba.data(), PngChannels::Rgb);
    if (!error.empty()) return fail(error);
    ++done;
    bar.update(done);
  }
  bar.finish(done);
  if (done == 0) {
    // Nothing to keep: the encoder's destructor ends ffmpeg and removes its partial file.
    std::fprintf(stderr, "Stopped by an interrupt before the first frame; nothing written\n");
    return kInterruptedExitCode;
  }

  if (video) {
    std::fprintf(stderr, "Finishing %s\n", options.output.c_str());
    if (std::string error = encoder.finish(); !error.empty()) return fail(error);
  }
  releaseDevice();
  if (interruptRequested()) {
    std::fprintf(stderr, "Stopped by an interrupt: %s holds the first %lld frames\n",
                 options.output.c_str(), static_cast<long long>(done));
    return kInterruptedExitCode;
  }
  std::fprintf(stderr, "Wrote %lld frames to %s\n", static_cast<long long>(done),
               options.output.c_str());
  return kExitDone;
}

int captureTextures(const CaptureOptions& options) {
  if (std::string refusal = prepareFrameFolder(options.output, "1.png"); !refusal.empty()) {
    return fail(refusal);
  }
  if (std::string failure = exportTextures(options.output); !failure.empty()) {
    return fail(failure);
  }
  return interruptRequested() ? kInterruptedExitCode : kExitDone;
}

int captureWav(const CaptureOptions& options) {
  platform::removeStaleTemporaries(folderOf(options.output));
  if (std::string refusal = platform::checkCreatable(options.output); !refusal.empty()) {
    return fail(refusal);
  }
  const std::vector<float> samples = renderSongWithProgress(0, synth::kSongFrames);
  if (interruptRequested()) return kInterruptedExitCode;
  if (std::string error = writeFloatWav(options.output, samples); !error.empty()) {
    return fail(error);
  }
  std::fprintf(stderr, "Wrote %s\n", options.output.c_str());
  return kExitDone;
}

int run(const CaptureOptions& options) {
  switch (options.mode) {
    case CaptureMode::Help:
      // Help that cannot be written (a closed or full output) is a file that cannot be made.
      std::fputs(captureUsage(kProgramName).c_str(), stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kExitDone : kExitFailed;
    case CaptureMode::Frame:
      return captureFrame(options);
    case CaptureMode::Range:
      return captureRange(options);
    case CaptureMode::Textures:
      return captureTextures(options);
    case CaptureMode::Wav:
      return captureWav(options);
  }
  return kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedCommandLine parsed =
      parseCaptureOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for the usage.\n", kProgramName,
                 parsed.error.c_str(), kProgramName);
    return kExitBadCommandLine;
  }
  platform::installInterruptHandler();
  try {
    return run(parsed.options);
  } catch (...) {
    reportStartupFailure(kProgramName, std::current_exception());
  }
  return kExitFailed;
}
