// The capture tool's command line: what each accepted line asks for, and a refusal that names
// the fault for each bad one.
#include "tools/capture/capture_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Splits a line at whitespace into the words a shell would pass for plain unquoted arguments; an
// empty line gives no words at all, so the "" refusal below hands parseCaptureOptions an empty
// vector.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> result;
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

// One accepted line and the options it must yield. Lines that do not set them all expect width
// 1024, height 768 and fps 60, so these are the defaults the parser has to fill in.
struct AcceptedCase {
  const char* line;
  CaptureMode mode;
  int width, height, fps;
  double frameTime, fromTime, toTime;
  const char* output;
  RangeOutput rangeOutput;
};

// Covers "--opt value" and "--opt=value", options after the output name, a number written ".5",
// range ends given in either order, and the output's extension picking Mp4, Mkv or a plain Folder.
// The last line shows --help winning over a valid --frame.
constexpr AcceptedCase kAccepted[] = {
    {"--frame 12.5 out.png", CaptureMode::Frame, 1024, 768, 60, 12.5, 0, 0, "out.png",
     RangeOutput::Folder},
    {"--frame=0 --size 64x48 --fps 30 a/b.png", CaptureMode::Frame, 64, 48, 30, 0, 0, 0, "a/b.png",
     RangeOutput::Folder},
    {"shot.png --fps=24 --frame .5", CaptureMode::Frame, 1024, 768, 24, 0.5, 0, 0, "shot.png",
     RangeOutput::Folder},
    {"--from 10 --to 20 frames", CaptureMode::Range, 1024, 768, 60, 0, 10, 20, "frames",
     RangeOutput::Folder},
    {"--to 30 --from 0 --size 320x240 --fps 30 build/preview.mp4", CaptureMode::Range, 320, 240, 30,
     0, 0, 30, "build/preview.mp4", RangeOutput::Mp4},
    {"--from 1 --to 2 --size 1x8192 clip.mkv", CaptureMode::Range, 1, 8192, 60, 0, 1, 2, "clip.mkv",
     RangeOutput::Mkv},
    {"--textures out/tex", CaptureMode::Textures, 1024, 768, 60, 0, 0, 0, "out/tex",
     RangeOutput::Folder},
    {"--wav=song.wav", CaptureMode::Wav, 1024, 768, 60, 0, 0, 0, "song.wav", RangeOutput::Folder},
    {"--frame 3 --help", CaptureMode::Help, 1024, 768, 60, 0, 0, 0, "", RangeOutput::Folder},
};

TEST(CaptureOptions, AcceptedLinesSayWhatToRender) {
  for (const AcceptedCase& c : kAccepted) {
    SCOPED_TRACE(c.line);
    const ParsedCommandLine parsed = parseCaptureOptions(words(c.line));
    ASSERT_EQ(parsed.error, "");
    const CaptureOptions& o = parsed.options;
    EXPECT_EQ(o.mode, c.mode);
    // A help line asks for no render, so its other fields are left unchecked.
    if (c.mode == CaptureMode::Help) continue;
    EXPECT_EQ(o.width, c.width);
    EXPECT_EQ(o.height, c.height);
    EXPECT_EQ(o.fps, c.fps);
    EXPECT_EQ(o.frameTime, c.frameTime);
    EXPECT_EQ(o.fromTime, c.fromTime);
    EXPECT_EQ(o.toTime, c.toTime);
    EXPECT_EQ(o.output, c.output);
    // The table also gives Folder for the non-range modes, but only a range is held to its
    // rangeOutput.
    if (c.mode == CaptureMode::Range) {
      EXPECT_EQ(o.rangeOutput, c.rangeOutput);
    }
  }
}

// The expected message is matched by a fragment found anywhere in it, so the wording around the
// fragment may change without breaking the test.
struct RefusedCase {
  const char* line;
  const char* saying;  // part of the message
};

