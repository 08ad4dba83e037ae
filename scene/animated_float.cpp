// Constant and key-framed animated values.
#include "scene/animated_float.h"

#include <algorithm>
#include <cmath>

AnimatedFloat::~AnimatedFloat() = default;

void AnimatedFloat::advance(float step) { time += step; }

AnimatedFloatConst::AnimatedFloatConst(float value) : value(value) {}

float AnimatedFloatConst::get() { return value; }

AnimatedFloatLinear::AnimatedFloatLinear(const float* keyTimes, const float* keyValues,
                                         std::uint32_t keyCount)
    : times(new float[keyCount]), values(new float[keyCount]), count(keyCount) {
  std::copy(keyTimes, keyTimes + keyCount, times);
  std::copy(keyValues, keyValues + keyCount, values);
}

AnimatedFloatLinear::~AnimatedFloatLinear() {
  delete[] times;
  delete[] values;
}

float AnimatedFloatLinear::get() {
  // No curve of the show has fewer than two keys; these only keep a stray one in bounds.
  if (count == 0) return 0.0f;
  if (count == 1) return values[0];

  float t = time;
  // Tested on the time before any wrap, so a curve whose first key is above 0 still shows its
  // first value at the very start.
  if (t <= times[0]) return values[0];

  const float last = times[count - 1];
  if (t >= last) {
    if (!loop) return values[count - 1];
    t -= last;
    time = t;
    if (t >= last) {
      // More than a whole period passed since the last evaluation (a long pause of this track).
      // fmod is the repeated subtraction done exactly. A last key at or below 0 gives no period
      // to wrap by: such a curve holds its last value instead.
      if (!(last > 0.0f)) return values[count - 1];
      t = std::fmod(t, last);
      time = t;
    }
  }

  // First segment whose end is at or beyond t; never past the last key, whatever the data.
  std::uint32_t i = 0;
  while (i + 2 < count && t > times[i + 1]) ++i;

  // Written as (1 - f)·a + b·f: the other usual form rounds differently.
  const float f = (t - times[i]) / (times[i + 1] - times[i]);
  return (1.0f - f) * values[i] + values[i + 1] * f;
}
