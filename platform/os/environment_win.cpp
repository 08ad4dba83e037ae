// The process environment on Windows. _putenv_s changes both the C library's copy and the
// process's own block, which SDL reads through GetEnvironmentVariable; a value of "" removes
// the variable.
#include "platform/os/environment.h"

#include <cstdlib>

namespace platform {

void setEnvironment(const char* name, const char* value, bool overwrite) {
  if (!overwrite && environmentIsSet(name)) return;
  _putenv_s(name, value);
}

void unsetEnvironment(const char* name) { _putenv_s(name, ""); }

bool environmentIsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != 0;
}

}  // namespace platform
