// A range captured in parts, each on its own machine, and joined into one video. Part k of n
// renders frames [first + floor(k * F / n), first + floor((k + 1) * F / n)) of the range's F
// frames, so the parts cover every frame exactly once whatever n is. A part writes its frames as
// PNG files (lossless) into a folder of its own inside the parts folder, named by their frame
// numbers, and only when all of them are written a small record beside it that says what it
// holds: the record's presence is what makes a part finished. The join reads the records,
// checks that they belong to one capture and that every part is finished and whole, and only
// then makes the video.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PartSpan {
  std::int64_t first = 0;  // the part's first frame
  std::int64_t end = 0;    // one past its last
};

// Part `index` of `count` of the frames [first, end).
PartSpan partSpan(std::int64_t first, std::int64_t end, int index, int count);

// What a part holds; every part of one capture agrees on all but index and span.
struct PartRecord {
  int index = 0;
  int count = 0;
  std::int64_t rangeFirst = 0;  // the whole range's frames
  std::int64_t rangeEnd = 0;
  PartSpan span;
  int width = 0;
  int height = 0;
  int fps = 0;
  int samples = 1;
};

// "part-03-of-12": the part's folder inside the parts folder; its record is that name + ".done".
std::string partName(int index, int count);
std::string partFolder(const std::string& partsFolder, int index, int count);
std::string partRecordPath(const std::string& partsFolder, int index, int count);

// The record a part writes when it starts ("part-03-of-12.started"): a part run again keeps the
// frames an earlier attempt with the same record wrote (each written whole), so a preempted part
// goes on where it stopped.
std::string partStartedPath(const std::string& partsFolder, int index, int count);
// For each frame of the part's span, whether an earlier attempt of this very part left it whole.
std::vector<bool> framesLeftBefore(const std::string& partsFolder, const PartRecord& record);

// Picture names of a range: the frame number, one width for the whole range (six digits or
// more), so that they sort in frame order.
std::string frameFileName(std::int64_t frame, std::int64_t lastFrame);

// The record's text, and the record read back from it ("" or what is wrong with it).
std::string formatPartRecord(const PartRecord& record);
std::string parsePartRecord(const std::string& text, PartRecord* record);

// A capture whose parts are all there: the parts in order, each with its frames' files.
struct JoinPlan {
  PartRecord settings;  // the first part's record: the range, size, rate and samples
  std::vector<std::string> framePaths;  // every frame of the range, in order
};

// Checks the parts folder: every part of one capture finished (its record there), no part from
// another capture, each part's frames as its share of the range says, every picture present and
// of the capture's size, nothing else in a part's folder. "" and the plan, or one message that
// says what is wrong and what to do.
std::string planJoin(const std::string& partsFolder, JoinPlan* plan);
