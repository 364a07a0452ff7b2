#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Animation.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/course/PlaySoundOnCollision.h"
#include "game/flow/GameStart.h"
#include "game/flow/MenuManager.h"
#include "game/vehicle/BodyTrigger.h"
#include "game/vehicle/RideFixture.h"

namespace {

const std::filesystem::path kCourseRides = std::filesystem::path(RIDGERUN_SOURCE_DIR) / "tests/game/course/rides";

// A proving course ridden by the motorbike under its script as the ride command rides it: the
// game scene, then the course loaded in level 1's place through the whole loading routine. The
// log is kept.
class CourseRide : public ridetest::ContentWorld {
public:
  CourseRide(const std::string& course, const std::string& script) : ContentWorld("works") {
    m_sink = engine::Log::AddSink([this](const engine::LogLine& line) { log.push_back(line.text); });
    if (!store) return;
    std::string error;
    flow = game::LoadGameScene(scene, *store, game::GameName::BikeWorks, error);
    EXPECT_NE(flow, nullptr) << error;
    ReportContentErrors();
    if (!flow) return;
    flow->rideCourse = course;
    game::BodyTrigger::finish = false;  // left over from an earlier ride until a vehicle is made
    game::StartRide(*flow, 1);
    built = true;
    std::string scriptError;
    auto parsed = engine::InputScript::Parse(ridetest::ReadText(kCourseRides / script), scriptError);
    EXPECT_TRUE(parsed) << scriptError;
    if (parsed) input = std::move(*parsed);
  }
  void Frame() {
    input.Feed(scene.Input(), scene.GetClock().unscaledTime);
    scene.RunFrame(ridetest::kFrame);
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
  game::MenuManager* flow = nullptr;
  engine::InputScript input;
  bool built = false;

private:
  engine::Log::SinkId m_sink = 0;
};

// The hazards course: the belt carries the bike, the booster boosts it, the fan lightens it, the
// mine goes off under it and is gone, the flame jet burns and rests, and the bike finishes.
TEST(CourseRides, TheHazardsCourseIsRiddenThroughEveryHazard) {
  CourseRide ride("TestHazards", "hazards.txt");
  ASSERT_TRUE(ride.built);
  bool armed = false, flameWasOut = false;
  ride.RideToFinish(60, [&] {
    armed = armed || ride.scene.Find("Mine");
    if (engine::GameObject* flame = ride.scene.Find("Flame"))
      flameWasOut = flameWasOut || !flame->GetComponent<engine::ParticleSystem>()->IsPlaying();
  });
  EXPECT_TRUE(game::BodyTrigger::finish) << "reached x = " << ride.Chassis()->Position().x;
  EXPECT_FALSE(ride.Vehicle()->crashed);
  EXPECT_GE(ride.Count("[course] boost"), 1);
  EXPECT_TRUE(armed);
  EXPECT_EQ(ride.scene.Find("Mine"), nullptr) << "the mine went off";
  EXPECT_TRUE(flameWasOut);
  EXPECT_FALSE(ride.Logged("[vehicle] Crashed with"));
}

// The movers course: the planks drop once (one line each), the bridge appears before the
// vehicle reaches its pit, the bell rings under the wheels, the crate falls, knocks and is put
// back on its shelf every 5 s, and the bike finishes.
TEST(CourseRides, TheMoversCourseIsRiddenOverDroppedPlanksAndARevealedBridge) {
  CourseRide ride("TestMovers", "movers.txt");
  ASSERT_TRUE(ride.built);
  bool bridgeHidden = false, bridgeShownInTime = false;
  int crateResets = 0;
  float crateY = 0.f;
  ride.RideToFinish(60, [&] {
    engine::GameObject* bridge = ride.scene.Find("HiddenBridge");
    engine::Transform* deckTransform = bridge ? bridge->GetTransform().Find("Deck") : nullptr;
    engine::GameObject* deck = deckTransform ? &deckTransform->GetGameObject() : nullptr;
    if (deck && bridge && ride.Chassis()) {
      const float before = bridge->GetTransform().Position().x - ride.Chassis()->Position().x;
      if (!deck->ActiveSelf() && before > 5.f) bridgeHidden = true;
      if (deck->ActiveSelf() && before > -1.f && before < 5.f) bridgeShownInTime = true;
    }
    if (engine::GameObject* box = ride.scene.Find("Box")) {
      const float y = box->GetTransform().Position().y;
      if (y > 3.2f && crateY < 3.f) ++crateResets;
      crateY = y;
    }
  });
  EXPECT_TRUE(game::BodyTrigger::finish) << "reached x = " << ride.Chassis()->Position().x;
  EXPECT_FALSE(ride.Logged("[vehicle] Crashed with"));
  for (const char* plank : {"Plank1", "Plank2", "Plank3"})
    EXPECT_EQ(ride.Count(std::string("[course] RigidbodyMoveOnTrigger ") + plank + " with force (0.0, -0.1, 0.0)"), 1);
  engine::GameObject* plank = ride.scene.Find("Plank2");
  ASSERT_NE(plank, nullptr);
  EXPECT_LT(plank->GetTransform().Position().y, -2.f) << "fell into the pit";
  EXPECT_TRUE(bridgeHidden);
  EXPECT_TRUE(bridgeShownInTime);
  EXPECT_GE(crateResets, 2) << "back on the shelf at 5 s and 10 s after the level was made";
  engine::GameObject* bell = ride.scene.Find("BellPlate");
  ASSERT_NE(bell, nullptr);
  EXPECT_GE(bell->GetComponent<game::PlaySoundOnCollision>()->PlayCount(), 1);
  EXPECT_GE(ride.scene.Find("Box")->GetComponent<game::PlaySoundOnCollision>()->PlayCount(), 2);
}

// The scenery course: the works yard's mood is in force, the windmill's sails wait 2 s after
// the level is made and then turn, the sign swings back from its far end at half speed, the
// gear turns backwards and the cog on the screen spins; the bike finishes.
TEST(CourseRides, TheSceneryCourseMovesItsSceneryAndSetsItsMood) {
  CourseRide ride("TestScenery", "scenery.txt");
  ASSERT_TRUE(ride.built);
  double madeAt = -1.0, sailsAt = -1.0;
  ride.RideToFinish(60, [&] {
    engine::GameObject* sails = ride.scene.Find("Sails");
    if (!sails) return;
    const double now = ride.scene.GetClock().gameTime;
    if (madeAt < 0.0) madeAt = now;
    if (sailsAt < 0.0 && sails->GetComponent<engine::Animation>()->IsPlaying("Turn")) sailsAt = now;
  });
  EXPECT_TRUE(game::BodyTrigger::finish) << "reached x = " << ride.Chassis()->Position().x;
  EXPECT_FALSE(ride.Logged("[vehicle] Crashed with"));

  const engine::RenderSettings& settings = ride.scene.GetSystem<engine::Renderer>()->Settings();
  EXPECT_FLOAT_EQ(settings.ambientIntensity, 0.9f);
  EXPECT_FLOAT_EQ(settings.skybox->GetFloat("_Exposure"), 1.1f);
  EXPECT_FLOAT_EQ(settings.skybox->GetFloat("_AtmosphereThickness"), 1.3f);
  EXPECT_FLOAT_EQ(ride.scene.FindWithTag("Sun")->GetComponent<engine::Light>()->intensity, 1.f);

  ASSERT_GE(madeAt, 0.0);
  ASSERT_GE(sailsAt, 0.0);
  EXPECT_NEAR(sailsAt - madeAt, 2.0, 0.05) << "the sails start 2 s after the level is made";
  engine::AnimationState* swing = ride.scene.Find("Hinge")->GetComponent<engine::Animation>()->GetState("Swing");
  EXPECT_TRUE(swing->IsPlaying());
  EXPECT_FLOAT_EQ(swing->speed, -0.5f);
  engine::AnimationState* turn = ride.scene.Find("Wheel")->GetComponent<engine::Animation>()->GetState("Turn");
  EXPECT_TRUE(turn->IsPlaying());
  EXPECT_FLOAT_EQ(turn->speed, -1.f);
  EXPECT_NE(ride.scene.Find("Cog")->GetComponent<engine::RectTransform>()->RotationZ(), 0.f);
}

}  // namespace
