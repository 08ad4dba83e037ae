// intro_capture: renders the show to pictures, or to a video with its song, without a screen.
// The show comes up through its own start-up in a hidden (or headless) window and runs frame by
// frame on a fixed clock of 1/fps seconds per frame; the song comes from the show's own
// synthesizer. `intro_capture --help` lists what it can do.
#include <algorithm>
#include <chrono>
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
#include "tools/capture/capture_parts.h"
#include "tools/capture/png_decoder.h"
#include "tools/capture/png_writer.h"
#include "tools/capture/progress_bar.h"
#include "tools/capture/show_capture.h"
#include "tools/capture/song_audio.h"
#include "tools/capture/supersample.h"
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

// The folder a file lies in, for the clean-up of leftovers ("" for the working folder).
std::string folderOf(const std::string& path) {
  return fs::path(platform::resolveOutput(path).path).parent_path().string();
}

// Makes the folder for numbered pictures and checks that its first picture can be written; ""
// or the refusal with the reason. Leftovers of killed runs are removed unless the folder is
// shared with processes on other machines, whose process ids mean nothing here.
std::string prepareFrameFolder(const std::string& folder, const std::string& firstPicture,
                               bool removeLeftovers = true) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (!fs::is_directory(folder)) {
    return "cannot make the folder " + folder + ": " +
           (error ? error.message() : "a file of that name is in the way");
  }
  if (removeLeftovers) platform::removeStaleTemporaries(folder);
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

// Starts the show at the size its pictures are drawn: the asked size, or a sample grid's times
// that for a supersampled capture.
int startShowFor(const CaptureOptions& options) {
  const int grid = sampleGridFor(options.samples);
  return startCaptureShow(kProgramName,
                          {options.width * grid, options.height * grid, options.fps});
}

// The picture of the frame drawn last at the asked size: read back as it is, or brought down
// from the supersampled picture (drawn into *large). "" or what went wrong.
std::string readCapturedFrame(const CaptureOptions& options, std::vector<std::uint8_t>* large,
                              std::vector<std::uint8_t>* rgba) {
  const int grid = sampleGridFor(options.samples);
  if (grid == 1) return readFramePixels(rgba);
  if (std::string error = readFramePixels(large); !error.empty()) return error;
  downsampleGrid(large->data(), options.width, options.height, grid, rgba);
  return "";
}

std::string samplesNote(int samples) {
  return samples > 1 ? ", " + std::to_string(samples) + " samples per pixel" : "";
}

int captureFrame(const CaptureOptions& options) {
  platform::removeStaleTemporaries(folderOf(options.output));
  if (std::string refusal = platform::checkCreatable(options.output); !refusal.empty()) {
    return fail(refusal);
  }
  const int started = startShowFor(options);
  if (started != 0) return started;
  if (interruptRequested()) return kInterruptedExitCode;

  const std::int64_t frame = frameIndexAt(options.frameTime, options.fps);
  FrameStepper& stepper = FrameStepper::instance();
  stepper.skipTo(frame);
  stepper.drawFrame();
  std::vector<std::uint8_t> large, rgba;
  if (std::string error = readCapturedFrame(options, &large, &rgba); !error.empty()) {
    return fail(error);
  }
  if (std::string error =
          writePng(options.output, static_cast<std::uint32_t>(options.width),
                   static_cast<std::uint32_t>(options.height), rgba.data(), PngChannels::Rgb);
      !error.empty()) {
    return fail(error);
  }
  releaseDevice();
  std::fprintf(stderr, "Wrote %s: frame %lld at %d fps, show time %.4f s%s\n",
               options.output.c_str(), static_cast<long long>(frame), options.fps,
               static_cast<double>(frame) / options.fps, samplesNote(options.samples).c_str());
  return kExitDone;
}

