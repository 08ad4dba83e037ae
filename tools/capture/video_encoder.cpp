// The ffmpeg child process and the pipe to it. ffmpeg runs in a process group of its own so that
// Ctrl-C at the terminal reaches only the capture, which then ends the input in order and lets
// ffmpeg finish the file: the result stays playable.
#include "tools/capture/video_encoder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace {

constexpr const char* kFfmpegProgram = "ffmpeg";
constexpr const char* kVideoQuality = "18";  // x264 constant rate factor: visually lossless
constexpr const char* kAacBitRate = "192k";

std::string dimensions(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// Waits for the child, through interrupts; its exit code, or -1 when it did not exit normally.
int waitForChild(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::vector<std::string> ffmpegArguments(const VideoSettings& settings,
                                         const std::string& outputPath) {
  std::vector<std::string> arguments = {kFfmpegProgram, "-hide_banner", "-nostats"};
  arguments.insert(arguments.end(), {"-loglevel", "error", "-y"});
  // The pictures, as they come from the renderer.
  const std::string size = dimensions(settings.width, settings.height);
  arguments.insert(arguments.end(), {"-f", "rawvideo", "-pix_fmt", "rgba", "-video_size", size,
                                     "-framerate", std::to_string(settings.fps), "-i", "pipe:0"});
  // The song's samples for the same range.
  arguments.insert(arguments.end(), {"-f", "f32le", "-ar", std::to_string(settings.audioRate),
                                     "-ac", "2", "-i", settings.audioPath});
  arguments.insert(arguments.end(), {"-map", "0:v:0", "-map", "1:a:0"});
  // 4:2:0 video needs even sides: an odd side gets one black column or row.
  if (settings.width % 2 != 0 || settings.height % 2 != 0) {
    arguments.insert(arguments.end(),
                     {"-vf", "pad=" + std::to_string(settings.width + settings.width % 2) + ":" +
                                 std::to_string(settings.height + settings.height % 2)});
  }
  arguments.insert(arguments.end(), {"-c:v", "libx264", "-preset", "medium", "-crf", kVideoQuality,
                                     "-pix_fmt", "yuv420p"});
  if (settings.container == VideoContainer::Mp4) {
    arguments.insert(arguments.end(),
                     {"-c:a", "aac", "-b:a", kAacBitRate, "-movflags", "+faststart", "-f", "mp4"});
  } else {
    arguments.insert(arguments.end(), {"-c:a", "flac", "-f", "matroska"});
  }
  // After an interrupt the sound track is longer than the pictures: end with the pictures.
  arguments.insert(arguments.end(), {"-shortest", outputPath});
  return arguments;
}

VideoEncoder::~VideoEncoder() { abandon(); }

std::string VideoEncoder::start(const VideoSettings& settings) {
  settings_ = settings;
  partialPath_ = settings.path + ".part";
  framesWritten_ = 0;
  // A dead ffmpeg must show up as a failed write, not end the capture without a word.
  std::signal(SIGPIPE, SIG_IGN);

  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::string("cannot make a pipe: ") + strerror(errno);

  const std::vector<std::string> arguments = ffmpegArguments(settings, partialPath_);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

  pid_t child = -1;
  const int spawned =
      posix_spawnp(&child, kFfmpegProgram, &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[0]);
  if (spawned != 0) {
    close(ends[1]);
    if (spawned == ENOENT) {
      return "the ffmpeg program is not installed; videos need it (Debian package ffmpeg, "
             "see tools/install_deps.sh)";
    }
    return std::string("cannot start ffmpeg: ") + strerror(spawned);
  }
  child_ = child;
  pipe_ = ends[1];
  return "";
}

std::string VideoEncoder::writeFrame(const std::uint8_t* rgba) {
  const std::size_t size = static_cast<std::size_t>(settings_.width) * settings_.height * 4;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written = write(pipe_, rgba + done, size - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::string("ffmpeg stopped taking frames (") + strerror(errno) +
             "); its own message, if any, is above";
    }
    done += static_cast<std::size_t>(written);
  }
  ++framesWritten_;
  return "";
}

std::string VideoEncoder::finish() {
  if (child_ < 0) return "the video was never started";
  close(pipe_);
  pipe_ = -1;
  const int exitCode = waitForChild(child_);
  child_ = -1;
  if (exitCode != 0) {
    std::remove(partialPath_.c_str());
    return "ffmpeg failed (exit code " + std::to_string(exitCode) +
           "); its own message, if any, is above";
  }
  if (std::rename(partialPath_.c_str(), settings_.path.c_str()) != 0) {
    return "cannot rename " + partialPath_ + " to " + settings_.path + ": " + strerror(errno);
  }
  return "";
}

void VideoEncoder::abandon() {
  if (pipe_ >= 0) {
    close(pipe_);
    pipe_ = -1;
  }
  if (child_ >= 0) {
    waitForChild(child_);
    child_ = -1;
    std::remove(partialPath_.c_str());
  }
}
