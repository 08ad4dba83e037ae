// intro_song: renders the show's song to a WAV file without a window, a GPU or an audio device.
//
//   intro_song OUT.wav [--stems DIR]
//
// OUT.wav receives the whole song as the show plays it: 32-bit float stereo at 44,100 frames per
// second, exactly 11,478,528 frames. With --stems, DIR also receives track_00.wav to
// track_12.wav: the song rendered with only that track's voice feeding the global instrument,
// which is how each instrument sounds in the mix (with its share of the reverberation). A
// progress bar goes to standard error (on a terminal; into a log, a line per 5 %).
//
// Every file is written under a temporary name and replaces the old one only when complete:
// Ctrl-C, a hang-up, a kill or a full disk leave the files that were there before. Everything is
// checked before anything is made: the command line, that no file is named twice, that every
// file can be created; only then is the stem folder made and the rendering begun.
//
// Exit codes: 0 done, 1 a file could not be made, 2 a bad command line, 130 stopped.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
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
#include "tools/capture/progress_bar.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] =
    "Usage: intro_song OUT.wav [--stems DIR]\n"
    "Renders the song to OUT.wav: 32-bit float stereo, 44,100 Hz, 11,478,528 frames.\n"
    "  --stems DIR  also write DIR/track_00.wav to DIR/track_12.wav, each the song with only\n"
    "               that track feeding the global instrument\n"
    "  --help       show this text\n"
    "Files are written under a temporary name and replace old ones only when complete.\n"
    "Exit codes: 0 done; 1 a file could not be made; 2 bad command line; 130 stopped by\n"
    "Ctrl-C (the old files stay; a second Ctrl-C changes nothing, a third stops at once).\n";

struct Options {
  std::string output;
  std::string stemDirectory;
};

bool isHelp(const std::string& argument) { return argument == "--help" || argument == "-h"; }

// Parses the command line; an empty message means success.
std::string parseArguments(int argc, char** argv, Options& options, bool& help) {
  // A line that asks for help gets it, whatever else is wrong with it.
  for (int i = 1; i < argc; ++i) help = help || isHelp(argv[i]);
  if (help) return {};
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--stems") {
      if (i + 1 >= argc) return "--stems needs a directory";
      if (!options.stemDirectory.empty()) return "--stems given twice";
      options.stemDirectory = argv[++i];
      if (options.stemDirectory.empty()) return "--stems needs a directory";
      // An option where the folder should be is a slip (a folder of that name would be written
      // as ./-x).
      if (options.stemDirectory[0] == '-') {
        return "--stems needs a directory, not '" + options.stemDirectory +
               "' (a folder whose name starts with - can be given as ./" +
               options.stemDirectory + ")";
      }
    } else if (!argument.empty() && argument[0] == '-') {
      return "unknown option " + argument;
    } else if (options.output.empty()) {
      options.output = argument;
    } else {
      return "more than one output file: " + options.output + " and " + argument;
    }
  }
  if (options.output.empty()) return "no output file given";
  return {};
}

std::string stemPath(const std::string& folder, int track) {
  char name[32];
  std::snprintf(name, sizeof name, "track_%02d.wav", track);
  return (std::filesystem::path(folder) / name).string();
}

// "" when the stem folder can be made (or is there): the nearest part of it that exists is a
// folder that takes new entries. Nothing is created.
std::string checkFolderCreatable(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path missing = fs::absolute(folder, error);
  if (error) return "cannot create " + folder + ": " + error.message();
  missing = missing.lexically_normal();
  if (!missing.has_filename()) missing = missing.parent_path();
  while (!fs::exists(missing, error)) {
    if (!missing.has_parent_path() || missing.parent_path() == missing) break;
    const fs::path parent = missing.parent_path();
    if (fs::exists(parent, error)) {
      if (!fs::is_directory(parent, error)) {
        return "cannot create " + folder + ": " + platform::systemErrorText(ENOTDIR);
      }
      // Trying the first missing part's name as a file answers for permissions and read-only
      // mounts as creating the folder would.
      if (std::string problem = platform::checkCreatable(missing.string()); !problem.empty()) {
        return "cannot create " + folder + problem.substr(problem.find(':'));
      }
      return "";
    }
    missing = parent;
  }
  if (!fs::is_directory(missing, error)) {
    return "cannot create " + folder + ": " + platform::systemErrorText(ENOTDIR);
  }
  return "";
}

