// The Windows form of a helper process: CreateProcess with the read end of a pipe as the
// child's standard input and our own standard output and error. The child starts in a process
// group of its own, which keeps the console's Ctrl-C from reaching it: we decide when its input
// ends. The program is looked up the way CreateProcess does (with .exe added, on the PATH).
#include "platform/os/child_process.h"
#include "platform/os/windows_error.h"

#include <windows.h>

#include <algorithm>

namespace platform {
namespace {

// One argument as the C runtime's command-line parser reads it back: quoted when it holds
// spaces, tabs or quotes; backslashes doubled only where they precede a quote.
std::string quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string result = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') result.append(backslashes * 2 + 1, '\\');
    else result.append(backslashes, '\\');
    backslashes = 0;
    result += c;
  }
  result.append(backslashes * 2, '\\');
  return result + "\"";
}

// An inheritable copy of one of our standard handles, or null when there is none.
HANDLE inheritableCopy(DWORD which) {
  HANDLE original = GetStdHandle(which);
  HANDLE copy = nullptr;
  if (original == nullptr || original == INVALID_HANDLE_VALUE) return nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), original, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return copy;
}

void closeIfOpen(HANDLE& handle) {
  if (handle != nullptr) CloseHandle(handle);
  handle = nullptr;
}

}  // namespace

struct ChildProcess::Handles {
  HANDLE process = nullptr;
  HANDLE input = nullptr;  // our end of the pipe
};

ChildProcess::ChildProcess() : handles_(std::make_unique<Handles>()) {}

ChildProcess::~ChildProcess() {
  if (running()) finish();
}

bool ChildProcess::running() const { return handles_->process != nullptr; }

std::string ChildProcess::start(const std::vector<std::string>& arguments,
                                const std::string& errorLog) {
  programMissing_ = false;
  if (running()) return "a child process is already running";
  if (arguments.empty()) return "no program to start";

  SECURITY_ATTRIBUTES inherit = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    return "cannot make a pipe: " + windowsErrorText(GetLastError());
  }
  // Only the child's end is inherited; a child holding our end too would never see its input end.
  SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);

  std::string commandLine;
  for (const std::string& argument : arguments) {
    if (!commandLine.empty()) commandLine += ' ';
    commandLine += quoted(argument);
  }

  HANDLE output = inheritableCopy(STD_OUTPUT_HANDLE);
  HANDLE error = errorLog.empty()
                     ? inheritableCopy(STD_ERROR_HANDLE)
                     : CreateFileA(errorLog.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (error == INVALID_HANDLE_VALUE) {
    const DWORD logError = GetLastError();
    closeIfOpen(readEnd);
    closeIfOpen(output);
    CloseHandle(writeEnd);
    return "cannot create " + errorLog + ": " + windowsErrorText(logError);
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = readEnd;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION child = {};
  const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &child);
  const DWORD startError = GetLastError();
  closeIfOpen(readEnd);
  closeIfOpen(output);
  closeIfOpen(error);
  if (!started) {
    CloseHandle(writeEnd);
    programMissing_ = startError == ERROR_FILE_NOT_FOUND || startError == ERROR_PATH_NOT_FOUND;
    return "cannot start " + arguments[0] + ": " + windowsErrorText(startError);
  }
  CloseHandle(child.hThread);
  handles_->process = child.hProcess;
  handles_->input = writeEnd;
  return "";
}

std::string ChildProcess::write(const void* data, std::size_t size) {
  if (handles_->input == nullptr) return "the child process takes no input";
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handles_->input, bytes + done, chunk, &written, nullptr)) {
      const DWORD code = GetLastError();
      if (code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA) return "Broken pipe";
      return windowsErrorText(code);
    }
    done += written;
  }
  return "";
}

int ChildProcess::finish() {
  closeIfOpen(handles_->input);
  if (handles_->process == nullptr) return -1;
  DWORD exitCode = 0;
  const bool waited = WaitForSingleObject(handles_->process, INFINITE) == WAIT_OBJECT_0 &&
                      GetExitCodeProcess(handles_->process, &exitCode);
  closeIfOpen(handles_->process);
  return waited ? static_cast<int>(exitCode) : -1;
}

bool programOnPath(const std::string& program) {
  if (program.empty()) return false;
  char found[MAX_PATH];
  return SearchPathA(nullptr, program.c_str(), ".exe", MAX_PATH, found, nullptr) > 0;
}

}  // namespace platform
