// A range split in parts and joined: the parts cover every frame once for any count, and the
// join refuses, with a message naming the fault, every folder of parts that is not one whole
// capture.
#include "tools/capture/capture_parts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/os/file_replace.h"
#include "tools/capture/png_writer.h"

namespace {

namespace fs = std::filesystem;

// For two first frames, several range lengths and several part counts, each part must start where
// the one before ended and hold at least one frame, and the last must end at first + frames.
// Counts above the frame count are skipped because some part would then be empty. For example, 7
// frames in 3 parts can only be shared 2, 2, 3.
TEST(CaptureParts, PartsCoverEveryFrameOnceInOrder) {
  for (std::int64_t first : {0, 7}) {
    for (std::int64_t frames : {1, 2, 7, 100, 15617}) {
      for (int count : {1, 2, 3, 7, 64, 1000}) {
        if (count > frames) continue;
        SCOPED_TRACE(std::to_string(frames) + " frames in " + std::to_string(count) + " parts");
        // smallest starts at frames, since no single part can be longer than the whole range.
        std::int64_t next = first, smallest = frames, largest = 0;
        for (int k = 0; k < count; ++k) {
          const PartSpan span = partSpan(first, first + frames, k, count);
          ASSERT_EQ(span.first, next);
          ASSERT_GT(span.end, span.first);
          smallest = std::min(smallest, span.end - span.first);
          largest = std::max(largest, span.end - span.first);
          next = span.end;
        }
        EXPECT_EQ(next, first + frames);
        EXPECT_LE(largest - smallest, 1);  // shares as even as whole frames allow
      }
    }
  }
}

// Comparing the formatted text of both records checks every field that formatPartRecord writes.
// partName pads the index to the count's width: 3 of 12 becomes "03", and 0 of 1 stays "0". Text
// that lacks the record's opening line, or has that line with too little after it, is refused with
// a non-empty message.
TEST(CaptureParts, RecordsReadBackAsWritten) {
  PartRecord record;
  record.index = 11;
  record.count = 12;
  record.rangeFirst = 600;
  record.rangeEnd = 15617;
  record.span = partSpan(600, 15617, 11, 12);
  record.width = 3840;
  record.height = 2160;
  record.fps = 60;
  record.samples = 16;
  PartRecord back;
  ASSERT_EQ(parsePartRecord(formatPartRecord(record), &back), "");
  EXPECT_EQ(formatPartRecord(back), formatPartRecord(record));
  EXPECT_EQ(partName(3, 12), "part-03-of-12");
  EXPECT_EQ(partName(0, 1), "part-0-of-1");
  EXPECT_NE(parsePartRecord("intro_capture part\npart 1 2\n", &back), "");
  EXPECT_NE(parsePartRecord("something else\n", &back), "");
}

// A finished capture of frames 5 to 11 in three parts at 4x2 pixels, in a folder of its own.
class JoinPlanTest : public ::testing::Test {
 public:
  // Frames 5 to 11, with kEnd one past the last, shared as 5-6, 7-8 and 9-11.
  static constexpr std::int64_t kFirst = 5, kEnd = 12;
  static constexpr int kParts = 3, kWidth = 4, kHeight = 2;

  // The folder is named by process id and cleared first, so a leftover from an earlier run with
  // the same id cannot mix in.
  void SetUp() override {
    folder = fs::path(::testing::TempDir()) /
             ("capture_parts_" + std::to_string(platform::currentProcessId()));
    fs::remove_all(folder);
    for (int k = 0; k < kParts; ++k) writePart(k, kParts, partSpan(kFirst, kEnd, k, kParts));
  }
  void TearDown() override { fs::remove_all(folder); }

