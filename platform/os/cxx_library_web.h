// What the web build's C++ library lacks, filled in for every source of the web build (the build
// includes this header first; see cmake/web.cmake). Emscripten 3.1.6's library predates
// std::bit_cast, which its compiler already has as a builtin.
#pragma once

#include <bit>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
