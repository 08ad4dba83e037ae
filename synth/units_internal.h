// What the unit files share and no one else needs: the arithmetic of several units and the unit
// functions that unitTable (units.cpp) reaches by code. Only synth/units.cpp, unit_sources.cpp and
// unit_effects.cpp include this header.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "synth/units.h"

namespace synth {

constexpr double kHalf = 0.5;                 // centre of signed parameters; Split's gain
constexpr double kTwoPi = 6.283185307179586476925286766559;

inline double scaled(std::uint8_t byte) { return byte * kParamScale; }

inline double clipValue(double x) {
  if (x >= 1.0) return 1.0;
  if (x <= -1.0) return -1.0;
  return x;
}

inline double shapeValue(double x, double d) {
  const double c = clipValue(x);
  const double denominator = (1.0 - d) + (2.0 * d - 1.0) * std::fabs(c);
  // Only drive 0 (at |c| = 1) and drive 1 (at c = 0) reach a zero denominator; both limits are 0.
  return denominator != 0.0 ? d * c / denominator : 0.0;
}

inline double wrapPhase(double y) {
  const double v = y + 1.0;
  // A phase plus a step lies in [0, 2): trunc(v) is 1 or 2. This case sits on the feedback path
  // of every oscillator, so it avoids the slower conversions.
  if (v >= 1.0 && v < 3.0) return v >= 2.0 ? v - 2.0 : v - 1.0;
  // A conversion to a 64-bit integer truncates like trunc and is cheaper; it holds for every
  // magnitude below 2^63, far beyond any phase.
  if (std::fabs(v) < 9.0e18) return v - static_cast<double>(static_cast<std::int64_t>(v));
  return v - std::trunc(v);
}

inline int audibleEnd(const UnitContext& c) { return std::min(c.end, c.voiceBlock->audible); }

// The units with state of their own, by the file that holds them.
namespace unit {
void envelope(UnitContext& c);     // unit_sources.cpp
void oscillator(UnitContext& c);
void filter(UnitContext& c);       // unit_effects.cpp
void holdShaper(UnitContext& c);
void delay(UnitContext& c);
}  // namespace unit

}  // namespace synth