// One render of the song into one file, a tick at a time.
struct Job {
  std::string path;
  std::uint32_t mixedTracks = synth::kAllTracks;
  std::string error;
};

// Ticks rendered by all jobs, for the progress bar drawn by the main thread.
std::atomic<std::int64_t> ticksDone{0};

// Set when a job fails: the others stop too, since the run fails as a whole.
std::atomic<bool> jobFailed{false};

bool stopRequested() { return platform::interruptRequested() || jobFailed.load(); }

void runJob(const synth::Song& song, Job& job, int threads) {
  if (stopRequested()) return;
  synth::SynthOptions options;
  options.mixedTracks = job.mixedTracks;
  options.threads = threads;
  const auto synth = std::make_unique<synth::Synth>(song, options);
  std::vector<float> tick(2 * std::size_t{synth::kSamplesPerTick});
  synth::WavWriter writer;
  bool written = writer.open(job.path, 2, synth::kSampleRate, synth::kSongFrames);
  for (int t = 0; written && t < synth::kTickCount; ++t) {
    if (stopRequested()) return;  // the writer's destructor drops the unfinished file
    const std::uint32_t frames = synth->render(tick.data(), synth::kSamplesPerTick);
    written = writer.write(tick.data(), frames);
    ticksDone.fetch_add(1, std::memory_order_relaxed);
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
    // Help that cannot be written (a closed or full output) is a file that cannot be made.
    std::fputs(kUsage, stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kExitOk : kExitFailed;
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

  std::vector<Job> jobs;
  jobs.push_back({options.output, synth::kAllTracks, {}});
  if (!options.stemDirectory.empty()) {
    for (int track = 0; track < synth::kTrackCount; ++track) {
      jobs.push_back({stemPath(options.stemDirectory, track), 1u << track, {}});
    }
  }
  // Two renders into one file would leave neither.
  for (std::size_t j = 1; j < jobs.size(); ++j) {
    if (platform::sameFile(jobs[0].path, jobs[j].path)) {
      std::fprintf(stderr, "intro_song: %s would be written twice, as the song and as a stem\n%s",
                   options.output.c_str(), kUsage);
      return kExitUsage;
    }
  }

  // Every file must be creatable before anything is made or rendered.
  const auto refuse = [](const std::string& problem) {
    std::fprintf(stderr, "intro_song: %s\n", problem.c_str());
    return kExitFailed;
  };
  if (std::string problem = platform::checkCreatable(options.output); !problem.empty()) {
    return refuse(problem);
  }
  if (!options.stemDirectory.empty()) {
    if (std::string problem = checkFolderCreatable(options.stemDirectory); !problem.empty()) {
      return refuse(problem);
    }
    std::error_code error;
    std::filesystem::create_directories(options.stemDirectory, error);
    if (error) {
      return refuse("cannot create " + options.stemDirectory + ": " + error.message());
    }
    platform::removeStaleTemporaries(options.stemDirectory);
    for (std::size_t j = 1; j < jobs.size(); ++j) {
      if (std::string problem = platform::checkCreatable(jobs[j].path); !problem.empty()) {
        return refuse(problem);
      }
    }
  }
  platform::removeStaleTemporaries(
      std::filesystem::path(platform::resolveOutput(options.output).path).parent_path().string());
  platform::installInterruptHandler();

  // The renders are independent: share them among the processor's cores. A render alone on a
  // machine of several cores takes two threads of its own.
  ProgressBar progress(static_cast<std::int64_t>(jobs.size()) * synth::kTickCount, "ticks");
  std::atomic<std::size_t> nextJob{0};
  const unsigned workerCount =
      std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, static_cast<unsigned>(jobs.size()));
  const int threadsPerJob = jobs.size() == 1 && std::thread::hardware_concurrency() > 1 ? 2 : 1;
  std::atomic<unsigned> running{workerCount};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < workerCount; ++w) {
    workers.emplace_back([&] {
      for (std::size_t j = nextJob++; j < jobs.size(); j = nextJob++) runJob(song, jobs[j], threadsPerJob);
      --running;
    });
  }
  while (running.load() > 0) {
    progress.update(ticksDone.load(std::memory_order_relaxed));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (std::thread& worker : workers) worker.join();
  progress.finish(ticksDone.load());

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
