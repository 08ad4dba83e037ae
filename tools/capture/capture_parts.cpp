// The arithmetic of parts, their records and the checks of the join.
#include "tools/capture/capture_parts.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tools/capture/png_decoder.h"

namespace {

namespace fs = std::filesystem;

// The first line of every record; parsePartRecord refuses any text whose first line is not exactly
// this.
constexpr const char* kRecordFirstLine = "intro_capture part";
constexpr const char* kRecordSuffix = ".done";

// Zero-pads to at least `width` digits and never cuts a longer number: 3 at width 2 gives "03",
// 123 at width 2 gives "123".
std::string digitsWide(std::int64_t value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(value));
  return text;
}

// The fields of a record that every part of one capture shares, as one line for messages.
std::string captureSettings(const PartRecord& r) {
  // The range is half-open, so the last frame shown is rangeEnd - 1.
  return std::to_string(r.count) + " parts of frames " + std::to_string(r.rangeFirst) + "-" +
         std::to_string(r.rangeEnd - 1) + " at " + std::to_string(r.width) + "x" +
         std::to_string(r.height) + ", " + std::to_string(r.fps) + " fps, " +
         std::to_string(r.samples) + " samples";
}

// Compares every field but index and span, the two that differ from part to part.
bool sameCapture(const PartRecord& a, const PartRecord& b) {
  return a.count == b.count && a.rangeFirst == b.rangeFirst && a.rangeEnd == b.rangeEnd &&
         a.width == b.width && a.height == b.height && a.fps == b.fps && a.samples == b.samples;
}

// Our own temporaries ("<name>.part-<pid>-<seal>"): a part being rendered again may leave them.
bool isTemporary(const std::string& name) { return name.find(".part-") != std::string::npos; }

// Lists at most the first ten numbers: thirteen missing parts 0-12 read "0, 1, 2, 3, 4, 5, 6, 7,
// 8, 9 and 3 more".
std::string describeNumbers(const std::vector<int>& numbers) {
  std::string text;
  for (std::size_t i = 0; i < numbers.size() && i < 10; ++i) {
    text += (i == 0 ? "" : ", ") + std::to_string(numbers[i]);
  }
  if (numbers.size() > 10) text += " and " + std::to_string(numbers.size() - 10) + " more";
  return text;
}

// Reads the records in the folder, keyed by their part number. "" or the fault.
std::string readRecords(const std::string& partsFolder, std::map<int, PartRecord>* records) {
  std::error_code error;
  // With an error_code a folder that cannot be opened sets `error` instead of throwing.
  fs::directory_iterator entries(partsFolder, error);
  if (error) return "cannot read the parts folder " + partsFolder + ": " + error.message();
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    // Only "part-….done" files are records; part folders (no extension) and ".started" files are
    // passed over.
    if (name.rfind("part-", 0) != 0 || entry.path().extension() != kRecordSuffix) continue;
    // A file that cannot be opened yields empty text, which parsePartRecord refuses as no part
    // record.
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    PartRecord record;
    if (std::string fault = parsePartRecord(text.str(), &record); !fault.empty()) {
      return "the part record " + entry.path().string() + " is damaged: " + fault;
    }
    // The name must be the one partName gives the record's own index and count, so a record copied
    // or renamed to another part is refused: index 3 of 12 must sit in part-03-of-12.done.
    if (name != partName(record.index, record.count) + kRecordSuffix) {
      return "the part record " + entry.path().string() + " is for part " +
             std::to_string(record.index) + " of " + std::to_string(record.count) +
             ", which is not its name";
    }
    // Parts of two splits of one folder can share an index (part-0-of-2, part-0-of-3): keeping
    // either would hide the other, whichever the folder happens to list first.
    if (const auto other = records->find(record.index); other != records->end()) {
      return partsFolder + " holds parts of different captures: " +
             partName(other->second.index, other->second.count) + " and " +
             partName(record.index, record.count) + "; keep one capture's parts in a folder";
    }
    (*records)[record.index] = record;
  }
  // Success may still leave `records` empty; planJoin reports that case.
  return "";
}

