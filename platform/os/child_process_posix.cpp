// The POSIX form of a helper process: posix_spawnp with the read end of a pipe as the child's
// standard input. The child gets a process group of its own, so the terminal's Ctrl-C reaches
// only us, and default signal actions, so it does not inherit the dispositions we set.
#include "platform/os/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/os/file_replace.h"

extern char** environ;

namespace platform {

struct ChildProcess::Handles {
  pid_t process = -1;
  int input = -1;  // our end of the pipe
};

ChildProcess::ChildProcess() : handles_(std::make_unique<Handles>()) {}

ChildProcess::~ChildProcess() {
  if (running()) finish();
}

bool ChildProcess::running() const { return handles_->process > 0; }

std::string ChildProcess::start(const std::vector<std::string>& arguments,
                                const std::string& errorLog) {
  programMissing_ = false;
  if (running()) return "a child process is already running";
  if (arguments.empty()) return "no program to start";
  // A child that ends early must show up as a failed write, not end our process without a word.
  signal(SIGPIPE, SIG_IGN);

  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return "cannot make a pipe: " + systemErrorText(errno);

  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  if (!errorLog.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signalNumber : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signalNumber);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

  pid_t child = -1;
  const int spawned =
      posix_spawnp(&child, arguments[0].c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[0]);
  if (spawned != 0) {
    close(ends[1]);
    programMissing_ = spawned == ENOENT;
    return "cannot start " + arguments[0] + ": " + systemErrorText(spawned);
  }
  handles_->process = child;
  handles_->input = ends[1];
  return "";
}

std::string ChildProcess::write(const void* data, std::size_t size) {
  if (handles_->input < 0) return "the child process takes no input";
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written = ::write(handles_->input, bytes + done, size - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return systemErrorText(errno);
    }
    done += static_cast<std::size_t>(written);
  }
  return "";
}

int ChildProcess::finish() {
  if (handles_->input >= 0) {
    close(handles_->input);
    handles_->input = -1;
  }
  if (handles_->process <= 0) return -1;
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(handles_->process, &status, 0);
  } while (waited < 0 && errno == EINTR);
  handles_->process = -1;
  if (waited < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool programOnPath(const std::string& program) {
  const auto runnable = [](const std::string& path) {
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           access(path.c_str(), X_OK) == 0;
  };
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return runnable(program);
  const char* path = std::getenv("PATH");
  // posix_spawnp's own default when PATH is unset.
  std::string folders = path != nullptr ? path : "/bin:/usr/bin";
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    if (runnable((folder.empty() ? "." : folder) + "/" + program)) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace platform
