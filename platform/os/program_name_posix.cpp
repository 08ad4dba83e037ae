// The program's name as the C library took it from argv[0], folders stripped.
#include <errno.h>

#include "platform/os/program_name.h"

namespace platform {

const char* programName() { return program_invocation_short_name; }

}  // namespace platform
