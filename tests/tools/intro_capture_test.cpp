// intro_capture run as a program, small and short: refusals of bad command lines, the same frame
// whichever way it is reached, and videos checked with ffprobe and ffmpeg for their frame count
// and for a sound track that is the song cut to the same range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/texture_images.h"
#include "platform/os/file_replace.h"
#include "tests/support/creation_refused.h"
#include "tests/support/run_command.h"
#include "tests/tools/png_reader.h"
#include "tools/capture/song_audio.h"

namespace {

namespace fs = std::filesystem;

using RunResult = testing_support::CommandResult;
using testing_support::runCommand;

// Always as on a machine without any display: a hidden window on a shared X display would carry
// the show's title, which other tests look for (tests/tools/capture_with_display.sh covers
// capturing beside a display).
// workingFolder: where relative output names lie ("" for the test's own).
RunResult runCapture(const std::string& arguments, const std::string& workingFolder = "") {
  const std::string command = testing_support::withoutDisplay(
      testing_support::builtProgram("intro_capture") + " " + arguments);
  return runCommand(workingFolder.empty() ? command
                                          : testing_support::inFolder(workingFolder, command));
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool haveFfmpeg() {
  return runCommand("ffmpeg -version").exitCode == 0 &&
         runCommand("ffprobe -version").exitCode == 0;
}

// ffprobe's durations: seconds ("1.000000") or a tag in hours, minutes and seconds
// ("00:00:01.000000000"); "N/A" lines are passed over. -1 when there is none.
double parseDuration(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    int hours = 0, minutes = 0;
    double seconds = 0.0;
    if (std::sscanf(line.c_str(), "%d:%d:%lf", &hours, &minutes, &seconds) == 3) {
      return hours * 3600.0 + minutes * 60.0 + seconds;
    }
    if (std::sscanf(line.c_str(), "%lf", &seconds) == 1) return seconds;
  }
  return -1.0;
}

std::vector<std::string> leftoverParts(const fs::path& folder) {
  std::vector<std::string> parts;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().string().find(".part") != std::string::npos) {
      parts.push_back(entry.path().string());
    }
  }
  return parts;
}

class IntroCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs of several checkouts on one machine apart.
    folder = fs::path(::testing::TempDir()) /
             ("intro_capture_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
              "_" + std::to_string(platform::currentProcessId()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(folder);
  }
  std::string at(const std::string& name) const { return (folder / name).string(); }

  fs::path folder;
};

struct RefusedLine {
  const char* arguments;
  const char* saying;
};

const RefusedLine kRefusedLines[] = {
    {"", "nothing to do"},
    {"--frame soon out.png", "not 'soon'"},
    {"--frame 1 --size 64by48 out.png", "WIDTHxHEIGHT"},
    {"--from 2 --to 1 frames", "holds no frame"},
    {"--from 0 --to 1 --fps 0 clip.mp4", "--fps"},
    {"--frame 1 --bogus out.png", "unknown option --bogus"},
};

TEST_F(IntroCaptureTest, BadCommandLinesExitWithCode2AndAMessage) {
  for (const RefusedLine& line : kRefusedLines) {
    SCOPED_TRACE(line.arguments);
    const RunResult run = runCapture(line.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find(line.saying), std::string::npos) << run.output;
  }
  // Help is given whatever else the line holds; help that cannot be written is a failure.
  for (const char* line : {"--help", "--frame soon --help", "--bogus -h"}) {
    SCOPED_TRACE(line);
    const RunResult help = runCapture(line);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("Usage:"), std::string::npos) << help.output;
  }
#ifndef _WIN32
  EXPECT_EQ(runCapture("--help >/dev/full").exitCode, 1);
#endif
}

