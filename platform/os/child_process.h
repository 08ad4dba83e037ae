// Another program run as a helper, fed through a pipe to its standard input (as the capture
// tool feeds frames to ffmpeg). The child does not get the terminal's Ctrl-C or the signals sent
// to us: we decide when its input ends, so an interrupted job can still let the helper finish
// its file in order.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ChildProcess {
 public:
  ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Ends the input and waits for a child that still runs.
  ~ChildProcess();

  // Starts arguments[0], looked up on the PATH, with the other arguments as they are (no shell
  // in between). "" or what went wrong; programMissing() then tells whether the program was not
  // found at all. With errorLog, the child's standard error goes to that file (made anew), so
  // that what it says can be read after it ends; otherwise it shares ours.
  std::string start(const std::vector<std::string>& arguments, const std::string& errorLog = "");
  bool programMissing() const { return programMissing_; }
  bool running() const;

  // Writes all bytes to the child's standard input. "" or the reason (e.g. the child ended and
  // the pipe broke); never ends our process.
  std::string write(const void* data, std::size_t size);

  // Ends the input and waits for the child: its exit code, or -1 when it did not exit by itself
  // (killed by a signal) or was never started.
  int finish();

 private:
  struct Handles;  // the operating system's process and pipe handles
  std::unique_ptr<Handles> handles_;
  bool programMissing_ = false;
};

// True when start() would find the program: a name with a folder as it stands, otherwise on the
// PATH (on Windows also where CreateProcess looks first, with ".exe" added).
bool programOnPath(const std::string& program);

}  // namespace platform
