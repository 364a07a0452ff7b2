#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/ObjectStore.h"
#include "game/course/CheckPointController.h"
#include "game/flow/MenuManager.h"
#include "game/flow/ProgressKeys.h"
#include "game/ghost/PlayButton.h"
#include "game/vehicle/RideFixture.h"

namespace {

namespace keys = game::ProgressKeys;
using game::CheckPointController;

constexpr int kLevel = 3;

// The flow controller and the ghost component on the game's flow object, over real content and
// real physics.
class CheckPointTest : public ::testing::Test, public ridetest::ContentWorld {
protected:
  CheckPointTest() {
    engine::Scene::BuildScope build(scene);
    engine::GameObject& o = scene.CreateObject("GameFlow");
    flow = &o.AddComponent<game::MenuManager>();
    flow->_LevelNumber = kLevel;
    ghost = &o.AddComponent<game::PlayButton>();
  }

  // A copy of the checkpoint template that course builders place.
  CheckPointController& Place(const std::string& name, float x) {
    engine::Template* t = store->GetTemplate("CheckPoint");
    EXPECT_NE(t, nullptr);
    engine::GameObject& o = scene.Instantiate(t->Root(), {x, 0.f, 0.f}, engine::Quaternion::Identity());
    o.SetName(name);
    return *o.GetComponent<CheckPointController>();
  }
  // A ball rolling through the course along +x at 10 m/s from x = -3, tagged as a vehicle part
  // or not; it crosses x = 0 after about 0.3 s.
  engine::Rigidbody& Ball(const std::string& tag) {
    engine::GameObject& o = scene.CreateObject("Ball");
    o.SetTag(tag);
    o.GetTransform().SetPosition({-3.f, 1.f, 0.f});
    o.AddComponent<engine::SphereCollider>().SetRadius(0.3f);
    auto& body = o.AddComponent<engine::Rigidbody>();
    body.SetUseGravity(false);
    body.SetVelocity({10.f, 0.f, 0.f});
    return body;
  }
  void Run(double seconds) {
    for (int i = 0; i < int(std::lround(seconds * 60)); ++i) scene.RunFrame(1.0 / 60.0);
  }
  bool Recorded() const { return progress->Has(keys::CheckPoint(kLevel)); }

  game::MenuManager* flow = nullptr;
  game::PlayButton* ghost = nullptr;
};

TEST_F(CheckPointTest, ACreatedCheckpointIsFreshWithItsTriggerResized) {
  CheckPointController& cp = Place("CheckB2", 0.f);
  auto* box = cp.GetGameObject().GetComponent<engine::BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Size(), engine::Vector3(1.f, 100.f, 10.f));
  EXPECT_TRUE(box->IsTrigger());
  ASSERT_NE(cp.Sign(), nullptr);
  EXPECT_EQ(cp.Sign()->Text(), "check point");
  ASSERT_TRUE(cp._Flame);
  EXPECT_FALSE(cp._Flame->ActiveSelf());
  // Shown as passed on restore: no record is written.
  cp.Activate();
  EXPECT_EQ(cp.Sign()->Text(), "check point active");
  EXPECT_TRUE(cp._Flame->ActiveSelf());
  EXPECT_FALSE(Recorded());
}

TEST_F(CheckPointTest, OnlyAVehiclePartOutsideACrashIsRecorded) {
  struct Case {
    const char* tag;
    bool crashed;
    bool recorded;
  };
  for (const Case c : {Case{"Untagged", false, false}, Case{"Player", true, false}, Case{"Player", false, true}}) {
    SCOPED_TRACE(std::string(c.tag) + (c.crashed ? ", crashed" : ""));
    CheckPointController& cp = Place("CheckB2", 0.f);
    flow->_Crashed = c.crashed;
    flow->_LevelTimer = 12.5f;
    engine::Rigidbody& ball = Ball(c.tag);
    Run(0.6);
    ASSERT_GT(ball.Position().x, 1.f) << "the ball went through";
    EXPECT_EQ(Recorded(), c.recorded);
    EXPECT_EQ(cp.Sign()->Text(), c.recorded ? "check point active" : "check point");
    EXPECT_EQ(cp._Flame->ActiveSelf(), c.recorded);
    if (c.recorded) {
      EXPECT_EQ(progress->ReadText(keys::CheckPoint(kLevel)), "CheckB2");
      EXPECT_EQ(progress->ReadFloat(keys::CheckPointTime(kLevel)), 12.5f);
      EXPECT_FALSE(progress->HasUnsavedChanges());
    }
    scene.DestroyImmediate(cp.GetGameObject());
    scene.DestroyImmediate(ball.GetGameObject());
  }
}