// Outputs that cannot be made: exit code 1 (a file that cannot be made), before any work.
TEST_F(IntroCaptureTest, UnwritableOutputsAreRefusedFirst) {
  fs::create_directories(folder / "taken.mp4");
  fs::create_directories(folder / "taken.png");
  std::ofstream(folder / "plain") << "a file, not a folder";
  struct Case {
    std::string arguments;
    std::string saying;
  };
  const Case cases[] = {
#ifndef _WIN32
      // The Windows pass has no ffmpeg.exe, and a missing ffmpeg is reported before the output.
      {"--from 0 --to 1 " + at("taken.mp4"), "cannot create " + at("taken.mp4") + ": Is a directory"},
#endif
      {"--frame 5 " + at("taken.png"), "cannot create " + at("taken.png") + ": Is a directory"},
      {"--wav " + at("plain/song.wav"),
       "cannot create " + at("plain/song.wav") + ": " + systemReasonForCreating(at("plain/song.wav"))},
      {"--from 0 --to 1 " + at("plain/frames"), "cannot make the folder " + at("plain/frames")},
      {"--frame 1 /no/such/folder/out.png", "cannot create /no/such/folder/out.png: No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const RunResult run = runCapture(c.arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(c.saying), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Rendering"), std::string::npos) << run.output;
  }
  EXPECT_TRUE(fs::is_directory(folder / "taken.mp4"));
  EXPECT_TRUE(leftoverParts(folder).empty());
}

TEST_F(IntroCaptureTest, AFrameComesOutTheSameHoweverItIsReached) {
  // Frame 15 at 10 fps, after the first scene boundary: alone (the frames before it stepped
  // without drawing), twice, and within a range where every frame is drawn.
  const RunResult alone = runCapture("--frame 1.5 --fps 10 --size 64x48 " + at("alone.png"));
  ASSERT_EQ(alone.exitCode, 0) << alone.output;
  const RunResult again = runCapture("--frame 1.5 --fps 10 --size 64x48 " + at("again.png"));
  ASSERT_EQ(again.exitCode, 0) << again.output;
  const RunResult range = runCapture("--from 0 --to 1.6 --fps 10 --size 64x48 " + at("frames"));
  ASSERT_EQ(range.exitCode, 0) << range.output;

  const std::string picture = readBytes(folder / "alone.png");
  ASSERT_FALSE(picture.empty());
  EXPECT_EQ(readBytes(folder / "again.png"), picture);
  EXPECT_EQ(readBytes(folder / "frames" / "000015.png"), picture);
  EXPECT_NE(readBytes(folder / "frames" / "000014.png"), picture);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "frames"), fs::directory_iterator()), 16);
  EXPECT_TRUE(leftoverParts(folder / "frames").empty());
}

// Names keep one width across a range, so that they sort in frame order past frame 999,999.
TEST_F(IntroCaptureTest, FrameNamesOfARangeShareOneWidth) {
  const RunResult run =
      runCapture("--from 999.998 --to 1000.001 --fps 1000 --size 16x16 " + at("frames"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder / "frames")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"0999998.png", "0999999.png", "1000000.png"}));
}

struct VideoCase {
  const char* name;
  const char* size;
  int width, height;  // of the video: odd sides grow by one
};

// Names that ffmpeg would read as a protocol, given relative to the working folder: they must
// still be files of that name.
const VideoCase kVideoCases[] = {
    {"pipe:1.mp4", "64x48", 64, 48},
    {"data:x.mkv", "65x49", 66, 50},
};

