// Result codes of the platform layer's creation calls: 0 for success, a negative 32-bit code for
// failure, as the callers in the core examine them.
#pragma once

#include <cstdint>

namespace platform {

using Result = std::int32_t;

constexpr Result kOk = 0;
constexpr Result kFail = static_cast<Result>(0x80004005u);          // unspecified failure
constexpr Result kInvalidArgument = static_cast<Result>(0x80070057u);
constexpr Result kOutOfMemory = static_cast<Result>(0x8007000Eu);
constexpr Result kUnsupported = static_cast<Result>(0x80004001u);   // e.g. no such driver here

inline bool failed(Result result) { return result < 0; }

}  // namespace platform
