// The process environment: setting and removing variables that libraries read (SDL's drivers,
// Mesa's renderer choice). The C library spells this differently on each system.
#pragma once

namespace platform {

// Sets the variable; with overwrite false an existing value stays.
void setEnvironment(const char* name, const char* value, bool overwrite = true);

// Removes the variable if it is set.
void unsetEnvironment(const char* name);

// True when the variable is set to something other than "".
bool environmentIsSet(const char* name);

}  // namespace platform
