// Animated values: constants, holding and looping key-framed curves, the loop wrap.
#include "scene/animated_float.h"

#include <cmath>
#include <iterator>

#include <gtest/gtest.h>

namespace {

// A limb swing: three keys, the first and last value equal.
constexpr float kSwingTimes[] = {0.0f, 800.0f, 1600.0f};
constexpr float kSwingValues[] = {-20.0f, 40.0f, -20.0f};

struct Swing : AnimatedFloatLinear {
  explicit Swing(bool looping)
      : AnimatedFloatLinear(kSwingTimes, kSwingValues, std::size(kSwingTimes)) {
    loop = looping;
  }
};

TEST(AnimatedFloatConst, KeepsItsValueWhateverTheTime) {
  AnimatedFloatConst track(2.5f);
  EXPECT_FALSE(track.loop);
  EXPECT_EQ(track.time, 0.0f);
  EXPECT_EQ(track.get(), 2.5f);
  for (int i = 0; i < 10; ++i) track.advance(1234.0f);
  EXPECT_EQ(track.time, 12340.0f);
  EXPECT_EQ(track.get(), 2.5f);
}

struct TimedValue {
  float time;
  float expected;
};

TEST(AnimatedFloatLinear, HoldingCurveInterpolatesAndHoldsBothEnds) {
  constexpr TimedValue kCases[] = {
      {-10.0f, -20.0f},  // before the first key
      {0.0f, -20.0f},    {400.0f, 10.0f},   {800.0f, 40.0f},  {1200.0f, 10.0f},
      {1600.0f, -20.0f},  // the last key: held, not wrapped
      {5000.0f, -20.0f},
  };
  for (const TimedValue& c : kCases) {
    SCOPED_TRACE(c.time);
    AnimatedFloatLinear curve(kSwingTimes, kSwingValues, std::size(kSwingTimes));
    EXPECT_FALSE(curve.loop);  // a new curve holds
    curve.advance(c.time);
    EXPECT_FLOAT_EQ(curve.get(), c.expected);
    EXPECT_EQ(curve.time, c.time);  // holding never touches the time
  }
}

TEST(AnimatedFloatLinear, LoopingCurveWrapsByTheLastKeyTime) {
  struct Case {
    float time;
    float expected;
    float timeAfter;
  };
  constexpr Case kCases[] = {
      {-10.0f, -20.0f, -10.0f},  // before the first key: no wrap
      {400.0f, 10.0f, 400.0f},
      {1600.0f, -20.0f, 0.0f},    // exactly one period: back to the start
      {1700.0f, -12.5f, 100.0f},
      {3300.0f, -12.5f, 100.0f},  // more than two periods at once still lands in the curve
      {5000.0f, -5.0f, 200.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.time);
    Swing curve(true);
    curve.advance(c.time);
    EXPECT_FLOAT_EQ(curve.get(), c.expected);
    EXPECT_FLOAT_EQ(curve.time, c.timeAfter);
    // The wrap is kept: asking again without advancing changes nothing.
    EXPECT_FLOAT_EQ(curve.get(), c.expected);
    EXPECT_FLOAT_EQ(curve.time, c.timeAfter);
  }
}

TEST(AnimatedFloatLinear, LoopingCurveFollowsSmallStepsAcrossManyPeriods) {
  Swing curve(true);
  for (int frame = 0; frame < 1000; ++frame) {
    curve.advance(100.0f);
    const float value = curve.get();
    ASSERT_GE(curve.time, 0.0f);
    ASSERT_LT(curve.time, 1600.0f);
    ASSERT_GE(value, -20.0f);
    ASSERT_LE(value, 40.0f);
  }
  // 100000 units are 62.5 periods: half way, at the peak.
  EXPECT_FLOAT_EQ(curve.time, 800.0f);
  EXPECT_FLOAT_EQ(curve.get(), 40.0f);
}

TEST(AnimatedFloatLinear, LoopStartingBeforeZeroResumesBetweenItsFirstKeys) {
  constexpr float kTimes[] = {-160.0f, 800.0f, 1600.0f};
  constexpr float kValues[] = {0.81329f, 39.9762f, 0.142349f};
  AnimatedFloatLinear curve(kTimes, kValues, std::size(kTimes));
  curve.loop = true;
  // t = 0 is 160 of the 960 units from the first key to the second.
  EXPECT_NEAR(curve.get(), 0.81329f + (39.9762f - 0.81329f) * (160.0f / 960.0f), 1e-4f);
  curve.advance(1700.0f);  // wraps to 100
  EXPECT_NEAR(curve.get(), 0.81329f + (39.9762f - 0.81329f) * (260.0f / 960.0f), 1e-4f);
  EXPECT_FLOAT_EQ(curve.time, 100.0f);
}

TEST(AnimatedFloatLinear, BlendsInTheFormOneMinusFTimesAPlusBTimesF) {
  // At a third of the way from 0.1 to 0.7, (1 − f)·a + b·f rounds to 0.3f while
  // a + f·(b − a) would give the float just below it.
  constexpr float kTimes[] = {0.0f, 3.0f};
  constexpr float kValues[] = {0.1f, 0.7f};
  AnimatedFloatLinear curve(kTimes, kValues, std::size(kTimes));
  curve.advance(1.0f);
  EXPECT_EQ(curve.get(), 0.3f);
}

TEST(AnimatedFloatLinear, CopiesTheCallersKeys) {
  float times[] = {0.0f, 100.0f};
  float values[] = {0.0f, 10.0f};
  AnimatedFloatLinear curve(times, values, std::size(times));
  times[1] = 1000.0f;
  values[1] = -5.0f;
  curve.advance(50.0f);
  EXPECT_FLOAT_EQ(curve.get(), 5.0f);
}

TEST(AnimatedFloatLinear, LoopWithoutPositivePeriodHoldsItsLastValue) {
  // A last key at or below 0 gives nothing to wrap by; get must still come back.
  constexpr float kTimes[] = {-200.0f, -100.0f};
  constexpr float kValues[] = {1.0f, 2.0f};
  AnimatedFloatLinear curve(kTimes, kValues, std::size(kTimes));
  curve.loop = true;
  curve.advance(50.0f);
  EXPECT_EQ(curve.get(), 2.0f);
  EXPECT_TRUE(std::isfinite(curve.time));
}

}  // namespace
