#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/flow/Readouts.h"

namespace {

using engine::Vector3;

TEST(TimeReadout, RoundsToTheMillisecondThenShowsMinutesSecondsHundredths) {
  struct Case {
    float seconds;
    const char* text;
  };
  // Past an hour only the minutes within the hour show; 59.9996 s rounds up to 60 s 0 ms; 59.996 s
  // keeps 99 hundredths (they truncate); 9.9 ms rounds to 10 ms before the hundredths are cut.
  const Case cases[] = {
      {0.f, "00:00:00"},     {65.437f, "01:05:43"}, {3725.5f, "02:05:50"}, {59.9996f, "01:00:00"},
      {59.996f, "00:59:99"}, {0.0099f, "00:00:01"}, {0.0094f, "00:00:00"}, {3599.99f, "59:59:99"},
      {3600.f, "00:00:00"},  {83.25f, "01:23:25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(game::TimeReadout(c.seconds), c.text);
  }
}

TEST(TimeReadout, NonFiniteTimesReadZeroAndHugeTimesKeepTheirMinutes) {
  EXPECT_EQ(game::TimeReadout(std::numeric_limits<float>::quiet_NaN()), "00:00:00");
  EXPECT_EQ(game::TimeReadout(std::numeric_limits<float>::infinity()), "00:00:00");
  // 2^40 s is far past a 32-bit count of milliseconds: 1099511627776 s = 305419896 h 36 min 16 s.
  EXPECT_EQ(game::TimeReadout(std::ldexp(1.f, 40)), "36:16:00");
}

TEST(DistanceReadout, StraightLineOverTheGroundRoundedHalfToEven) {
  struct Case {
    Vector3 finish;
    Vector3 player;
    const char* text;
  };
  const Case cases[] = {
      {{125.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, "Distance To Finish: 125m"},
      {{125.5f, 0.f, 0.f}, {0.f, 0.f, 0.f}, "Distance To Finish: 126m"},  // halves to the even neighbour
      {{124.5f, 0.f, 0.f}, {0.f, 0.f, 0.f}, "Distance To Finish: 124m"},
      {{2.5f, 0.f, 0.f}, {0.f, 0.f, 0.f}, "Distance To Finish: 2m"},
      {{0.f, 0.f, 0.f}, {0.5f, 0.f, 0.f}, "Distance To Finish: 0m"},
      {{3.f, 100.f, 4.f}, {0.f, -40.f, 0.f}, "Distance To Finish: 5m"},  // heights do not count
      {{10.f, 0.f, 0.f}, {20.6f, 3.f, 0.f}, "Distance To Finish: 11m"},  // behind the finish too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(game::DistanceReadout(c.finish, c.player), c.text);
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(game::DistanceReadout({nan, 0.f, 0.f}, {}), "Distance To Finish: 0m");
}

}  // namespace