  // Frames first, record last. Damages show that a part without a record counts as unfinished. The
  // record always states kWidth and the whole range 5-11, so a frame drawn at another width
  // disagrees with its record.
  void writePart(int index, int count, PartSpan span, int width = kWidth) {
    fs::create_directories(partFolder(folder.string(), index, count));
    for (std::int64_t frame = span.first; frame < span.end; ++frame) writeFrame(index, count, frame, width);
    PartRecord record;
    record.index = index;
    record.count = count;
    record.rangeFirst = kFirst;
    record.rangeEnd = kEnd;
    record.span = span;
    record.width = kWidth;
    record.height = kHeight;
    record.fps = 10;
    record.samples = 4;
    std::ofstream(partRecordPath(folder.string(), index, count)) << formatPartRecord(record);
  }
  // Every byte is the frame number's low byte, so no two frames here are alike. An ASSERT failure
  // returns only from this helper, not from the test.
  void writeFrame(int index, int count, std::int64_t frame, int width = kWidth) {
    const std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * kHeight * 4,
                                         static_cast<std::uint8_t>(frame));
    ASSERT_EQ(writePng(framePath(index, count, frame), width, kHeight, rgba.data(),
                       PngChannels::Rgb),
              "");
  }
  // kEnd - 1 is the last frame, so each name takes the width of the largest frame number, such as
  // 000008.png.
  std::string framePath(int index, int count, std::int64_t frame) const {
    return (fs::path(partFolder(folder.string(), index, count)) / frameFileName(frame, kEnd - 1))
        .string();
  }

  fs::path folder;
};

// planJoin must pass over the ".part-" temporary beside frame 9 and list each frame from the part
// whose share holds it.
TEST_F(JoinPlanTest, AWholeCaptureGivesEveryFrameInOrder) {
  // A temporary of a part being rendered again is no frame of it.
  std::ofstream(framePath(1, kParts, 9) + ".part-4711-0123456789ab") << "half a picture";
  JoinPlan plan;
  ASSERT_EQ(planJoin(folder.string(), &plan), "");
  EXPECT_EQ(plan.settings.width, kWidth);
  EXPECT_EQ(plan.settings.samples, 4);
  std::vector<std::string> expected;
  for (std::int64_t frame = kFirst; frame < kEnd; ++frame) {
    const int part = frame < 7 ? 0 : frame < 9 ? 1 : 2;  // shares 5-6, 7-8, 9-11
    expected.push_back(framePath(part, kParts, frame));
  }
  EXPECT_EQ(plan.framePaths, expected);
}

// One change made to a whole capture, and a fragment of the refusal it must cause.
struct Damage {
  const char* what;
  std::function<void(JoinPlanTest*)> apply;
  const char* saying;
};

TEST_F(JoinPlanTest, IncompleteOrMixedPartsAreRefused) {
  const Damage damages[] = {
      {"a part unfinished", [](JoinPlanTest* t) { fs::remove(partRecordPath(t->folder.string(), 1, kParts)); },
       "1 of the 3 parts in"},
      {"a frame missing", [](JoinPlanTest* t) { fs::remove(t->framePath(1, kParts, 8)); },
       "lacks frame 000008.png"},
      {"a frame beyond the part's share",
       [](JoinPlanTest* t) { t->writeFrame(0, kParts, 7); }, "also holds 000007.png"},
      {"a frame of another size",
       [](JoinPlanTest* t) { t->writeFrame(2, kParts, 10, 2); }, "is 2x2, not the capture's 4x2"},
      {"a frame that is no picture",
       [](JoinPlanTest* t) { std::ofstream(t->framePath(2, kParts, 11)) << "text"; },
       "not a PNG file"},
      {"a part of a split in two",
       [](JoinPlanTest* t) { t->writePart(0, 2, partSpan(kFirst, kEnd, 0, 2)); },
       "holds parts of different captures"},
      {"a part with another part's frames",
       [](JoinPlanTest* t) { t->writePart(1, kParts, {6, 9}); }, "not its share 7-8"},
      {"a damaged record",
       [](JoinPlanTest* t) { std::ofstream(partRecordPath(t->folder.string(), 2, kParts)) << "intro_capture part\nsize 4\n"; },
       "is damaged"},
      {"no part at all",
       [](JoinPlanTest* t) {
         // With every record gone, no part is finished, which is refused in other words than one
         // unfinished part.
         for (int k = 0; k < kParts; ++k) fs::remove(partRecordPath(t->folder.string(), k, kParts));
       },
       "no finished part"},
  };
  // gtest runs SetUp and TearDown once per test, so each damage calls them itself to start from a
  // fresh, complete capture; otherwise the damages would add up.
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    TearDown();
    SetUp();
    damage.apply(this);
    JoinPlan plan;
    const std::string refusal = planJoin(folder.string(), &plan);
    EXPECT_NE(refusal.find(damage.saying), std::string::npos) << refusal;
  }
}

}  // namespace
