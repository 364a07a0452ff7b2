// The scripted ride of the first course, loaded and counted down as the game does: the input
// script reaches the finish, and two rides in fresh scenes end in the same state.

#include <gtest/gtest.h>

#include <cmath>

#include "RideFixture.h"

namespace ridetest {
namespace {

struct RideResult {
  bool finished = false;
  double seconds = 0.0;
  float worstPitch = 0.f;
  uint64_t hash = 0;
};

// Rides Level1 of `edition` under the script until the chassis passes the finish's x, or
// `limit` seconds.
RideResult RideToFinish(game::GameName edition, const std::string& script, double limit = 120.0) {
  RideResult result;
  Ride ride(edition);
  if (!ride.built || !ride.LoadScript(kRides / script)) return result;
  const int frames = static_cast<int>(limit / kFrame);
  float finishX = NAN;
  for (int i = 0; i < frames; ++i) {
    ride.Frame();
    if (!ride.Chassis()) continue;  // still loading
    if (std::isnan(finishX)) finishX = game::FinishX(ride.scene);
    result.worstPitch = std::max(result.worstPitch, std::fabs(ride.Pitch()));
    if (ride.Chassis()->Position().x >= finishX) {
      result.finished = true;
      result.seconds = (i + 1) * kFrame;
      break;
    }
  }
  result.hash = ride.Hash();
  return result;
}

TEST(RideTest, ScriptedRideReachesTheFinishUprightTheSameWayTwice) {
  const RideResult first = RideToFinish(game::GameName::BikeCoast, "level1.txt");
  ASSERT_TRUE(first.finished) << "the ride did not reach the finish";
  EXPECT_LT(first.worstPitch, 60.f) << "the vehicle went over on the way";
  const RideResult second = RideToFinish(game::GameName::BikeCoast, "level1.txt");
  EXPECT_TRUE(second.finished);
  EXPECT_EQ(first.seconds, second.seconds);
  EXPECT_EQ(first.hash, second.hash);
}

TEST(RideTest, QuadRidesTheSameCourseToTheFinish) {
  const RideResult ride = RideToFinish(game::GameName::QuadCoast, "level1-quad.txt");
  EXPECT_TRUE(ride.finished);
  EXPECT_LT(ride.worstPitch, 60.f);
}

}  // namespace
}  // namespace ridetest
