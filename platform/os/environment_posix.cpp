// The process environment on POSIX systems.
#include "platform/os/environment.h"

#include <cstdlib>

namespace platform {

void setEnvironment(const char* name, const char* value, bool overwrite) {
  // setenv takes the overwrite choice as an int: 1 replaces an existing value, 0 keeps it.
  setenv(name, value, overwrite ? 1 : 0);
}

void unsetEnvironment(const char* name) { unsetenv(name); }

bool environmentIsSet(const char* name) {
  const char* value = std::getenv(name);
  // Null means absent; a leading terminator means an empty value, which also counts as not set.
  return value != nullptr && *value != 0;
}

}  // namespace platform
