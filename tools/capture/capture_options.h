// The capture tool's command line: what to render, at which size and rate, and where to.
// Parsing is pure (no file system, no show), so every bad value is refused before the show's
// start-up spends its seconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class CaptureMode {
  Help,      // --help: print the usage and stop
  Frame,     // --frame T: one picture
  Range,     // --from A --to B: numbered pictures or a video with the song
  Textures,  // --textures DIR: the generated textures
  Wav,       // --wav FILE: the song
  Join,      // --join PARTS OUT: the parts of a range made into one video
};

enum class RangeOutput {
  Folder,  // numbered PNG files in a folder
  Mp4,     // H.264 video with AAC sound
  Mkv,     // H.264 video with FLAC sound
};

struct CaptureOptions {
  CaptureMode mode = CaptureMode::Help;
  int width = 1024;  // pixels
  int height = 768;
  int fps = 60;            // frames per second of show time
  double frameTime = 0.0;  // seconds of show time (--frame)
  double fromTime = 0.0;   // seconds (--from)
  double toTime = 0.0;     // seconds (--to)
  std::string output;      // file or folder
  RangeOutput rangeOutput = RangeOutput::Folder;
  int samples = 1;         // samples per pixel, a square (--samples)
  // Part partIndex of partCount of the range (--part K/N); partCount 0: the whole range.
  int partIndex = 0;
  int partCount = 0;
  bool planOnly = false;   // --plan: check and print the part's frames, render nothing
  std::string partsFolder;  // --join: the folder the parts were written to
};

// A parsed command line: options when error is empty, otherwise one line saying what is wrong.
struct ParsedCommandLine {
  CaptureOptions options;
  std::string error;
};

// arguments: the command line without the program name.
ParsedCommandLine parseCaptureOptions(const std::vector<std::string>& arguments);

// The text printed by --help.
std::string captureUsage(const char* programName);

// Frames are numbered from show time 0: frame k shows show time k / fps.
std::int64_t frameIndexAt(double seconds, int fps);

// Upper limits, so that a slip of the finger does not start a week-long render.
constexpr int kMaxCaptureSide = 8192;       // pixels
constexpr int kMaxCaptureFps = 1000;        // frames per second
constexpr double kMaxCaptureTime = 3600.0;  // seconds of show time
// The largest side of the picture drawn for a supersampled capture; GPUs draw no larger target.
constexpr int kMaxRenderSide = 16384;  // pixels
constexpr int kMaxCaptureParts = 100000;
// The show lasts as long as its song; parts of a range cover the show only.
double showSeconds();