TEST_F(CheckPointTest, ACheckpointWithoutSignOrFlameStillRecords) {
  engine::GameObject& bare = scene.CreateObject("Bare");
  bare.AddComponent<engine::BoxCollider>().SetIsTrigger(true);
  auto& cp = bare.AddComponent<CheckPointController>();
  EXPECT_EQ(cp.Sign(), nullptr);
  Ball("Player");
  Run(0.6);
  EXPECT_EQ(progress->ReadText(keys::CheckPoint(kLevel)), "Bare");
}

// The shipped first course ridden by the motorbike under its script: the first checkpoint
// records the run time and the recorder's time as the vehicle passes; the second replaces it.
TEST_F(CheckPointTest, RidingTheFirstCoursePassesItsCheckpointsInTurn) {
  std::string error;
  ASSERT_TRUE(game::BuildRide(scene, "Level1", error, "Moto")) << error;
  ReportContentErrors();
  // Play runs while the second in-game screen is shown: the run timer and the keys act.
  flow->_GameScreen2 = &scene.CreateObject("GameScreen2");
  flow->BeginPlay(nullptr, nullptr);
  engine::InputScript input;
  {
    std::string scriptError;
    auto parsed = engine::InputScript::Parse(ridetest::ReadText(ridetest::kRides / "level1.txt"), scriptError);
    ASSERT_TRUE(parsed) << scriptError;
    input = std::move(*parsed);
  }
  auto checkpoint = [&](const char* name) {
    engine::GameObject* o = scene.Find(name);
    return o ? o->GetComponent<CheckPointController>() : nullptr;
  };
  ASSERT_NE(checkpoint("CheckPoint1"), nullptr);
  ASSERT_NE(checkpoint("CheckPoint2"), nullptr);
  const float firstX = checkpoint("CheckPoint1")->GetTransform().Position().x;
  const float secondX = checkpoint("CheckPoint2")->GetTransform().Position().x;

  float timerBefore = 0.f, timerAfter = 0.f;
  for (int frame = 0; frame < 60 * 60 && !Recorded(); ++frame) {
    input.Feed(scene.Input(), scene.GetClock().unscaledTime);
    timerBefore = flow->_LevelTimer;
    scene.RunFrame(1.0 / 60.0);
    timerAfter = flow->_LevelTimer;
  }
  ASSERT_TRUE(Recorded()) << "the ride reached x = " << Chassis()->Position().x << ", short of " << firstX;
  EXPECT_GT(Chassis()->Position().x, firstX - 2.f);
  EXPECT_EQ(progress->ReadText(keys::CheckPoint(kLevel)), "CheckPoint1");
  const float recordedTime = progress->ReadFloat(keys::CheckPointTime(kLevel));
  EXPECT_GE(recordedTime, timerBefore);
  EXPECT_LE(recordedTime, timerAfter);
  ASSERT_TRUE(ghost->playerVCR);
  EXPECT_NEAR(progress->ReadFloat(keys::kCurrentTime), ghost->playerVCR->CurrentTime(), 0.05f);
  EXPECT_GT(progress->ReadFloat(keys::kCurrentTime), 1.f);
  EXPECT_EQ(checkpoint("CheckPoint1")->Sign()->Text(), "check point active");
  EXPECT_EQ(checkpoint("CheckPoint2")->Sign()->Text(), "check point");

  for (int frame = 0; frame < 60 * 60 && Chassis()->Position().x < secondX + 2.f; ++frame) {
    input.Feed(scene.Input(), scene.GetClock().unscaledTime);
    scene.RunFrame(1.0 / 60.0);
  }
  EXPECT_FALSE(Vehicle()->crash) << "the vehicle's body trigger rides through checkpoints";
  EXPECT_EQ(progress->ReadText(keys::CheckPoint(kLevel)), "CheckPoint2") << "only the later checkpoint is kept";
  EXPECT_GT(progress->ReadFloat(keys::CheckPointTime(kLevel)), recordedTime);
}

}  // namespace
