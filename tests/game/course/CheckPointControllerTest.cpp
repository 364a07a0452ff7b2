/*
 * Checks what a checkpoint does when it is made, touched and restored, first with single
 * checkpoints in a small world and then on a whole ridden course. In the small world the tests set
 * the level number, run time and crash state on the flow object, roll a ball through the trigger,
 * and compare the progress store with the checkpoint's sign and flame. The course test runs two
 * games in turn over one database file, so its second half depends on what the first half wrote.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/ObjectStore.h"
#include "game/course/CheckPointController.h"
#include "game/flow/MenuManager.h"
#include "game/flow/ProgressKeys.h"
#include "game/flow/Readouts.h"
#include "game/ghost/PlayButton.h"
#include "game/vehicle/RideFixture.h"
#include "support/TempDir.h"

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
    // Must equal the level used in the store keys below, or the tests would look under another
    // level's record.
    flow->_LevelNumber = kLevel;
    ghost = &o.AddComponent<game::PlayButton>();
  }

  // A copy of the checkpoint template that course builders place.
  CheckPointController& Place(const std::string& name, float x) {
    engine::Template* t = store->GetTemplate("CheckPoint");
    EXPECT_NE(t, nullptr);
    engine::GameObject& o = scene.Instantiate(t->Root(), {x, 0.f, 0.f}, engine::Quaternion::Identity());
    // The object's name is what the store is expected to hold for a reached checkpoint, so it is
    // set before a ball can arrive.
    o.SetName(name);
    return *o.GetComponent<CheckPointController>();
  }
  // A ball tagged as a vehicle part or not.
  engine::Rigidbody& Ball(const std::string& tag) { return RollingBall(tag); }
  // Rounds to whole frames at 60 per second, so 0.6 s gives 36; plain truncation could lose a
  // frame to floating-point error.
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
  // No frame has run since Place, so the new size must already be in force when Instantiate
  // returns.
  EXPECT_EQ(box->Size(), engine::Vector3(1.f, 100.f, 10.f));
  EXPECT_TRUE(box->IsTrigger());
  ASSERT_NE(cp.Sign(), nullptr);
  EXPECT_EQ(cp.Sign()->Text(), "check point");
  ASSERT_TRUE(cp._Flame);
  EXPECT_FALSE(cp._Flame->ActiveSelf());
  ASSERT_TRUE(cp._Unreached);  // the red flags
  EXPECT_TRUE(cp._Unreached->ActiveSelf());
  // Shown as passed on restore: no record is written.
  cp.Activate();
  EXPECT_EQ(cp.Sign()->Text(), "check point active");
  EXPECT_TRUE(cp._Flame->ActiveSelf());
  EXPECT_FALSE(cp._Unreached->ActiveSelf());
  EXPECT_FALSE(Recorded());
}

TEST_F(CheckPointTest, OnlyAVehiclePartOutsideACrashIsRecorded) {
  struct Case {
    const char* tag;
    bool crashed;
    bool recorded;
  };
  // The recording case comes last because the store is shared by all three passes: a record
  // written earlier would make Recorded() true for the cases that expect none.
  for (const Case c : {Case{"Untagged", false, false}, Case{"Player", true, false}, Case{"Player", false, true}}) {
    SCOPED_TRACE(std::string(c.tag) + (c.crashed ? ", crashed" : ""));
    CheckPointController& cp = Place("CheckB2", 0.f);
    flow->_Crashed = c.crashed;
    flow->_LevelTimer = 12.5f;
    engine::Rigidbody& ball = Ball(c.tag);
    Run(0.6);
    // Without this, the two cases that expect no record would also pass if the ball never reached
    // the trigger.
    ASSERT_GT(ball.Position().x, 1.f) << "the ball went through";
    EXPECT_EQ(Recorded(), c.recorded);
    EXPECT_EQ(cp.Sign()->Text(), c.recorded ? "check point active" : "check point");
    EXPECT_EQ(cp._Flame->ActiveSelf(), c.recorded);
    if (c.recorded) {
      EXPECT_EQ(progress->ReadText(keys::CheckPoint(kLevel)), "CheckB2");
      EXPECT_EQ(progress->ReadFloat(keys::CheckPointTime(kLevel)), 12.5f);
      // The test itself saves nothing, so passing the checkpoint must also have saved the record.
      EXPECT_FALSE(progress->HasUnsavedChanges());
    }
    // Both go before the next pass. A Player ball left over from the crashed case could otherwise
    // touch the next checkpoint once the crash state is cleared, and be taken for the new ball.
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

// The shipped first course ridden by the motorbike under its script, loaded and counted down as
// the ride command does: the first checkpoint records the run time and the recorder's time as
// the vehicle passes; the second replaces it. A reload then starts 2 m above the last checkpoint
// with its time, also in a new run of the game over the same store.
TEST(CheckPointRide, RidingTheFirstCoursePassesItsCheckpointsInTurnAndAReloadStartsAtTheLast) {
  // Declared outside both blocks so that the database file outlives the first ride, whose own
  // store is released at the end of its block.
  const testsupport::TempDir temp("ridgerun-checkpoint");
  const std::filesystem::path& dir = temp.Path();
  engine::Vector3 lastCheckpoint;
  float lastTime = 0.f;
  {
    ridetest::Ride ride(game::GameName::BikeCoast);
    // Replaced before the first frame, so that what the ride records lands in the file the second
    // block opens.
    ride.progress = engine::Store::Open(dir / "progress.db");
    ASSERT_TRUE(ride.built);
    ASSERT_TRUE(ride.LoadScript(ridetest::kRides / "level1.txt"));
    engine::Store& progress = *ride.progress;
    // Looks the object up afresh on each call and gives null while the level is not there yet,
    // which the loading loop below waits on.
    auto checkpoint = [&](const char* name) {
      engine::GameObject* o = ride.scene.Find(name);
      return o ? o->GetComponent<CheckPointController>() : nullptr;
    };
    auto recorded = [&] { return progress.Has(keys::CheckPoint(1)); };
    for (int frame = 0; frame < 60 * 5 && !checkpoint("CheckPoint1"); ++frame) ride.Frame();
    ASSERT_NE(checkpoint("CheckPoint1"), nullptr);
    ASSERT_NE(checkpoint("CheckPoint2"), nullptr);
    const float firstX = checkpoint("CheckPoint1")->GetTransform().Position().x;
    const float secondX = checkpoint("CheckPoint2")->GetTransform().Position().x;

    float timerBefore = 0.f, timerAfter = 0.f;
    for (int frame = 0; frame < 60 * 60 && !recorded(); ++frame) {
      // The checkpoint fires somewhere inside Frame, before or after the timer moves on, so the
      // recorded time is only known to lie between the readings on either side of that frame.
      timerBefore = ride.flow->_LevelTimer;
      ride.Frame();
      timerAfter = ride.flow->_LevelTimer;
    }
    ASSERT_TRUE(recorded()) << "the ride reached x = " << ride.Chassis()->Position().x << ", short of " << firstX;
    EXPECT_GT(ride.Chassis()->Position().x, firstX - 2.f);
    EXPECT_EQ(progress.ReadText(keys::CheckPoint(1)), "CheckPoint1");
    const float recordedTime = progress.ReadFloat(keys::CheckPointTime(1));
    EXPECT_GE(recordedTime, timerBefore);
    EXPECT_LE(recordedTime, timerAfter);
    game::PlayButton* ghost = ride.flow->_PlayButton.Get();
    ASSERT_TRUE(ghost && ghost->playerVCR);
    // The recorder may have moved on since the write within the same frame; 0.05 s allows three
    // frames.
    EXPECT_NEAR(progress.ReadFloat(keys::kCurrentTime), ghost->playerVCR->CurrentTime(), 0.05f);
    EXPECT_GT(progress.ReadFloat(keys::kCurrentTime), 1.f);
    EXPECT_EQ(checkpoint("CheckPoint1")->Sign()->Text(), "check point active");
    EXPECT_EQ(checkpoint("CheckPoint2")->Sign()->Text(), "check point");

    for (int frame = 0; frame < 60 * 60 && ride.Chassis()->Position().x < secondX + 2.f; ++frame) ride.Frame();
    EXPECT_FALSE(ride.Vehicle()->crash) << "the vehicle's body trigger rides through checkpoints";
    EXPECT_EQ(progress.ReadText(keys::CheckPoint(1)), "CheckPoint2") << "only the later checkpoint is kept";
    lastTime = progress.ReadFloat(keys::CheckPointTime(1));
    EXPECT_GT(lastTime, recordedTime);
    // Copied out as a value, because the ride and its scene end with this block.
    lastCheckpoint = checkpoint("CheckPoint2")->GetTransform().Position();
  }
  // The game closed and started again over the same store: level 1 loads at the checkpoint.
  {
    ridetest::Ride ride(game::GameName::BikeCoast);
    ride.progress = engine::Store::Open(dir / "progress.db");
    ASSERT_TRUE(ride.built);
    // No script is loaded here, so nothing taps to start: the vehicle stays where it was placed
    // and the run time can be compared exactly.
    for (int frame = 0; frame < 60 * 4 && ride.flow->_LoadingLabel->GetText() != "Tap To Start"; ++frame) ride.Frame();
    ASSERT_TRUE(ride.Chassis());
    const engine::Vector3 at = ride.Vehicle()->GetTransform().Position();
    EXPECT_NEAR(at.x, lastCheckpoint.x, 1e-3f);
    EXPECT_NEAR(at.y, lastCheckpoint.y + 2.f, 1e-3f) << "2 m above the checkpoint";
    EXPECT_EQ(ride.flow->_LevelTimer, lastTime);
    EXPECT_EQ(ride.flow->_TimeLabel->GetText(), game::TimeReadout(lastTime));
    EXPECT_EQ(ride.progress->ReadText(keys::kCurrentCheckpoint), "CheckPoint2");
    engine::GameObject* reached = ride.scene.Find("CheckPoint2");
    ASSERT_TRUE(reached);
    EXPECT_EQ(reached->GetComponent<CheckPointController>()->Sign()->Text(), "check point active");
    // The vehicle is restored at the checkpoint's own x, where a live trigger could record it
    // again at once.
    EXPECT_FALSE(reached->GetComponent<engine::BoxCollider>()->Enabled()) << "it cannot fire again";
  }
}

}  // namespace
