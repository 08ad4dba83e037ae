// The progress bar on standard error: a bar, frames done of all, frames per second and the time
// left. On a terminal it redraws one line; into a file or pipe it writes a line now and then.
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
  // Shows done of total when enough time has passed since the last line.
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
};