// The song cut to the frames [first, end), as raw samples in a temporary file beside the video.
// "" or what went wrong; *soundTrack is null when an interrupt stopped the render.
std::string writeSoundTrack(const std::string& video, std::int64_t first, std::int64_t end,
                            int fps, std::unique_ptr<TemporaryFile>* soundTrack) {
  const std::vector<float> samples =
      renderSongWithProgress(songSampleAtFrame(first, fps), songSampleAtFrame(end, fps));
  if (interruptRequested()) return "";
  *soundTrack = std::make_unique<TemporaryFile>(platform::temporaryNameFor(video, "sound"));
  // The song's own samples only (ffmpeg pads the rest with silence); one silent frame when the
  // range starts after the song, since ffmpeg needs a sound to pad.
  const float silence[2] = {0.0f, 0.0f};
  const void* bytes = samples.empty() ? static_cast<const void*>(silence) : samples.data();
  const std::size_t size = samples.empty() ? sizeof silence : samples.size() * sizeof(float);
  return writeRawFile((*soundTrack)->path(), bytes, size);
}

// Starts ffmpeg on the video of frames [first, end) at width x height with its sound track.
std::string startVideo(const CaptureOptions& options, std::int64_t first, std::int64_t end,
                       int width, int height, int fps, const TemporaryFile& soundTrack,
                       VideoEncoder* encoder) {
  VideoSettings settings;
  settings.path = options.output;
  settings.container =
      options.rangeOutput == RangeOutput::Mp4 ? VideoContainer::Mp4 : VideoContainer::Mkv;
  settings.width = width;
  settings.height = height;
  settings.fps = fps;
  settings.audioPath = soundTrack.path();
  settings.audioRate = synth::kSampleRate;
  settings.soundFrames = songSampleAtFrame(end, fps) - songSampleAtFrame(first, fps);
  return encoder->start(settings);
}

// The checks a video output gets before any work. "" or the refusal.
std::string checkVideoOutput(const std::string& output) {
  if (std::string problem = videoToolProblem(); !problem.empty()) return problem;
  const platform::OutputTarget target = platform::resolveOutput(output);
  if (target.inPlace) {
    return "cannot write a video to " + output + ": it is no regular file (a device or FIFO)";
  }
  platform::removeStaleTemporaries(folderOf(output));
  return platform::checkCreatable(output);
}

// Where a range's pictures go: the output folder, or the part's own folder inside it.
struct RangeFrames {
  std::int64_t first = 0, end = 0;          // the frames rendered here
  std::int64_t rangeEnd = 0;                // the whole range's end, for the names' width
  std::string folder;
};

RangeFrames rangeFramesOf(const CaptureOptions& options) {
  RangeFrames frames;
  const std::int64_t first = frameIndexAt(options.fromTime, options.fps);
  frames.rangeEnd = frameIndexAt(options.toTime, options.fps);
  const PartSpan span = options.partCount > 0
                            ? partSpan(first, frames.rangeEnd, options.partIndex, options.partCount)
                            : PartSpan{first, frames.rangeEnd};
  frames.first = span.first;
  frames.end = span.end;
  frames.folder = options.partCount > 0
                      ? partFolder(options.output, options.partIndex, options.partCount)
                      : options.output;
  return frames;
}

PartRecord partRecordOf(const CaptureOptions& options, const RangeFrames& frames) {
  PartRecord record;
  record.index = options.partIndex;
  record.count = options.partCount;
  record.rangeFirst = frameIndexAt(options.fromTime, options.fps);
  record.rangeEnd = frames.rangeEnd;
  record.span = {frames.first, frames.end};
  record.width = options.width;
  record.height = options.height;
  record.fps = options.fps;
  record.samples = options.samples;
  return record;
}

// The record that makes a part finished, once every one of its frames is written.
std::string writePartRecord(const CaptureOptions& options, const RangeFrames& frames) {
  const std::string text = formatPartRecord(partRecordOf(options, frames));
  return writeFileWhole(partRecordPath(options.output, options.partIndex, options.partCount),
                        {{text.data(), text.size()}});
}

