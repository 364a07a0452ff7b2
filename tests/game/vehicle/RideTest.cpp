// The scripted ride of the first course: the input script reaches the finish, and two rides in
// fresh scenes end in the same state.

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

// Rides Level1 with `vehicle` under the script until the chassis passes the finish's x, or
// `limit` seconds.
RideResult RideToFinish(const std::string& vehicle, const std::string& script, double limit = 120.0) {
  RideResult result;
  Ride ride(vehicle);
  if (!ride.built || !ride.LoadScript(kRides / script)) return result;
  const float finishX = game::FinishX(ride.scene);
  EXPECT_TRUE(std::isfinite(finishX)) << "the course has no object tagged \"Finish\"";
  const int frames = static_cast<int>(limit / kFrame);
  for (int i = 0; i < frames; ++i) {
    ride.Frame();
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
  const RideResult first = RideToFinish("Moto", "level1.txt");
  ASSERT_TRUE(first.finished) << "the ride did not reach the finish";
  EXPECT_LT(first.worstPitch, 60.f) << "the vehicle went over on the way";
  const RideResult second = RideToFinish("Moto", "level1.txt");
  EXPECT_TRUE(second.finished);
  EXPECT_EQ(first.seconds, second.seconds);
  EXPECT_EQ(first.hash, second.hash);
}

TEST(RideTest, QuadRidesTheSameCourseToTheFinish) {
  const RideResult ride = RideToFinish("Quad", "level1-quad.txt");
  EXPECT_TRUE(ride.finished);
  EXPECT_LT(ride.worstPitch, 60.f);
}

TEST(RideTest, BuildRideNamesWhatIsMissing) {
  struct Case {
    const char* course;
    const char* vehicle;
    const char* message;
  };
  const Case cases[] = {
      {"Level99", "Moto", "no course \"Level99\""},
      {"Level1", "Bicycle", "no vehicle \"Bicycle\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.course);
    ContentWorld world;
    std::string error;
    EXPECT_FALSE(game::BuildRide(world.scene, c.course, error, c.vehicle));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace ridetest
