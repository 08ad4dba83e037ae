// Command-line parsing of intro_capture. Every refusal is one line that names the argument and
// says what would be accepted.
#include "tools/capture/capture_options.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "synth/synth.h"
#include "tools/capture/supersample.h"

namespace {

// True only when the text is strictly longer than the suffix, so "a.mp4" ends with ".mp4" but
// ".mp4" alone does not, and a bare ".png" counts as a folder name in checkRangeOutput.
bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() > suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Whole decimal number; nothing before or after it.
std::optional<long> parseInteger(const std::string& text) {
  // strtol would accept a leading sign or leading spaces, so these are refused first. This keeps
  // "-3" or " 7" from passing as numbers, and every caller can rely on a value that is not
  // negative.
  if (text.empty() || text[0] == '+' || text[0] == '-' || text[0] == ' ') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // A value out of range for long sets errno and is refused. So is any leftover text: "12x" stops
  // strtol at 'x', leaving end short of the string's end.
  if (errno != 0 || end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

// Seconds: a finite decimal number such as 12, 12.5 or .5; no sign, no exponent games.
std::optional<double> parseSeconds(const std::string& text) {
  // Only digits and dots get through, which rules out signs, exponents, "inf", "nan" and hex
  // before strtod sees them. "1.2.3" passes this filter, but strtod stops at the second dot, so
  // the end check refuses it.
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) {
    return std::nullopt;
  }
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // A lone "." parses no digits: end stays at the start, not at the end of the text, so it is
  // refused.
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// The options as they appear on the line, before they are checked against each other.
struct RawOptions {
  // An empty optional means the option was not on the line. A present but empty string comes from
  // a form such as "--wav=", which the later checks refuse with their own message.
  std::optional<std::string> frame, from, to, size, fps, textures, wav, samples, part, join;
  bool plan = false;
  std::vector<std::string> positional;
};

// The pointer to member lets collect fill the matching field of RawOptions by looking its name up
// in a table, instead of one branch per option.
struct OptionSlot {
  const char* name;
  std::optional<std::string> RawOptions::*slot;
};

// Only options that take a value are listed here. "--plan" is a bare flag and is handled
// separately in collect.
constexpr OptionSlot kValueOptions[] = {
    {"--frame", &RawOptions::frame}, {"--from", &RawOptions::from},
    {"--to", &RawOptions::to},       {"--size", &RawOptions::size},
    {"--fps", &RawOptions::fps},     {"--textures", &RawOptions::textures},
    {"--wav", &RawOptions::wav},     {"--samples", &RawOptions::samples},
    {"--part", &RawOptions::part},   {"--join", &RawOptions::join},
};

// Splits the line into options and positional arguments; "" or an error line.
std::string collect(const std::vector<std::string>& arguments, RawOptions* raw) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Anything not starting with "--" is positional, except a dash followed by more text such as
    // "-x", which is refused. A lone "-" stays positional. "-h" never reaches here, because
    // parseCaptureOptions returns before collect for it.
    if (argument.rfind("--", 0) != 0) {
      if (argument.size() > 1 && argument[0] == '-') return "unknown option " + argument;
      raw->positional.push_back(argument);
      continue;
    }
    if (argument == "--plan") {
      if (raw->plan) return "--plan is given twice";
      raw->plan = true;
      continue;
    }
    std::string name = argument;
    std::optional<std::string> inlineValue;
    // "--fps=30" splits into the name "--fps" and the value "30". Only the first '=' splits, so
    // "--wav=a=b.wav" keeps "a=b.wav" as its value.
    if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
      name = argument.substr(0, equals);
      inlineValue = argument.substr(equals + 1);
    }
    const OptionSlot* known = nullptr;
    for (const OptionSlot& option : kValueOptions) {
      if (name == option.name) known = &option;
    }
    if (known == nullptr) return "unknown option " + name;
    std::optional<std::string>& slot = raw->*(known->slot);
    // An option given twice is refused even when one copy is inline and the other separate, as in
    // "--fps=30 --fps 60".
    if (slot) return name + " is given twice";
    if (inlineValue) {
      slot = *inlineValue;
    } else {
      // The next argument is taken as the value whatever it looks like. "--wav --fps" therefore
      // sets wav to "--fps", which the .wav check in check then refuses.
      if (i + 1 >= arguments.size()) return name + " needs a value";
      slot = arguments[++i];
    }
  }
  return "";
}

