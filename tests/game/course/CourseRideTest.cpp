#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "game/vehicle/BodyTrigger.h"
#include "game/vehicle/RideFixture.h"

namespace {

const std::filesystem::path kCourseRides = std::filesystem::path(RIDGERUN_SOURCE_DIR) / "tests/game/course/rides";

// A proving course ridden by the motorbike under its script, with the log kept.
class CourseRide : public ridetest::Ride {
public:
  CourseRide(const std::string& course, const std::string& script) : Ride("Moto", course) {
    m_sink = engine::Log::AddSink([this](const engine::LogLine& line) { log.push_back(line.text); });
    LoadScript(kCourseRides / script);
  }
  ~CourseRide() { engine::Log::RemoveSink(m_sink); }
  CourseRide(const CourseRide&) = delete;
  CourseRide& operator=(const CourseRide&) = delete;

  /// Rides until the finish (and a second more) or `seconds`; calls `each` after every frame.
  template <class F>
  void RideToFinish(double seconds, F&& each) {
    int after = -1;
    for (int frame = 0; frame < int(seconds * 60) && after != 0; ++frame) {
      Frame();
      each();
      if (after > 0) --after;
      if (after < 0 && game::BodyTrigger::finish) after = 60;
    }
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : log) n += line == text ? 1 : 0;
    return n;
  }
  bool Logged(const std::string& start) const {
    for (const std::string& line : log)
      if (line.rfind(start, 0) == 0) return true;
    return false;
  }

  std::vector<std::string> log;

private:
  engine::Log::SinkId m_sink = 0;
};

// The hazards course: the belt carries the bike, the booster boosts it, the fan lightens it, the
// mine goes off under it and is gone, the flame jet burns and rests, and the bike finishes.
TEST(CourseRides, TheHazardsCourseIsRiddenThroughEveryHazard) {
  CourseRide ride("TestHazards", "hazards.txt");
  ASSERT_TRUE(ride.built);
  ASSERT_NE(ride.scene.Find("Mine"), nullptr);
  bool flameWasOut = false;
  ride.RideToFinish(40, [&] {
    if (engine::GameObject* flame = ride.scene.Find("Flame"))
      flameWasOut = flameWasOut || !flame->GetComponent<engine::ParticleSystem>()->IsPlaying();
  });
  EXPECT_TRUE(game::BodyTrigger::finish) << "reached x = " << ride.Chassis()->Position().x;
  EXPECT_FALSE(ride.Vehicle()->crashed);
  EXPECT_GE(ride.Count("boost"), 1);
  EXPECT_EQ(ride.scene.Find("Mine"), nullptr) << "the mine went off";
  EXPECT_TRUE(flameWasOut);
  EXPECT_FALSE(ride.Logged("Crashed with"));
}

}  // namespace
