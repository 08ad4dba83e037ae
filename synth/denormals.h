// Flushes denormal floating-point results to zero for the lifetime of a scope.
//
// Reverberation tails and filter states decay towards zero; once they reach the denormal range
// every operation on them takes a slow path in the processor. Flushing them changes only values
// below 1.2e-38, far beneath anything audible. On processors other than x86 the guard does
// nothing.
#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define SYNTH_HAS_MXCSR 1
#else
#define SYNTH_HAS_MXCSR 0
#endif

namespace synth {

class ScopedFlushDenormals {
 public:
  explicit ScopedFlushDenormals(bool enabled = true) {
#if SYNTH_HAS_MXCSR
    saved_ = _mm_getcsr();
    if (enabled) _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
#else
    (void)enabled;
#endif
  }
  ~ScopedFlushDenormals() {
#if SYNTH_HAS_MXCSR
    _mm_setcsr(saved_);
#endif
  }
  ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
  ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

 private:
#if SYNTH_HAS_MXCSR
  static constexpr unsigned kFlushToZero = 0x8000;      // results
  static constexpr unsigned kDenormalsAreZero = 0x0040; // inputs
  unsigned saved_ = 0;
#endif
};

}  // namespace synth