// Show times run from 0 to kMaxCaptureTime inclusive. No lower test is needed, because
// parseSeconds never yields a negative value. The output is written only on success.
std::string checkTime(const char* name, const std::string& text, double* seconds) {
  const std::optional<double> value = parseSeconds(text);
  if (!value || *value > kMaxCaptureTime) {
    return std::string(name) + " takes seconds of show time from 0 to " +
           std::to_string(static_cast<int>(kMaxCaptureTime)) + ", not '" + text + "'";
  }
  *seconds = *value;
  return "";
}

std::string checkSize(const std::string& text, CaptureOptions* options) {
  const std::string bad = "--size takes WIDTHxHEIGHT in pixels, each 1 to " +
                          std::to_string(kMaxCaptureSide) + " (such as 640x480), not '" + text +
                          "'";
  // The text splits at the first 'x'. "640x480x2" leaves "480x2" as the height, which parseInteger
  // refuses. Width and height are left at their defaults unless both pass.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return bad;
  const std::optional<long> width = parseInteger(text.substr(0, x));
  const std::optional<long> height = parseInteger(text.substr(x + 1));
  if (!width || !height || *width < 1 || *height < 1 || *width > kMaxCaptureSide ||
      *height > kMaxCaptureSide) {
    return bad;
  }
  options->width = static_cast<int>(*width);
  options->height = static_cast<int>(*height);
  return "";
}

std::string checkFps(const std::string& text, CaptureOptions* options) {
  const std::optional<long> fps = parseInteger(text);
  if (!fps || *fps < 1 || *fps > kMaxCaptureFps) {
    return "--fps takes a whole number of frames per second from 1 to " +
           std::to_string(kMaxCaptureFps) + ", not '" + text + "'";
  }
  options->fps = static_cast<int>(*fps);
  return "";
}

// Extensions that name a kind of file the range cannot be written as.
constexpr const char* kRefusedRangeExtensions[] = {".png", ".avi", ".mov", ".webm",
                                                   ".gif", ".jpg", ".wav"};

// Anything that is neither .mp4 nor .mkv nor a listed picture, video or sound extension is taken
// as a folder, for example "frames" or "out.tmp".
std::string checkRangeOutput(const std::string& output, CaptureOptions* options) {
  if (endsWith(output, ".mp4")) {
    options->rangeOutput = RangeOutput::Mp4;
  } else if (endsWith(output, ".mkv")) {
    options->rangeOutput = RangeOutput::Mkv;
  } else {
    for (const char* extension : kRefusedRangeExtensions) {
      if (endsWith(output, extension)) {
        return "cannot write a range of frames as '" + output +
               "': give a folder, a .mp4 or a .mkv file (one picture: --frame T OUT.png)";
      }
    }
    options->rangeOutput = RangeOutput::Folder;
  }
  return "";
}

// Every mode present is counted, and mode keeps the last one set. It is only trusted when the
// count is exactly one. Either --from or --to alone counts as a range; check later names the
// missing half.
std::string checkModes(const RawOptions& raw, CaptureOptions* options) {
  int modes = 0;
  if (raw.frame) {
    options->mode = CaptureMode::Frame;
    ++modes;
  }
  if (raw.from || raw.to) {
    options->mode = CaptureMode::Range;
    ++modes;
  }
  if (raw.textures) {
    options->mode = CaptureMode::Textures;
    ++modes;
  }
  if (raw.wav) {
    options->mode = CaptureMode::Wav;
    ++modes;
  }
  if (raw.join) {
    options->mode = CaptureMode::Join;
    ++modes;
  }
  if (modes == 0) {
    return "nothing to do: give --frame, --from and --to, --textures, --wav or --join";
  }
  if (modes > 1) return "give only one of --frame, --from/--to, --textures, --wav and --join";
  return "";
}