// Checks one finished part's folder against its record and adds its frames to the plan.
std::string checkPartFrames(const std::string& partsFolder, const PartRecord& record,
                            JoinPlan* plan) {
  const std::string folder = partFolder(partsFolder, record.index, record.count);
  const std::string which = "part " + std::to_string(record.index) + " of " +
                            std::to_string(record.count) + " (" + folder + ")";
  std::set<std::string> present;
  std::error_code error;
  // If the folder cannot be opened the iterator starts at its end, the loop is skipped and `error`
  // is reported just after; temporaries are left out so they never count as stray files.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (!isTemporary(name)) present.insert(name);
  }
  if (error) return "cannot read " + which + ": " + error.message();
  // Each expected frame is erased from `present` as it is found, so whatever remains after the
  // loop is a file beyond the part's frames.
  for (std::int64_t frame = record.span.first; frame < record.span.end; ++frame) {
    // The name's width comes from the whole range's last frame, so every part of one capture names
    // its pictures alike.
    const std::string name = frameFileName(frame, record.rangeEnd - 1);
    if (present.erase(name) == 0) {
      return which + " is marked finished but lacks frame " + name +
             ": render the part again";
    }
    const std::string path = (fs::path(folder) / name).string();
    std::uint32_t width = 0, height = 0;
    // Only the header is read here; the pixels are not decoded until the video is made.
    if (std::string fault = readPngSize(path, &width, &height); !fault.empty()) return fault;
    if (width != static_cast<std::uint32_t>(record.width) ||
        height != static_cast<std::uint32_t>(record.height)) {
      return path + " is " + std::to_string(width) + "x" + std::to_string(height) +
             ", not the capture's " + std::to_string(record.width) + "x" +
             std::to_string(record.height) + ": render the part again";
    }
    // Frames are appended in frame order, and planJoin visits parts in index order, so the list
    // follows the whole range.
    plan->framePaths.push_back(path);
  }
  if (!present.empty()) {
    // `present` is a sorted set, so the file named is the first of the leftovers by name.
    return which + " also holds " + *present.begin() +
           (present.size() > 1 ? " and " + std::to_string(present.size() - 1) + " more files"
                               : std::string()) +
           " beyond its frames " + std::to_string(record.span.first) + "-" +
           std::to_string(record.span.end - 1) +
           " (left from another capture?): empty the part's folder and render it again";
  }
  return "";
}

}  // namespace

// Floor division spreads the remainder: frames [0, 10) in 3 parts give [0, 3), [3, 6), [6, 10);
// part k's end and part k+1's first come from the same expression, so the spans always abut. Needs
// count >= 1.
PartSpan partSpan(std::int64_t first, std::int64_t end, int index, int count) {
  const std::int64_t frames = end - first;
  return {first + frames * index / count, first + frames * (index + 1) / count};
}

// The index is padded to the digits of count - 1 so names sort by index: count 12 gives
// "part-03-of-12", count 10 gives "part-3-of-10".
std::string partName(int index, int count) {
  const int width = static_cast<int>(std::to_string(count - 1).size());
  return "part-" + digitsWide(index, width) + "-of-" + std::to_string(count);
}

std::string partFolder(const std::string& partsFolder, int index, int count) {
  return (fs::path(partsFolder) / partName(index, count)).string();
}

std::string partRecordPath(const std::string& partsFolder, int index, int count) {
  return partFolder(partsFolder, index, count) + kRecordSuffix;
}

std::string partStartedPath(const std::string& partsFolder, int index, int count) {
  return partFolder(partsFolder, index, count) + ".started";
}

// All false unless the ".started" file reads back as exactly this record's text; then a frame
// counts as left only if its PNG header reads and gives the record's size.
std::vector<bool> framesLeftBefore(const std::string& partsFolder, const PartRecord& record) {
  std::vector<bool> left(static_cast<std::size_t>(record.span.end - record.span.first), false);
  std::ifstream in(partStartedPath(partsFolder, record.index, record.count));
  std::stringstream started;
  started << in.rdbuf();
  // Pictures of other settings (another size, rate or sample count) are rendered anew.
  if (!in || started.str() != formatPartRecord(record)) return left;
  const std::string folder = partFolder(partsFolder, record.index, record.count);
  for (std::int64_t frame = record.span.first; frame < record.span.end; ++frame) {
    std::uint32_t width = 0, height = 0;
    const std::string path =
        (fs::path(folder) / frameFileName(frame, record.rangeEnd - 1)).string();
    // The vector is indexed from the span's first frame: frame span.first + 2 is entry 2.
    left[static_cast<std::size_t>(frame - record.span.first)] =
        readPngSize(path, &width, &height).empty() &&
        width == static_cast<std::uint32_t>(record.width) &&
        height == static_cast<std::uint32_t>(record.height);
  }
  return left;
}

std::string frameFileName(std::int64_t frame, std::int64_t lastFrame) {
  // At least six digits, more when the last frame needs them: frame 42 of a range ending at 999 is
  // "000042.png", of one ending at 1234567 "0000042.png".
  const int digits = std::max<int>(6, static_cast<int>(std::to_string(lastFrame).size()));
  return digitsWide(frame, digits) + ".png";
}

