// The progress bar on standard error: a bar, the share done, items done of all, items per second
// and the time left. On a terminal it redraws one line a few times a second; into a file or pipe
// (a log) it writes a line each time another twentieth of the work is done, so a log gets twenty
// lines however long the work takes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// One line of the bar, for done of total items after elapsedSeconds.
std::string formatProgress(std::int64_t done, std::int64_t total, double elapsedSeconds,
                           const char* unit);

class ProgressBar {
 public:
  ProgressBar(std::int64_t total, const char* unit);
  // Shows done of total when enough time has passed (or, into a log, enough work was done) since
  // the last line.
  void update(std::int64_t done);
  // Shows the final count and ends the line.
  void finish(std::int64_t done);

 private:
  void show(std::int64_t done);

  std::int64_t total_;
  const char* unit_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastShown_;
  bool shownOnce_ = false;
  std::int64_t lastStep_ = 0;  // twentieths of the total done at the last line into a log
};