TEST_F(IntroCaptureTest, AShortVideoHasItsFramesAndTheSongOfTheSameRange) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  constexpr int kFps = 10;
  constexpr double kFrom = 0.5, kTo = 1.5;  // 10 frames, 1 s of sound
  for (const VideoCase& c : kVideoCases) {
    SCOPED_TRACE(c.name);
    const std::string video = at(c.name);
    const RunResult run = runCapture(
        "--from 0.5 --to 1.5 --fps 10 --size " + std::string(c.size) + " " + c.name,
        folder.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(leftoverParts(folder).empty());

    const RunResult frames = runCommand(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=nb_read_frames,width,height,avg_frame_rate -of csv=p=0 " +
        video);
    EXPECT_EQ(frames.output, std::to_string(c.width) + "," + std::to_string(c.height) + ",10/1," +
                                 std::to_string(static_cast<int>((kTo - kFrom) * kFps)) + "\n");

    // The mp4 muxer states the sound's length; Matroska keeps it as a tag.
    const RunResult duration = runCommand(
        "ffprobe -v error -select_streams a:0 -show_entries stream=duration:stream_tags=DURATION "
        "-of default=nw=1:nk=1 " +
        video);
    const double seconds = parseDuration(duration.output);
    EXPECT_NEAR(seconds, kTo - kFrom, 0.02) << duration.output;
  }

  // The lossless sound track is the song's own samples from 0.5 s on, in step with the frames.
  const fs::path raw = folder / "sound.f32";
  ASSERT_EQ(runCommand("ffmpeg -v error -i " + at("data:x.mkv") + " -map 0:a:0 -f f32le -ac 2 " +
                       raw.string())
                .exitCode,
            0);
  const std::string bytes = readBytes(raw);
  const std::vector<float> song =
      renderSongSamples(songSampleAtFrame(5, kFps), songSampleAtFrame(15, kFps));
  ASSERT_GT(*std::max_element(song.begin(), song.end()), 0.01f) << "the stretch is silent";
  ASSERT_EQ(bytes.size(), song.size() * sizeof(float));
  std::vector<float> decoded(song.size());
  std::memcpy(decoded.data(), bytes.data(), bytes.size());
  double worst = 0.0;
  for (std::size_t i = 0; i < song.size(); ++i) {
    worst = std::max(worst, static_cast<double>(std::fabs(decoded[i] - song[i])));
  }
  EXPECT_LT(worst, 1e-4);
}

// Root mean square difference of the colour channels of two pictures of one size.
double rmsDifference(const DecodedPng& a, const DecodedPng& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    const double d = static_cast<double>(a.pixels[i]) - b.pixels[i];
    sum += d * d;
  }
  return std::sqrt(sum / static_cast<double>(a.pixels.size()));
}

TEST_F(IntroCaptureTest, SupersampledFramesComeCloserToManySamplesPerPixel) {
  // A world at 12 s, small: its edges and fine detail alias at one sample per pixel. 64 samples
  // stand for the true picture.
  std::vector<DecodedPng> pictures;
  for (int samples : {1, 4, 64}) {
    const std::string name = "s" + std::to_string(samples) + ".png";
    const RunResult run = runCapture("--frame 12 --size 64x48 --samples " +
                                     std::to_string(samples) + " " + at(name));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    pictures.push_back(decodePng(at(name)));
    ASSERT_EQ(pictures.back().fault, "");
    ASSERT_EQ(pictures.back().width, 64u);
    ASSERT_EQ(pictures.back().height, 48u);
  }
  const double plain = rmsDifference(pictures[0], pictures[2]);
  const double four = rmsDifference(pictures[1], pictures[2]);
  ASSERT_GT(plain, 2.0) << "the frame has nothing to smooth";
  EXPECT_LT(four, 0.6 * plain) << "1 sample: " << plain << ", 4 samples: " << four;
}

// A video's frames (RGB) and sound (float samples), decoded.
struct DecodedVideo {
  std::string frames, sound;
};
DecodedVideo decodeVideo(const std::string& video) {
  EXPECT_EQ(runCommand("ffmpeg -v error -i " + video +
                       " -map 0:v:0 -f rawvideo -pix_fmt rgb24 -y " + video + ".rgb -map 0:a:0 "
                       "-f f32le -y " + video + ".f32")
                .exitCode,
            0);
  return {readBytes(video + ".rgb"), readBytes(video + ".f32")};
}

