// intro_song: renders the show's song to a WAV file without a window, a GPU or an audio device.
//
//   intro_song OUT.wav [--stems DIR]
//
// OUT.wav receives the whole song as the show plays it: 32-bit float stereo at 44,100 frames per
// second, exactly 11,478,528 frames. With --stems, DIR also receives track_00.wav to
// track_12.wav: the song rendered with only that track's voice feeding the global instrument,
// which is how each instrument sounds in the mix (with its share of the reverberation). A
// progress bar goes to standard error.
//
// Every file is written under a temporary name and replaces the old one only when complete:
// Ctrl-C, a hang-up, a kill or a full disk leave the files that were there before.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/file_replace.h"
#include "platform/os/interrupt.h"
#include "synth/song_check.h"
#include "synth/synth.h"
#include "synth/wav_file.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] =
    "Usage: intro_song OUT.wav [--stems DIR]\n"
    "Renders the song to OUT.wav: 32-bit float stereo, 44,100 Hz, 11,478,528 frames.\n"
    "  --stems DIR  also write DIR/track_00.wav to DIR/track_12.wav, each the song with only\n"
    "               that track feeding the global instrument\n"
    "  --help       show this text\n";

struct Options {
  std::string output;
  std::string stemDirectory;
};

// Parses the command line; an empty message means success.
std::string parseArguments(int argc, char** argv, Options& options, bool& help) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      help = true;
    } else if (argument == "--stems") {
      if (i + 1 >= argc) return "--stems needs a directory";
      if (!options.stemDirectory.empty()) return "--stems given twice";
      options.stemDirectory = argv[++i];
      if (options.stemDirectory.empty()) return "--stems needs a directory";
    } else if (!argument.empty() && argument[0] == '-') {
      return "unknown option " + argument;
    } else if (options.output.empty()) {
      options.output = argument;
    } else {
      return "more than one output file: " + options.output + " and " + argument;
    }
  }
  if (!help && options.output.empty()) return "no output file given";
  return {};
}

// One render of the song into one file, a tick at a time.
struct Job {
  std::string path;
  std::uint32_t mixedTracks = synth::kAllTracks;
  std::string error;
};

class ProgressBar {
 public:
  explicit ProgressBar(std::uint64_t total) : total_(total) {}
  void add(std::uint64_t done) { done_.fetch_add(done, std::memory_order_relaxed); }
  void draw(bool last) {
    constexpr int kWidth = 40;
    const std::uint64_t done = std::min(done_.load(std::memory_order_relaxed), total_);
    const int filled = static_cast<int>(done * kWidth / total_);
    std::fprintf(stderr, "\r[%.*s%.*s] %3d%%", filled, "########################################",
                 kWidth - filled, "........................................",
                 static_cast<int>(done * 100 / total_));
    if (last) std::fputc('\n', stderr);
    std::fflush(stderr);
  }

 private:
  std::uint64_t total_;
  std::atomic<std::uint64_t> done_{0};
};

// Set when a job fails: the others stop too, since the run fails as a whole.
std::atomic<bool> jobFailed{false};

bool stopRequested() { return platform::interruptRequested() || jobFailed.load(); }

void runJob(const synth::Song& song, Job& job, int threads, ProgressBar& progress) {
  if (stopRequested()) return;
  synth::SynthOptions options;
  options.mixedTracks = job.mixedTracks;
  options.threads = threads;
  const auto synth = std::make_unique<synth::Synth>(song, options);
  std::vector<float> tick(2 * std::size_t{synth::kSamplesPerTick});
  synth::WavWriter writer;
  bool written = writer.open(job.path, 2, synth::kSampleRate);
  for (int t = 0; written && t < synth::kTickCount; ++t) {
    if (stopRequested()) return;  // the writer's destructor drops the unfinished file
    const std::uint32_t frames = synth->render(tick.data(), synth::kSamplesPerTick);
    written = writer.write(tick.data(), frames);
    progress.add(1);
  }
  if (!written || !writer.close()) {
    job.error = writer.error();
    jobFailed = true;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool help = false;
  const std::string problem = parseArguments(argc, argv, options, help);
  if (help) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "intro_song: %s\n%s", problem.c_str(), kUsage);
    return kExitUsage;
  }

  const synth::Song song = synth::theSong();
  const std::string songProblem = synth::checkSong(song);
  if (!songProblem.empty()) {
    std::fprintf(stderr, "intro_song: the song breaks a rule of the engine: %s\n",
                 songProblem.c_str());
    return kExitFailed;
  }

  platform::installInterruptHandler();
  std::vector<Job> jobs;
  jobs.push_back({options.output, synth::kAllTracks, {}});
  if (!options.stemDirectory.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.stemDirectory, error);
    if (error) {
      std::fprintf(stderr, "intro_song: cannot create %s: %s\n", options.stemDirectory.c_str(),
                   platform::systemErrorText(error.value()).c_str());
      return kExitFailed;
    }
    for (int track = 0; track < synth::kTrackCount; ++track) {
      char name[32];
      std::snprintf(name, sizeof name, "track_%02d.wav", track);
      jobs.push_back({(std::filesystem::path(options.stemDirectory) / name).string(),
                      1u << track, {}});
    }
  }

  // Every file must be creatable before the first render starts.
  for (const Job& job : jobs) {
    if (std::string problem = platform::checkCreatable(job.path); !problem.empty()) {
      std::fprintf(stderr, "intro_song: %s\n", problem.c_str());
      return kExitFailed;
    }
  }

  // The renders are independent: share them among the processor's cores. A render alone on a
  // machine of several cores takes two threads of its own.
  ProgressBar progress(jobs.size() * synth::kTickCount);
  std::atomic<std::size_t> nextJob{0};
  const unsigned workerCount =
      std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, static_cast<unsigned>(jobs.size()));
  const int threadsPerJob = jobs.size() == 1 && std::thread::hardware_concurrency() > 1 ? 2 : 1;
  std::atomic<unsigned> running{workerCount};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < workerCount; ++w) {
    workers.emplace_back([&] {
      for (std::size_t j = nextJob++; j < jobs.size(); j = nextJob++) runJob(song, jobs[j], threadsPerJob, progress);
      --running;
    });
  }
  while (running.load() > 0) {
    progress.draw(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (std::thread& worker : workers) worker.join();
  progress.draw(true);

  int result = kExitOk;
  for (const Job& job : jobs) {
    if (!job.error.empty()) {
      std::fprintf(stderr, "intro_song: %s\n", job.error.c_str());
      result = kExitFailed;
    }
  }
  if (result == kExitOk && platform::interruptRequested()) {
    std::fprintf(stderr, "intro_song: stopped; unfinished files were dropped, old ones kept\n");
    return platform::kInterruptedExitCode;
  }
  return result;
}