// Makes the parts folder and the part's own, marks the part unfinished until all its frames are
// written anew, and notes in *kept the frames that an earlier run of the part wrote whole (after
// a kill or a preemption). "" or the refusal.
std::string preparePart(const CaptureOptions& options, const RangeFrames& frames,
                        std::vector<bool>* kept) {
  const int k = options.partIndex, n = options.partCount;
  // The parts folder is shared by parts running on other machines: only the part's own folder,
  // which no other part writes, is cleared of leftovers.
  if (std::string refusal =
          prepareFrameFolder(options.output, partName(k, n) + ".done", /*removeLeftovers=*/false);
      !refusal.empty()) {
    return refusal;
  }
  platform::removeFileQuietly(partRecordPath(options.output, k, n));
  if (std::string refusal =
          prepareFrameFolder(frames.folder, frameFileName(frames.first, frames.rangeEnd - 1));
      !refusal.empty()) {
    return refusal;
  }
  const PartRecord record = partRecordOf(options, frames);
  *kept = framesLeftBefore(options.output, record);
  const std::string started = formatPartRecord(record);
  return writeFileWhole(partStartedPath(options.output, k, n), {{started.data(), started.size()}});
}

int printPlan(const CaptureOptions& options) {
  const RangeFrames frames = rangeFramesOf(options);
  std::printf("part %d of %d: frames %lld to %lld (%lld of the range's %lld) into %s\n",
              options.partIndex, options.partCount, static_cast<long long>(frames.first),
              static_cast<long long>(frames.end - 1),
              static_cast<long long>(frames.end - frames.first),
              static_cast<long long>(frames.rangeEnd - frameIndexAt(options.fromTime, options.fps)),
              frames.folder.c_str());
  // Then the record the part leaves when finished, for scripts that submit the parts.
  std::fputs(formatPartRecord(partRecordOf(options, frames)).c_str(), stdout);
  return std::fflush(stdout) == 0 ? kExitDone : kExitFailed;
}