std::string checkSamples(const std::string& text, CaptureOptions* options) {
  const std::optional<long> samples = parseInteger(text);
  // The value is capped at kMaxSampleGrid squared before it is handed to sampleGridFor. A grid of
  // 0 is the refusal for a missing, too large or unsuitable count.
  const int grid = samples && *samples <= kMaxSampleGrid * kMaxSampleGrid
                       ? sampleGridFor(static_cast<int>(*samples))
                       : 0;
  if (grid == 0) {
    return "--samples takes a square number of samples per pixel (1, 4, 9, 16, ... " +
           std::to_string(kMaxSampleGrid * kMaxSampleGrid) + "), not '" + text + "'";
  }
  // This depends on --size having been applied already, which check does before calling here. The
  // product is formed in long for the comparison. With grid factor g, an 8192-wide picture passes
  // only while 8192·g ≤ 16384.
  const int side = std::max(options->width, options->height);
  if (static_cast<long>(side) * grid > kMaxRenderSide) {
    return "--samples " + text + " at " + std::to_string(options->width) + "x" +
           std::to_string(options->height) + " draws pictures " + std::to_string(side * grid) +
           " pixels across, more than the " + std::to_string(kMaxRenderSide) +
           " a GPU draws: give fewer samples or a smaller --size";
  }
  options->samples = static_cast<int>(*samples);
  return "";
}

// --part K/N of the range already checked: the part must cover the show only and have frames.
std::string checkPart(const std::string& text, CaptureOptions* options) {
  const std::string bad = "--part takes K/N, part K (0 to N-1) of N parts, N from 1 to " +
                          std::to_string(kMaxCaptureParts) + ", not '" + text + "'";
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return bad;
  const std::optional<long> index = parseInteger(text.substr(0, slash));
  const std::optional<long> count = parseInteger(text.substr(slash + 1));
  if (!index || !count || *count < 1 || *count > kMaxCaptureParts || *index >= *count) return bad;
  if (options->toTime > showSeconds()) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", showSeconds());
    return std::string("the show lasts ") + seconds + " s: a range split in parts must end by then";
  }
  // Both ends are rounded to frame numbers the same way the range check does it. From 0 to 10 s at
  // 60 fps gives 600 − 0 = 600 frames, so "--part 0/601" is refused while "--part 600/601" is
  // refused earlier, because the index must be below the count.
  const std::int64_t frames = frameIndexAt(options->toTime, options->fps) -
                              frameIndexAt(options->fromTime, options->fps);
  if (*count > frames) {
    return "the range holds " + std::to_string(frames) + " frames at " +
           std::to_string(options->fps) + " fps, fewer than the " + std::to_string(*count) +
           " parts asked for";
  }
  if (options->rangeOutput != RangeOutput::Folder) {
    return "a part is written as pictures into a folder of parts, not '" + options->output +
           "': join the parts into a video with --join";
  }
  options->partIndex = static_cast<int>(*index);
  options->partCount = static_cast<int>(*count);
  return "";
}

// --join ignores --size, --fps and --samples: check refuses them before calling here. The single
// positional argument is the video, and the option's value is the parts folder.
std::string checkJoin(const RawOptions& raw, CaptureOptions* options) {
  if (raw.positional.empty()) return "no output given: name the video last on the line";
  if (raw.positional.size() > 1) {
    return "more than one output given: '" + raw.positional[0] + "' and '" + raw.positional[1] +
           "'";
  }
  options->partsFolder = *raw.join;
  options->output = raw.positional[0];
  if (options->partsFolder.empty()) return "--join needs the folder of the parts";
  if (!endsWith(options->output, ".mp4") && !endsWith(options->output, ".mkv")) {
    return "--join writes a .mp4 or .mkv video, not '" + options->output + "'";
  }
  // The extension is already known to be .mp4 or .mkv, so this call only records which of the two
  // it is in rangeOutput.
  return checkRangeOutput(options->output, options);
}