// One key per line in a fixed order; framesLeftBefore compares ".started" against this text byte
// for byte, so any change here makes earlier attempts' frames be rendered anew.
std::string formatPartRecord(const PartRecord& r) {
  std::ostringstream text;
  text << kRecordFirstLine << "\n"
       << "part " << r.index << " " << r.count << "\n"
       << "range " << r.rangeFirst << " " << r.rangeEnd << "\n"
       << "frames " << r.span.first << " " << r.span.end << "\n"
       << "size " << r.width << " " << r.height << "\n"
       << "fps " << r.fps << "\n"
       << "samples " << r.samples << "\n";
  return text.str();
}

std::string parsePartRecord(const std::string& text, PartRecord* r) {
  std::istringstream in(text);
  std::string line;
  // Empty or foreign text fails here before any field is read.
  if (!std::getline(in, line) || line != kRecordFirstLine) return "it is no part record";
  std::set<std::string> seen;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    // An empty line leaves `key` empty and an unknown key matches no branch; either keeps `read`
    // false and fails.
    fields >> key;
    bool read = false;
    // Values beyond the expected ones on a line are ignored; a repeated key overwrites the earlier
    // value without growing `seen`.
    if (key == "part") read = static_cast<bool>(fields >> r->index >> r->count);
    if (key == "range") read = static_cast<bool>(fields >> r->rangeFirst >> r->rangeEnd);
    if (key == "frames") read = static_cast<bool>(fields >> r->span.first >> r->span.end);
    if (key == "size") read = static_cast<bool>(fields >> r->width >> r->height);
    if (key == "fps") read = static_cast<bool>(fields >> r->fps);
    if (key == "samples") read = static_cast<bool>(fields >> r->samples);
    if (!read) return "cannot read the line '" + line + "'";
    seen.insert(key);
  }
  // Unknown keys were already refused, so six distinct keys means each of the six appeared at
  // least once.
  if (seen.size() != 6) return "it lacks lines";
  // A range of at least `count` frames gives every part at least one frame under partSpan; the
  // span itself is checked later, against the share planJoin computes.
  if (r->count < 1 || r->index < 0 || r->index >= r->count || r->rangeEnd - r->rangeFirst < r->count ||
      r->width < 1 || r->height < 1 || r->fps < 1 || r->samples < 1) {
    return "its values are out of range";
  }
  return "";
}

std::string planJoin(const std::string& partsFolder, JoinPlan* plan) {
  std::map<int, PartRecord> records;
  if (std::string fault = readRecords(partsFolder, &records); !fault.empty()) return fault;
  if (records.empty()) {
    return "no finished part in " + partsFolder +
           ": a part leaves part-K-of-N.done there once all its frames are written";
  }
  // The map is ordered by index, so this is the lowest-numbered part, and every other record is
  // measured against it.
  const PartRecord& first = records.begin()->second;
  for (const auto& [index, record] : records) {
    if (!sameCapture(record, first)) {
      return partsFolder + " holds parts of different captures: " +
             partName(first.index, first.count) + " is one of " + captureSettings(first) + ", " +
             partName(record.index, record.count) + " one of " + captureSettings(record) +
             "; keep one capture's parts in a folder";
    }
  }
  std::vector<int> missing;
  // Every index is below the shared count (parsePartRecord checks it), so `missing` holds exactly
  // the parts absent from the folder.
  for (int k = 0; k < first.count; ++k) {
    if (records.count(k) == 0) missing.push_back(k);
  }
  if (!missing.empty()) {
    return std::to_string(missing.size()) + " of the " + std::to_string(first.count) +
           " parts in " + partsFolder + " are not finished (part " + describeNumbers(missing) +
           "): render them, then join";
  }
  plan->settings = first;
  plan->framePaths.clear();
  // The frame the next part must start at; it moves to each share's end, keeping the shares
  // contiguous from rangeFirst.
  std::int64_t next = first.rangeFirst;
  for (const auto& [index, record] : records) {
    // Each part must hold its own share: no frame of the range left out, none twice.
    const PartSpan share = partSpan(first.rangeFirst, first.rangeEnd, index, first.count);
    if (record.span.first != share.first || record.span.end != share.end || share.first != next) {
      return partName(index, first.count) + " holds frames " + std::to_string(record.span.first) +
             "-" + std::to_string(record.span.end - 1) + ", not its share " +
             std::to_string(share.first) + "-" + std::to_string(share.end - 1) +
             " of the range: render it again";
    }
    next = share.end;
    // Frames are checked only after the span matched, and a part's paths are added only while its
    // checks hold.
    if (std::string fault = checkPartFrames(partsFolder, record, plan); !fault.empty()) {
      return fault;
    }
  }
  return "";
}
