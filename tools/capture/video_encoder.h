// A video file made by the ffmpeg program: pictures go to its standard input as raw RGBA frames,
// the sound track comes from a file of raw float samples. The video is written under a temporary
// name (platform/os/file_replace.h) and gets its own name only when ffmpeg has finished it
// without a word of error and the file has been checked whole, so a failed capture never leaves
// a half-written file under the name asked for. ffmpeg's messages go to a helper file in the
// system's folder for temporary files and are shown when it fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/child_process.h"

enum class VideoContainer { Mp4, Mkv };

struct VideoSettings {
  std::string path;  // the finished video
  VideoContainer container = VideoContainer::Mp4;
  int width = 0;  // pixels of the frames given
  int height = 0;
  int fps = 60;
  std::string audioPath;  // interleaved stereo 32-bit float samples at audioRate; may end
                         // before the pictures (silence follows)
  int audioRate = 44100;
  // Sample frames of sound the video has: the file's, then silence. 0: as long as the pictures.
  std::int64_t soundFrames = 0;
};

// "" when videos can be made here; otherwise why not (ffmpeg is not installed), to say before
// any work.
std::string videoToolProblem();

// How a file name is given to ffmpeg so that it is always taken as a file.
std::string ffmpegFileName(const std::string& path);

// The ffmpeg command line for the settings, writing to outputPath (program name first).
std::vector<std::string> ffmpegArguments(const VideoSettings& settings,
                                         const std::string& outputPath);

class VideoEncoder {
 public:
  VideoEncoder() = default;
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;
  // Abandons an unfinished video: closes the pipe, waits for ffmpeg, removes the partial file.
  ~VideoEncoder();

  // Starts ffmpeg. "" on success, otherwise what went wrong (ffmpeg missing, no pipe, an output
  // that is a device or FIFO: a video is checked once written, which needs a file).
  std::string start(const VideoSettings& settings);
  // One frame of width x height RGBA pixels, rows top to bottom. "" or what went wrong.
  std::string writeFrame(const std::uint8_t* rgba);
  // Ends the input, waits for ffmpeg, checks the file and gives the video its name, replacing
  // the old file. "" or what went wrong.
  std::string finish();

  std::int64_t framesWritten() const { return framesWritten_; }

 private:
  void abandon();
  // What ffmpeg said, on standard error with its name before each line; "" when it said nothing.
  std::string reportMessages();

  VideoSettings settings_;
  std::string partialPath_;
  std::string logPath_;
  platform::ChildProcess ffmpeg_;
  std::int64_t framesWritten_ = 0;
};