int captureRange(const CaptureOptions& options) {
  if (options.planOnly) return printPlan(options);
  const bool video = options.rangeOutput != RangeOutput::Folder;
  const bool part = options.partCount > 0;
  const RangeFrames frames = rangeFramesOf(options);
  const std::int64_t first = frames.first;
  const std::int64_t end = frames.end;
  // Everything that can be known before the work is checked before it.
  std::vector<bool> kept(static_cast<std::size_t>(end - first), false);
  const std::string refusal =
      video  ? checkVideoOutput(options.output)
      : part ? preparePart(options, frames, &kept)
             : prepareFrameFolder(frames.folder, frameFileName(first, frames.rangeEnd - 1));
  if (!refusal.empty()) return fail(refusal);
  const std::int64_t keptCount = std::count(kept.begin(), kept.end(), true);

  // The sound track first: it needs no GPU, and a failure here costs no show start-up.
  std::unique_ptr<TemporaryFile> soundTrack;
  if (video) {
    if (std::string error = writeSoundTrack(options.output, first, end, options.fps, &soundTrack);
        !error.empty()) {
      return fail(error);
    }
    if (!soundTrack) return kInterruptedExitCode;
  }

  const int started = startShowFor(options);
  if (started != 0) return started;
  if (interruptRequested()) return kInterruptedExitCode;

  VideoEncoder encoder;
  if (video) {
    if (std::string error = startVideo(options, first, end, options.width, options.height,
                                       options.fps, *soundTrack, &encoder);
        !error.empty()) {
      return fail(error);
    }
  }

  FrameStepper& stepper = FrameStepper::instance();
  stepper.skipTo(first);
  if (part) std::fprintf(stderr, "Part %d of %d\n", options.partIndex, options.partCount);
  std::fprintf(stderr, "Rendering frames %lld to %lld (%.3f s to %.3f s) at %dx%d, %d fps%s\n",
               static_cast<long long>(first), static_cast<long long>(end - 1),
               static_cast<double>(first) / options.fps, static_cast<double>(end) / options.fps,
               options.width, options.height, options.fps, samplesNote(options.samples).c_str());
  if (keptCount > 0) {
    std::fprintf(stderr, "Keeping %lld frames that an earlier run of the part wrote\n",
                 static_cast<long long>(keptCount));
  }
  ProgressBar bar(end - first, "frames");
  const auto renderStart = std::chrono::steady_clock::now();
  std::vector<std::uint8_t> large, rgba;
  std::int64_t done = 0;
  for (std::int64_t frame = first; frame < end && !interruptRequested(); ++frame) {
    if (kept[static_cast<std::size_t>(frame - first)]) {
      // Not drawn: the next frame comes out the same whether or not this one was.
      stepper.skipFrame();
      bar.update(++done);
      continue;
    }
    stepper.drawFrame();
    if (std::string error = readCapturedFrame(options, &large, &rgba); !error.empty()) {
      return fail(error);
    }
    std::string error =
        video ? encoder.writeFrame(rgba.data())
              : writePng((fs::path(frames.folder) / frameFileName(frame, frames.rangeEnd - 1)).string(),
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
    std::fprintf(stderr, "Stopped by an interrupt: %s holds the first %lld frames%s\n",
                 frames.folder.c_str(), static_cast<long long>(done),
                 part ? "; the part is not finished" : "");
    return kInterruptedExitCode;
  }
  if (part) {
    if (std::string error = writePartRecord(options, frames); !error.empty()) return fail(error);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - renderStart).count();
  const std::int64_t drawn = done - keptCount;
  std::fprintf(stderr, "Wrote %lld frames to %s in %.2f s (%.3f frames/s)\n",
               static_cast<long long>(drawn), frames.folder.c_str(), seconds,
               seconds > 0.0 ? static_cast<double>(drawn) / seconds : 0.0);
  return kExitDone;
}

// The parts' pictures in frame order into one video, with the song cut to the whole range as a
// capture of the range on one machine has it. Stopped by Ctrl-C, it leaves no video: the parts
// are still there to join again.
int captureJoin(const CaptureOptions& options) {
  if (std::string refusal = checkVideoOutput(options.output); !refusal.empty()) {
    return fail(refusal);
  }
  JoinPlan plan;
  if (std::string refusal = planJoin(options.partsFolder, &plan); !refusal.empty()) {
    return fail(refusal);
  }
  const PartRecord& capture = plan.settings;
  std::unique_ptr<TemporaryFile> soundTrack;
  if (std::string error = writeSoundTrack(options.output, capture.rangeFirst, capture.rangeEnd,
                                          capture.fps, &soundTrack);
      !error.empty()) {
    return fail(error);
  }
  if (!soundTrack) return kInterruptedExitCode;
  VideoEncoder encoder;
  if (std::string error = startVideo(options, capture.rangeFirst, capture.rangeEnd, capture.width,
                                     capture.height, capture.fps, *soundTrack, &encoder);
      !error.empty()) {
    return fail(error);
  }
  std::fprintf(stderr, "Joining %d parts: frames %lld to %lld at %dx%d, %d fps%s\n",
               capture.count, static_cast<long long>(capture.rangeFirst),
               static_cast<long long>(capture.rangeEnd - 1), capture.width, capture.height,
               capture.fps, samplesNote(capture.samples).c_str());
  ProgressBar bar(static_cast<std::int64_t>(plan.framePaths.size()), "frames");
  std::vector<std::uint8_t> rgba;
  std::int64_t done = 0;
  for (const std::string& path : plan.framePaths) {
    if (interruptRequested()) return kInterruptedExitCode;
    std::uint32_t width = 0, height = 0;
    if (std::string error = readPng(path, &width, &height, &rgba); !error.empty()) {
      return fail(error);
    }
    if (width != static_cast<std::uint32_t>(capture.width) ||
        height != static_cast<std::uint32_t>(capture.height)) {
      return fail(path + " changed size while the parts were joined");
    }
    if (std::string error = encoder.writeFrame(rgba.data()); !error.empty()) return fail(error);
    bar.update(++done);
  }
  bar.finish(done);
  std::fprintf(stderr, "Finishing %s\n", options.output.c_str());
  if (std::string error = encoder.finish(); !error.empty()) return fail(error);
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
    case CaptureMode::Join:
      return captureJoin(options);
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
