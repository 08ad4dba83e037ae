// Progress on standard error, throttled so that writing it costs nothing next to a frame.
#include "tools/capture/progress_bar.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kBarWidth = 30;               // characters between the brackets
constexpr double kTerminalInterval = 0.25;  // seconds between redraws on a terminal
constexpr std::int64_t kLogSteps = 20;      // lines into a file or pipe: one per 5 % done

std::string clockText(double seconds) {
  const long total = std::lround(seconds);
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  }
  return text;
}

}  // namespace

std::string formatProgress(std::int64_t done, std::int64_t total, double elapsedSeconds,
                           const char* unit) {
  const double fraction = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1;
  const int filled = static_cast<int>(fraction * kBarWidth);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kBarWidth, '.');
  char text[160];
  const int written =
      std::snprintf(text, sizeof text, "[%s] %3d%%  %lld/%lld %s", bar.c_str(),
                    static_cast<int>(fraction * 100), static_cast<long long>(done),
                    static_cast<long long>(total), unit);
  std::string line(text, static_cast<std::size_t>(written));
  if (done > 0 && elapsedSeconds > 0.0) {
    const double rate = static_cast<double>(done) / elapsedSeconds;
    std::snprintf(text, sizeof text, "  %.1f %s/s  %s left", rate, unit,
                  clockText(static_cast<double>(total - done) / rate).c_str());
    line += text;
  }
  return line;
}

ProgressBar::ProgressBar(std::int64_t total, const char* unit)
    : total_(total),
      unit_(unit),
      terminal_(isatty(STDERR_FILENO) != 0),
      start_(std::chrono::steady_clock::now()),
      lastShown_(start_) {}

void ProgressBar::update(std::int64_t done) {
  if (!terminal_) {
    const std::int64_t step = total_ > 0 ? done * kLogSteps / total_ : kLogSteps;
    if (step <= lastStep_ || step >= kLogSteps) return;  // the last line is finish()'s
    lastStep_ = step;
    show(done);
    return;
  }
  const double sinceLast =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - lastShown_).count();
  if (shownOnce_ && sinceLast < kTerminalInterval) return;
  show(done);
}

void ProgressBar::finish(std::int64_t done) {
  show(done);
  if (terminal_) std::fputc('\n', stderr);
}

void ProgressBar::show(std::int64_t done) {
  const auto now = std::chrono::steady_clock::now();
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const std::string line = formatProgress(done, total_, elapsed, unit_);
  // On a terminal the line is redrawn in place; the trailing blanks wipe a longer old line.
  if (terminal_) {
    std::fprintf(stderr, "\r%s   ", line.c_str());
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  std::fflush(stderr);
  lastShown_ = now;
  shownOnce_ = true;
}
