// The running program's name without its folder ("intro_fixed"), for the first word of every
// line a program prints: messages from the platform layer and the core name the program that
// printed them, as the programs' own messages do.
#pragma once

namespace platform {

const char* programName();

}  // namespace platform
