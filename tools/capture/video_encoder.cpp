// The ffmpeg child process and the pipe to it. ffmpeg does not get the terminal's Ctrl-C (see
// platform/os/child_process.h): on an interrupt the capture ends the input in order and lets ffmpeg
// finish the file, so the result stays playable.
#include "tools/capture/video_encoder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/os/file_replace.h"
#include "tools/capture/video_check.h"

namespace {

constexpr const char* kFfmpegProgram = "ffmpeg";
constexpr const char* kVideoQuality = "18";  // x264 constant rate factor: visually lossless
constexpr const char* kAacBitRate = "192k";

std::string dimensions(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// Where ffmpeg's messages are kept while it runs: the system's folder for temporary files, since
// the video's own folder may be the full disk that ffmpeg has to tell about.
std::string logFolderFor(const std::string& video) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) return video;
  return (folder / ("intro_capture-" + std::filesystem::path(video).filename().string())).string();
}

}  // namespace

std::string videoToolProblem() {
  if (platform::programOnPath(kFfmpegProgram)) return "";
  return "the ffmpeg program is not installed; videos need it (Debian package ffmpeg, "
         "see tools/install_deps.sh)";
}

std::string ffmpegFileName(const std::string& path) {
  // ffmpeg reads "pipe:1.mp4", "data:x.mkv" or "http:..." as a protocol and a name without any
  // prefix as a file only by default; "file:" makes every name a file, whatever it looks like.
  return "file:" + path;
}

std::vector<std::string> ffmpegArguments(const VideoSettings& settings,
                                         const std::string& outputPath) {
  std::vector<std::string> arguments = {kFfmpegProgram, "-hide_banner", "-nostats"};
  // Only errors are shown, and the first one ends the run: any word from ffmpeg is a failure.
  arguments.insert(arguments.end(), {"-loglevel", "error", "-xerror", "-y", "-nostdin"});
  // The pictures, as they come from the renderer.
  const std::string size = dimensions(settings.width, settings.height);
  arguments.insert(arguments.end(), {"-f", "rawvideo", "-pix_fmt", "rgba", "-video_size", size,
                                     "-framerate", std::to_string(settings.fps), "-i", "pipe:0"});
  // The song's samples for the same range; they stop where the song ends.
  arguments.insert(arguments.end(), {"-f", "f32le", "-ar", std::to_string(settings.audioRate),
                                     "-ac", "2", "-i", ffmpegFileName(settings.audioPath)});
  arguments.insert(arguments.end(), {"-map", "0:v:0", "-map", "1:a:0"});
  // 4:2:0 video needs even sides: an odd side gets one black column or row.
  if (settings.width % 2 != 0 || settings.height % 2 != 0) {
    arguments.insert(arguments.end(),
                     {"-vf", "pad=" + std::to_string(settings.width + settings.width % 2) + ":" +
                                 std::to_string(settings.height + settings.height % 2)});
  }
  // Silence after the song's end comes from ffmpeg, not from a file of zeros.
  arguments.insert(arguments.end(),
                   {"-af", settings.soundFrames > 0
                               ? "apad=whole_len=" + std::to_string(settings.soundFrames)
                               : std::string("apad")});
  arguments.insert(arguments.end(), {"-c:v", "libx264", "-preset", "medium", "-crf", kVideoQuality,
                                     "-pix_fmt", "yuv420p"});
  if (settings.container == VideoContainer::Mp4) {
    arguments.insert(arguments.end(),
                     {"-c:a", "aac", "-b:a", kAacBitRate, "-movflags", "+faststart", "-f", "mp4"});
  } else {
    arguments.insert(arguments.end(), {"-c:a", "flac", "-f", "matroska"});
  }
  // After an interrupt the pictures end early, and a sound padded without a length never ends:
  // the video ends with its pictures.
  arguments.insert(arguments.end(), {"-shortest", ffmpegFileName(outputPath)});
  return arguments;
}

VideoEncoder::~VideoEncoder() { abandon(); }

std::string VideoEncoder::start(const VideoSettings& settings) {
  settings_ = settings;
  framesWritten_ = 0;
  if (std::string problem = videoToolProblem(); !problem.empty()) return problem;
  const platform::OutputTarget target = platform::resolveOutput(settings.path);
  if (!target.error.empty()) return target.error;
  if (target.inPlace) {
    return "cannot write a video to " + settings.path +
           ": it is no regular file (a device or FIFO); the finished video is checked by reading "
           "it back";
  }
  partialPath_ = platform::temporaryNameFor(target.path);
  logPath_ = platform::temporaryNameFor(logFolderFor(target.path), "log");
  const std::string error = ffmpeg_.start(ffmpegArguments(settings, partialPath_), logPath_);
  if (error.empty()) return "";
  platform::removeFileQuietly(logPath_);
  if (ffmpeg_.programMissing()) return videoToolProblem();
  return error;
}

std::string VideoEncoder::writeFrame(const std::uint8_t* rgba) {
  const std::size_t size = static_cast<std::size_t>(settings_.width) * settings_.height * 4;
  if (std::string error = ffmpeg_.write(rgba, size); !error.empty()) {
    ffmpeg_.finish();
    const std::string said = reportMessages();
    abandon();
    return "ffmpeg stopped taking frames (" + error + ")" +
           (said.empty() ? "" : ": " + said);
  }
  ++framesWritten_;
  return "";
}

std::string VideoEncoder::finish() {
  if (!ffmpeg_.running()) return "the video was never started";
  const int exitCode = ffmpeg_.finish();
  const std::string said = reportMessages();
  std::string problem;
  // ffmpeg runs with only its errors shown: a word from it means the video is not what was asked
  // for, even when it ends with exit code 0 (as it does when the disk fills while it finishes).
  if (exitCode != 0 || !said.empty()) {
    problem = "ffmpeg failed to write " + settings_.path +
              (exitCode != 0 ? " (exit code " + std::to_string(exitCode) + ")" : "") +
              (said.empty() ? "" : ": " + said);
  } else if (std::string broken = checkFinishedVideo(partialPath_, settings_.container);
             !broken.empty()) {
    problem = "ffmpeg did not finish " + settings_.path + ": " + broken;
  } else {
    problem = platform::commitTemporary(partialPath_, settings_.path);
  }
  platform::removeFileQuietly(partialPath_);
  return problem;
}

std::string VideoEncoder::reportMessages() {
  std::string firstLine;
  if (logPath_.empty()) return firstLine;
  if (std::FILE* log = std::fopen(logPath_.c_str(), "rb")) {
    char line[1024];
    while (std::fgets(line, sizeof line, log) != nullptr) {
      std::string text = line;
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      if (text.empty()) continue;
      std::fprintf(stderr, "ffmpeg: %s\n", text.c_str());
      if (firstLine.empty()) firstLine = text;
    }
    std::fclose(log);
  }
  platform::removeFileQuietly(logPath_);
  logPath_.clear();
  return firstLine;
}

void VideoEncoder::abandon() {
  if (ffmpeg_.running()) ffmpeg_.finish();
  if (!partialPath_.empty()) platform::removeFileQuietly(partialPath_);
  if (!logPath_.empty()) platform::removeFileQuietly(logPath_);
  logPath_.clear();
}
