// A page has no command line to take its name from: the show's page is "intro".
#include "platform/os/program_name.h"

namespace platform {

const char* programName() { return "intro"; }

}  // namespace platform