std::string check(const RawOptions& raw, CaptureOptions* options) {
  // The mode must be settled first. Every later check branches on it, and modeName is built from
  // it.
  if (std::string error = checkModes(raw, options); !error.empty()) return error;
  const bool drawsFrames =
      options->mode == CaptureMode::Frame || options->mode == CaptureMode::Range;
  // Frame and Range fall through to "--join" here. That is harmless, because modeName is only read
  // when no frames are drawn.
  const char* modeName = options->mode == CaptureMode::Textures ? "--textures"
                         : options->mode == CaptureMode::Wav    ? "--wav"
                                                                : "--join";

  // Size is applied before samples because checkSamples reads width and height. Fps is applied
  // before the range and part checks because both convert times into frame numbers with it.
  if (raw.size) {
    if (!drawsFrames) return std::string("--size does not apply to ") + modeName;
    if (std::string error = checkSize(*raw.size, options); !error.empty()) return error;
  }
  if (raw.fps) {
    if (!drawsFrames) return std::string("--fps does not apply to ") + modeName;
    if (std::string error = checkFps(*raw.fps, options); !error.empty()) return error;
  }
  if (raw.samples) {
    if (!drawsFrames) return std::string("--samples does not apply to ") + modeName;
    if (std::string error = checkSamples(*raw.samples, options); !error.empty()) return error;
  }
  if ((raw.part || raw.plan) && options->mode != CaptureMode::Range) {
    return std::string(raw.part ? "--part" : "--plan") + " applies to a range (--from A --to B)";
  }
  // --plan alone is refused, since it only prints a part's frames.
  if (raw.plan && !raw.part) return "--plan needs --part K/N: it prints what the part renders";
  options->planOnly = raw.plan;
  if (options->mode == CaptureMode::Join) return checkJoin(raw, options);

  // --textures and --wav carry their output as the option value, so any positional argument is
  // left over and refused.
  if (!drawsFrames) {
    if (!raw.positional.empty()) {
      return "unexpected argument '" + raw.positional[0] + "': " + modeName +
             " takes its output as its own value";
    }
    options->output = options->mode == CaptureMode::Textures ? *raw.textures : *raw.wav;
    if (options->output.empty()) return std::string(modeName) + " needs a file name";
    if (options->mode == CaptureMode::Wav && !endsWith(options->output, ".wav")) {
      return "--wav writes a .wav file, not '" + options->output + "'";
    }
    return "";
  }

  if (raw.positional.empty()) return "no output given: name it last on the line";
  if (raw.positional.size() > 1) {
    return "more than one output given: '" + raw.positional[0] + "' and '" + raw.positional[1] +
           "'";
  }
  options->output = raw.positional[0];

  if (options->mode == CaptureMode::Frame) {
    if (std::string error = checkTime("--frame", *raw.frame, &options->frameTime); !error.empty()) {
      return error;
    }
    if (!endsWith(options->output, ".png")) {
      return "--frame writes a .png file, not '" + options->output + "'";
    }
    return "";
  }

  // The mode is Range here, so at least one of --from and --to is present. Only one of these two
  // messages can apply.
  if (!raw.from) return "--to needs --from: the range is --from A --to B";
  if (!raw.to) return "--from needs --to: the range is --from A --to B";
  if (std::string error = checkTime("--from", *raw.from, &options->fromTime); !error.empty()) {
    return error;
  }
  if (std::string error = checkTime("--to", *raw.to, &options->toTime); !error.empty()) {
    return error;
  }
  // The range must hold at least one frame after rounding. From 1 s to 1.005 s at 60 fps rounds
  // both ends to frame 60, so it is refused. The same check also refuses --to before --from.
  if (frameIndexAt(options->toTime, options->fps) <=
      frameIndexAt(options->fromTime, options->fps)) {
    return "the range from " + *raw.from + " s to " + *raw.to + " s holds no frame at " +
           std::to_string(options->fps) + " fps: --to must come after --from";
  }
  if (std::string error = checkRangeOutput(options->output, options); !error.empty()) {
    return error;
  }
  return raw.part ? checkPart(*raw.part, options) : "";
}

}  // namespace

// The show's length is the song's frame count divided by its sample rate, the same figure the
// synthesizer benchmark uses for the song length.
double showSeconds() { return static_cast<double>(synth::kSongFrames) / synth::kSampleRate; }

std::int64_t frameIndexAt(double seconds, int fps) {
  // llround rounds to the nearest frame, halves away from zero. 10.008 s at 60 fps is 600.48 and
  // gives frame 600, so times just off a frame boundary still land on it.
  return static_cast<std::int64_t>(std::llround(seconds * fps));
}

ParsedCommandLine parseCaptureOptions(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  // A line that asks for help gets it, whatever else is wrong with it.
  for (const std::string& argument : arguments) {
    // Returning here leaves the mode at its default, Help, with an empty error. That is how a help
    // request is told apart from a parsed line.
    if (argument == "--help" || argument == "-h") return parsed;
  }
  RawOptions raw;
  // Option syntax is checked over the whole line before any value is checked. A line with both an
  // unknown option and a bad size reports the unknown option.
  parsed.error = collect(arguments, &raw);
  if (!parsed.error.empty()) return parsed;
  parsed.error = check(raw, &parsed.options);
  return parsed;
}

