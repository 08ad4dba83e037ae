// Animated scalars: a value that depends on its own local time, measured in track units (5000 per
// second of show time). Every mesh places itself with six of them; the scene advances them each
// frame and the world and view matrices read them through get.
#pragma once

#include <cstdint>

class AnimatedFloat {
 public:
  AnimatedFloat() = default;
  AnimatedFloat(const AnimatedFloat&) = delete;
  AnimatedFloat& operator=(const AnimatedFloat&) = delete;
  virtual ~AnimatedFloat();

  // Moves the local time on by step track units.
  virtual void advance(float step);
  // The value at the current time. A looping curve may wrap its time here, so this is not a
  // pure query.
  virtual float get() = 0;

  bool loop = false;  // only a key-framed curve reads it: the curve repeats
  float time = 0.0f;  // track units
};

// The same value at every time.
class AnimatedFloatConst : public AnimatedFloat {
 public:
  explicit AnimatedFloatConst(float value);
  float get() override;

  float value;
};

// A key-framed curve, linear between keys. Before the first key it holds the first value; past
// the last key it holds the last value, or with loop set it wraps its time back by the last key
// time (so the period is the last key time itself, not the span of the keys).
class AnimatedFloatLinear : public AnimatedFloat {
 public:
  // Copies count key times (strictly increasing) and count values; the caller's arrays need not
  // outlive the call.
  AnimatedFloatLinear(const float* keyTimes, const float* keyValues, std::uint32_t keyCount);
  ~AnimatedFloatLinear() override;
  float get() override;

  float* times;
  float* values;
  std::uint32_t count;
};
