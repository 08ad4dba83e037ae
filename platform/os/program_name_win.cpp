// The program's name from its module's file name, without folders or ".exe".
#include <windows.h>

#include <string>

#include "platform/os/program_name.h"

namespace platform {

const char* programName() {
  static const std::string name = [] {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string file(path, length);
    const std::size_t slash = file.find_last_of("\\/");
    if (slash != std::string::npos) file.erase(0, slash + 1);
    if (file.size() > 4 && _stricmp(file.c_str() + file.size() - 4, ".exe") == 0) {
      file.resize(file.size() - 4);
    }
    return file.empty() ? std::string("intro") : file;
  }();
  return name.c_str();
}

}  // namespace platform