// The limits and the show's length are inserted from the constants, so the help text follows them
// when they change.
std::string captureUsage(const char* programName) {
  const std::string p = programName;
  return "Usage:\n"
         "  " +
         p +
         " --frame T [--size WxH] [--fps N] [--samples S] OUT.png\n"
         "  " +
         p +
         " --from A --to B [--size WxH] [--fps N] [--samples S] OUT\n"
         "  " +
         p +
         " --from A --to B [...] --part K/N [--plan] PARTS\n"
         "  " +
         p +
         " --join PARTS OUT.mp4|OUT.mkv\n"
         "  " +
         p +
         " --textures DIR\n"
         "  " +
         p +
         " --wav OUT.wav\n"
         "\n"
         "Renders the show without showing a window: headless when there is no display.\n"
         "The show runs as it always does, on a clock that moves by a fixed step of 1/N s\n"
         "per frame from show time 0: frame k shows show time k/N.\n"
         "\n"
         "  --frame T      the one frame at T seconds of show time, written as a PNG file;\n"
         "                 the frames before it are stepped through without being drawn\n"
         "  --from A --to B\n"
         "                 the frames from A up to (not including) B seconds. OUT is a folder\n"
         "                 (created if missing) that gets one PNG per frame, named by the frame\n"
         "                 number (000600.png is show time 10 s at 60 fps; all names of a\n"
         "                 range have the same width, six digits or more), or a .mp4 file\n"
         "                 (H.264, AAC) or .mkv file (H.264, FLAC) with the song, cut to the\n"
         "                 same range, as its sound track. Videos need the ffmpeg program; odd\n"
         "                 sizes get one black column or row to make them even.\n"
         "  --size WxH     picture size in pixels (default 1024x768), any size up to " +
         std::to_string(kMaxCaptureSide) +
         "\n"
         "  --fps N        frames per second of show time (default 60)\n"
         "  --samples S    anti-aliased pictures: S samples per pixel on a square grid (4, 9,\n"
         "                 16, ... 64; default 1), drawn as one picture S times as large and\n"
         "                 averaged in linear light. Costs up to S times the drawing: a\n"
         "                 world's frame at 1024x768 on two cores with software OpenGL took\n"
         "                 0.8 s at 1 sample, 2 s at 4, 4.6 s at 9, 11 s at 16; at 1920x1080\n"
         "                 1.6 s, 7.6 s, 9.8 s, 27 s (tools/bench_capture.sh measures it)\n"
         "  --part K/N     part K (0 to N-1) of the range split in N parts on frame numbers, so\n"
         "                 that the parts cover every frame once: its frames as PNG files into\n"
         "                 PARTS/part-K-of-N/, then PARTS/part-K-of-N.done once all are written;\n"
         "                 run again, it keeps the frames an earlier run of it wrote whole.\n"
         "                 The range must end within the show (" +
         std::to_string(static_cast<int>(showSeconds())) +
         " s) and hold at least N frames\n"
         "  --plan         with --part: check the line and print the part's frames; no work\n"
         "  --join PARTS OUT\n"
         "                 the finished parts in PARTS made into the video OUT with the song cut\n"
         "                 to the whole range, the same video one capture of the range makes.\n"
         "                 Refused, before any work, unless every part of one capture is\n"
         "                 finished and holds each of its frames at the capture's size\n"
         "  --textures DIR the seventeen generated textures, exactly as the show uploads them\n"
         "                 (RGBA, 2048x2048), as DIR/<texture index>.png: 1.png, 2.png, ...\n"
         "  --wav OUT.wav  the whole song as a 32-bit float stereo WAV file\n"
         "  --help         this text\n"
         "\n"
         "A progress bar on standard error shows frames per second and the time left.\n"
         "Files are written under a temporary name and replace an old file only when complete;\n"
         "a video also only once ffmpeg has reported no error and the file has been checked.\n"
         "Ctrl-C stops after the frame being drawn: a video is finished with the frames drawn\n"
         "so far and takes the name asked for (replacing an old file of that name); a folder\n"
         "keeps the complete pictures. Nothing is written when no frame was drawn yet. A second\n"
         "Ctrl-C changes nothing; a third stops at once, leaving temporaries that the next run\n"
         "in that folder removes.\n"
         "\n"
         "Exit codes: 0 done; 1 the show or a file could not be made (ffmpeg missing or failing\n"
         "included); 2 bad command line; 130 stopped by Ctrl-C.\n";
}
