// The millisecond tick: a 32-bit count that wraps after about 49.7 days. Take differences in
// unsigned 32-bit arithmetic.
#pragma once

#include <cstdint>

namespace platform {

std::uint32_t tickCount();

}  // namespace platform