// Some refusals follow from derived values. "--from 1 --to 1.001 --fps 60": frameIndexAt gives 60
// for 1 s and rounds 60.06 down to 60 for 1.001 s, so the range is empty. "--fps 10 --part 0/11":
// 1 s at 10 fps is 10 frames, one short of 11 parts. "--from 250 --to 261" runs past the 260.28 s
// the message names as the show's length.
constexpr RefusedCase kRefused[] = {
    {"", "nothing to do"},
    {"out.png", "nothing to do"},
    {"--frame 1", "no output"},
    {"--frame 1 a.png b.png", "more than one output"},
    {"--frame 1 out.jpg", ".png"},
    {"--frame -1 out.png", "--frame"},
    {"--frame abc out.png", "not 'abc'"},
    {"--frame nan out.png", "--frame"},
    {"--frame 1e3 out.png", "--frame"},
    {"--frame 3601 out.png", "3600"},
    {"--frame", "--frame needs a value"},
    {"--frame 1 --frame 2 out.png", "given twice"},
    {"--frame 1 --size 640 out.png", "WIDTHxHEIGHT"},
    {"--frame 1 --size 0x480 out.png", "WIDTHxHEIGHT"},
    {"--frame 1 --size 640x-4 out.png", "WIDTHxHEIGHT"},
    {"--frame 1 --size 9000x480 out.png", "8192"},
    {"--frame 1 --size 64x48x2 out.png", "WIDTHxHEIGHT"},
    {"--frame 1 --fps 0 out.png", "--fps"},
    {"--frame 1 --fps 29.97 out.png", "whole number"},
    {"--frame 1 --fps 1001 out.png", "1000"},
    {"--from 5 frames", "--from needs --to"},
    {"--to 5 frames", "--to needs --from"},
    {"--from 5 --to 5 frames", "holds no frame"},
    {"--from 6 --to 5 frames", "holds no frame"},
    {"--from 1 --to 1.001 --fps 60 frames", "holds no frame"},
    {"--from 0 --to 1 out.avi", "a .mp4 or a .mkv"},
    {"--from 0 --to 1 out.png", "--frame"},
    {"--frame 1 --from 0 --to 1 out.png", "only one of"},
    {"--textures dir --wav a.wav", "only one of"},
    {"--textures dir extra", "unexpected argument 'extra'"},
    {"--textures dir --size 64x48", "--size does not apply to --textures"},
    {"--wav a.wav --fps 30", "--fps does not apply to --wav"},
    {"--wav song.mp3", ".wav"},
    {"--frame 1 --speed 2 out.png", "unknown option --speed"},
    {"-f 1 out.png", "unknown option -f"},
    {"--frame 1 --samples 5 out.png", "square number"},
    {"--frame 1 --samples 0 out.png", "square number"},
    {"--frame 1 --samples 81 out.png", "square number"},
    {"--frame 1 --size 8192x64 --samples 9 out.png", "more than the 16384"},
    {"--wav a.wav --samples 4", "--samples does not apply to --wav"},
    {"--frame 1 --part 0/2 out.png", "--part applies to a range"},
    {"--from 0 --to 1 --part 2/2 parts", "part K (0 to N-1)"},
    {"--from 0 --to 1 --part 0/0 parts", "part K (0 to N-1)"},
    {"--from 0 --to 1 --part 1 parts", "part K (0 to N-1)"},
    {"--from 0 --to 1 --fps 10 --part 0/11 parts", "holds 10 frames at 10 fps, fewer than the 11"},
    {"--from 250 --to 261 --part 0/2 parts", "the show lasts 260.28 s"},
    {"--from 0 --to 1 --part 0/2 clip.mp4", "join the parts"},
    {"--from 0 --to 1 --plan parts", "--plan needs --part"},
    {"--join parts", "no output"},
    {"--join parts out.png", "--join writes a .mp4 or .mkv"},
    {"--join parts --size 64x48 out.mp4", "--size does not apply to --join"},
    {"--join parts --from 0 --to 1 out.mp4", "only one of"},
};

// An accepted line leaves error empty, and a non-empty fragment is never found in an empty string,
// so a line parsed without complaint fails here.
TEST(CaptureOptions, BadLinesAreRefusedWithAMessageNamingTheFault) {
  for (const RefusedCase& c : kRefused) {
    SCOPED_TRACE(c.line);
    const ParsedCommandLine parsed = parseCaptureOptions(words(c.line));
    EXPECT_NE(parsed.error.find(c.saying), std::string::npos) << "message: " << parsed.error;
  }
}

TEST(CaptureOptions, SamplesPartsAndJoinAreTakenAsGiven) {
  // Each value is kept as given, including --plan, which is only accepted together with --part.
  const ParsedCommandLine part = parseCaptureOptions(
      words("--from 0 --to 260.2 --size 2048x1536 --samples 64 --part 7/8 --plan parts"));
  ASSERT_EQ(part.error, "");
  EXPECT_EQ(part.options.mode, CaptureMode::Range);
  EXPECT_EQ(part.options.samples, 64);
  EXPECT_EQ(part.options.partIndex, 7);
  EXPECT_EQ(part.options.partCount, 8);
  EXPECT_TRUE(part.options.planOnly);
  EXPECT_EQ(part.options.output, "parts");

  // Without --samples and --part a range is one picture sample per pixel, not split.
  const ParsedCommandLine plain = parseCaptureOptions(words("--from 0 --to 1 frames"));
  ASSERT_EQ(plain.error, "");
  EXPECT_EQ(plain.options.samples, 1);
  // A partCount of 0, not 1, marks a range that is not split.
  EXPECT_EQ(plain.options.partCount, 0);

  // --join takes the parts folder as its value, and the output's .mkv extension chooses the
  // container just as it does for a range.
  const ParsedCommandLine join = parseCaptureOptions(words("--join shared/parts final.mkv"));
  ASSERT_EQ(join.error, "");
  EXPECT_EQ(join.options.mode, CaptureMode::Join);
  EXPECT_EQ(join.options.partsFolder, "shared/parts");
  EXPECT_EQ(join.options.output, "final.mkv");
  EXPECT_EQ(join.options.rangeOutput, RangeOutput::Mkv);
}

TEST(CaptureOptions, FramesAreNumberedFromShowTimeZeroToTheNearestFrame) {
  EXPECT_EQ(frameIndexAt(0.0, 60), 0);
  EXPECT_EQ(frameIndexAt(10.0, 60), 600);
  EXPECT_EQ(frameIndexAt(0.1, 30), 3);  // 0.1 * 30 is 3.0000000000000004 in double
  EXPECT_EQ(frameIndexAt(0.7, 10), 7);  // 0.7 * 10 is 7.000000000000001
  // 0.29 * 10 is 2.9, and the expected 3 shows rounding to the nearest frame, not truncation.
  EXPECT_EQ(frameIndexAt(0.29, 10), 3);
  // 3600 s at 1000 fps, the largest time and rate the parser accepts, gives 3,600,000, well inside
  // an int.
  EXPECT_EQ(frameIndexAt(3600.0, 1000), 3600000);
}

}  // namespace