TEST_F(IntroCaptureTest, PartsJoinIntoTheVideoOfOneCapture) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  // 12 frames in 5 parts of 2 or 3, anti-aliased, across the first scene boundary.
  const std::string range = "--from 0.5 --to 1.7 --fps 10 --size 64x48 --samples 4 ";
  const std::string parts = at("parts");
  // What a part on another machine is writing: its process id means nothing here, so no part
  // may take it for a leftover of a killed run.
  fs::create_directories(folder / "parts");
  const std::string elsewhere =
      platform::temporaryNameFor((folder / "parts" / "part-3-of-5.done").string(), "", 999999);
  std::ofstream(elsewhere) << "being written on another machine";
  for (int k = 4; k >= 0; --k) {  // in any order
    const RunResult run = runCapture(range + "--part " + std::to_string(k) + "/5 " + parts);
    ASSERT_EQ(run.exitCode, 0) << run.output;
  }
  EXPECT_TRUE(fs::exists(elsewhere));
  // A part run again after it stopped keeps the frames it wrote and draws the rest.
  fs::remove(folder / "parts" / "part-2-of-5" / "000010.png");
  fs::remove(folder / "parts" / "part-2-of-5.done");
  const RunResult again = runCapture(range + "--part 2/5 " + parts);
  ASSERT_EQ(again.exitCode, 0) << again.output;
  EXPECT_NE(again.output.find("Keeping 2 frames"), std::string::npos) << again.output;
  EXPECT_NE(again.output.find("Wrote 1 frames"), std::string::npos) << again.output;

  const RunResult one = runCapture(range + at("one.mkv"));
  ASSERT_EQ(one.exitCode, 0) << one.output;

  // A join that finds a part unfinished is refused before any work and keeps the older video.
  std::ofstream(folder / "joined.mkv") << "an older video";
  fs::rename(folder / "parts" / "part-3-of-5.done", folder / "parts" / "aside");
  const RunResult refused = runCapture("--join " + parts + " " + at("joined.mkv"));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.output.find("1 of the 5 parts in " + parts + " are not finished (part 3)"),
            std::string::npos)
      << refused.output;
  EXPECT_EQ(refused.output.find("Rendering"), std::string::npos) << refused.output;
  EXPECT_EQ(readBytes(folder / "joined.mkv"), "an older video");

  fs::rename(folder / "parts" / "aside", folder / "parts" / "part-3-of-5.done");
  const RunResult join = runCapture("--join " + parts + " " + at("joined.mkv"));
  ASSERT_EQ(join.exitCode, 0) << join.output;
  EXPECT_TRUE(leftoverParts(folder).empty());
  const DecodedVideo expected = decodeVideo(at("one.mkv"));
  ASSERT_EQ(expected.frames.size(), 12u * 64 * 48 * 3);
  ASSERT_EQ(expected.sound.size(), 2u * songSampleAtFrame(12, 10) * sizeof(float));
  const DecodedVideo joined = decodeVideo(at("joined.mkv"));
  EXPECT_TRUE(joined.frames == expected.frames);
  EXPECT_TRUE(joined.sound == expected.sound);

  // A plan prints the part's frames and touches nothing.
  const RunResult plan = runCapture(range + "--part 1/5 --plan " + at("planned"));
  EXPECT_EQ(plan.exitCode, 0);
  EXPECT_NE(plan.output.find("part 1 of 5: frames 7 to 8 (2 of the range's 12)"),
            std::string::npos)
      << plan.output;
  EXPECT_FALSE(fs::exists(folder / "planned"));
}

TEST_F(IntroCaptureTest, TexturesAreTheShowsImagesNamedByIndex) {
  const RunResult run = runCapture("--textures " + at("textures"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> expected;
  for (int index : kShowTextureOrder) expected.push_back(std::to_string(index) + ".png");
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(folder / "textures")) {
    written.push_back(entry.path().filename().string());
  }
  std::sort(expected.begin(), expected.end());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, expected);

  // A generated image and a card, late in the random sequence: texel for texel, alpha included.
  for (int index : {32, 17}) {
    SCOPED_TRACE(index);
    const DecodedPng png =
        decodePng((folder / "textures" / (std::to_string(index) + ".png")).string());
    ASSERT_EQ(png.fault, "");
    EXPECT_EQ(png.width, 2048u);
    EXPECT_EQ(png.height, 2048u);
    EXPECT_EQ(png.colourType, 6);
    const std::vector<std::uint32_t> image = textureImage(index);
    ASSERT_EQ(png.pixels.size(), image.size() * 4);
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < image.size(); ++i) {
      const std::uint32_t texel =
          std::uint32_t{png.pixels[4 * i]} | std::uint32_t{png.pixels[4 * i + 1]} << 8 |
          std::uint32_t{png.pixels[4 * i + 2]} << 16 | std::uint32_t{png.pixels[4 * i + 3]} << 24;
      mismatches += texel != image[i];
    }
    EXPECT_EQ(mismatches, 0u);
  }
}

}  // namespace
