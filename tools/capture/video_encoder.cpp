// The ffmpeg child process and the pipe to it. ffmpeg does not get the terminal's Ctrl-C (see
// platform/os/child_process.h): on an interrupt the capture ends the input in order and lets ffmpeg
// finish the file, so the result stays playable.
#include "tools/capture/video_encoder.h"

#include "platform/os/file_replace.h"

namespace {

constexpr const char* kFfmpegProgram = "ffmpeg";
constexpr const char* kVideoQuality = "18";  // x264 constant rate factor: visually lossless
constexpr const char* kAacBitRate = "192k";

std::string dimensions(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

std::string ffmpegFileName(const std::string& path) {
  // ffmpeg reads "pipe:1.mp4", "data:x.mkv" or "http:..." as a protocol and a name without any
  // prefix as a file only by default; "file:" makes every name a file, whatever it looks like.
  return "file:" + path;
}

std::vector<std::string> ffmpegArguments(const VideoSettings& settings,
                                         const std::string& outputPath) {
  std::vector<std::string> arguments = {kFfmpegProgram, "-hide_banner", "-nostats"};
  arguments.insert(arguments.end(), {"-loglevel", "error", "-y", "-nostdin"});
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
  partialPath_ = platform::temporaryNameFor(settings.path);
  framesWritten_ = 0;
  const std::string error = ffmpeg_.start(ffmpegArguments(settings, partialPath_));
  if (error.empty()) return "";
  if (ffmpeg_.programMissing()) {
    return "the ffmpeg program is not installed; videos need it (Debian package ffmpeg, "
           "see tools/install_deps.sh)";
  }
  return error;
}

std::string VideoEncoder::writeFrame(const std::uint8_t* rgba) {
  const std::size_t size = static_cast<std::size_t>(settings_.width) * settings_.height * 4;
  if (std::string error = ffmpeg_.write(rgba, size); !error.empty()) {
    return "ffmpeg stopped taking frames (" + error + "); its own message, if any, is above";
  }
  ++framesWritten_;
  return "";
}

std::string VideoEncoder::finish() {
  if (!ffmpeg_.running()) return "the video was never started";
  const int exitCode = ffmpeg_.finish();
  if (exitCode != 0) {
    platform::removeFileQuietly(partialPath_);
    return "ffmpeg failed to write " + settings_.path + " (exit code " + std::to_string(exitCode) +
           "); its own message, if any, is above";
  }
  if (std::string error = platform::replaceFile(partialPath_, settings_.path); !error.empty()) {
    platform::removeFileQuietly(partialPath_);
    return error;
  }
  return "";
}

void VideoEncoder::abandon() {
  if (ffmpeg_.running()) {
    ffmpeg_.finish();
    platform::removeFileQuietly(partialPath_);
  }
}
