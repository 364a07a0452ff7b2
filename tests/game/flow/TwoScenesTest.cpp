// Two whole game scenes side by side in one program, each with its own progress store and
// content, run frame by frame in turn: each finds its own flow controller, vehicle, camera,
// reports and store through its scene, and what one does never shows in the other.

#include <gtest/gtest.h>

#include <memory>

#include "GameSceneFixture.h"
#include "engine/scene/Time.h"
#include "game/camera/CameraController.h"
#include "game/flow/Edition.h"
#include "game/flow/FlowStates.h"
#include "game/ghost/GhostHost.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/ProgressStore.h"
#include "game/vehicle/BodyTrigger.h"
#include "game/vehicle/Motorcycle_Controller.h"
#include "game/vehicle/VehicleEvents.h"

namespace {

using game::FlowState;
using game::MenuManager;
using game::Motorcycle_Controller;
namespace K = game::ProgressKeys;

// One game: its store (declared first, so that it outlives the scene it was handed to), its
// scene and the content read for it.
struct Game {
  std::unique_ptr<engine::Store> store = engine::Store::OpenInMemory();
  std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();
  std::unique_ptr<engine::ResourceStore> resources;
  MenuManager* flow = nullptr;

  void Open(std::string& error) {
    scene->Services().Provide<engine::Store>(*store);
    resources = game::OpenContent(flowtest::kContent, scene.get(), error, game::SettingName(game::GameName::QuadCoast));
    if (!resources) return;
    if (!resources->LoadScene("Game", *scene)) {
      error = "the game scene does not load";
      return;
    }
    flow = MenuManager::In(scene.get());
  }
  void Frame() { scene->RunFrame(flowtest::kFrame); }
  void Tap() {
    scene->Input().Queue({engine::InputEvent::Type::PointerDown, engine::Key::None, 0, {640.f, 360.f}});
    Frame();
    scene->Input().Queue({engine::InputEvent::Type::PointerUp, engine::Key::None, 0, {640.f, 360.f}});
    Frame();
  }
  Motorcycle_Controller* Vehicle() const { return Motorcycle_Controller::In(scene.get()); }
};

class TwoScenesTest : public ::testing::Test {
protected:
  Game a, b;

  void SetUp() override {
    engine::Log::SetStderr(false);
    std::string error;
    a.Open(error);
    ASSERT_TRUE(a.flow) << error;
    b.Open(error);
    ASSERT_TRUE(b.flow) << error;
    a.Frame();
    b.Frame();
  }
  void TearDown() override { engine::Log::SetStderr(true); }

  // Runs both scenes in turn until `game` is in `state`.
  bool RunBothUntil(Game& game, FlowState state, double seconds) {
    for (double t = 0.0; t < seconds; t += flowtest::kFrame) {
      if (game.flow->State() == state) return true;
      a.Frame();
      b.Frame();
    }
    return game.flow->State() == state;
  }
  // Takes `game` from the title to running play on level `level`, running the other scene too.
  void Ride(Game& game, int level) {
    game.Tap();
    ASSERT_TRUE(RunBothUntil(game, FlowState::LevelSelect, 1.0));
    game.flow->LoadLevel(level);
    for (int i = 0; i < 200; ++i) {
      a.Frame();
      b.Frame();
    }
    game.Tap();
    ASSERT_TRUE(RunBothUntil(game, FlowState::Playing, 3.0)) << game::FlowStateName(game.flow->State());
  }
};

TEST_F(TwoScenesTest, EachSceneHasItsOwnFlowReportsVehicleCameraStoreAndFinish) {
  // Each scene's services are its own.
  ASSERT_NE(a.flow, b.flow);
  EXPECT_EQ(a.flow->GetScene(), a.scene.get());
  EXPECT_EQ(b.flow->GetScene(), b.scene.get());
  EXPECT_EQ(game::VehicleEvents::Listener(a.scene.get()), a.flow);
  EXPECT_EQ(game::VehicleEvents::Listener(b.scene.get()), b.flow);
  EXPECT_EQ(game::GhostHost::Current(a.scene.get()), a.flow);
  EXPECT_EQ(game::GhostHost::Current(b.scene.get()), b.flow);
  EXPECT_EQ(&game::ProgressStore(a.scene.get()), a.store.get());
  EXPECT_EQ(&game::ProgressStore(b.scene.get()), b.store.get());
  EXPECT_EQ(engine::ResourceStore::For(a.scene.get()), a.resources.get());
  EXPECT_EQ(engine::ResourceStore::For(b.scene.get()), b.resources.get());
  game::CameraController* cameraA = game::CameraController::In(a.scene.get());
  game::CameraController* cameraB = game::CameraController::In(b.scene.get());
  ASSERT_TRUE(cameraA && cameraB);
  EXPECT_NE(cameraA, cameraB);

  // A rides level 1 while B stays on its title: only A has a vehicle, and B's flow is untouched.
  Ride(a, 1);
  EXPECT_EQ(b.flow->State(), FlowState::Title);
  ASSERT_NE(a.Vehicle(), nullptr);
  EXPECT_EQ(b.Vehicle(), nullptr);
  EXPECT_EQ(b.flow->_LevelNumber, 0);

  // B rides level 2: each flow's controls drive its own vehicle, though B's was made last.
  Ride(b, 2);
  ASSERT_NE(b.Vehicle(), nullptr);
  ASSERT_NE(a.Vehicle(), b.Vehicle());
  a.flow->AccelerateStart();
  EXPECT_TRUE(a.Vehicle()->accelerate);
  EXPECT_FALSE(b.Vehicle()->accelerate);
  a.flow->AccelerateStop();
  EXPECT_EQ(a.flow->_LevelNumber, 1);
  EXPECT_EQ(b.flow->_LevelNumber, 2);

  // Pausing A (in its turn, as a button press would) leaves B's clock running.
  a.Frame();
  a.flow->PausePressed();
  EXPECT_EQ(engine::Time::TimeScale(), 0.f);
  EXPECT_EQ(a.flow->State(), FlowState::Paused);
  b.Frame();
  EXPECT_EQ(engine::Time::TimeScale(), 1.f);
  EXPECT_EQ(b.flow->State(), FlowState::Playing);
  const float timerB = b.flow->_LevelTimer;
  b.Frame();
  EXPECT_GT(b.flow->_LevelTimer, timerB);
  a.Frame();
  a.flow->PausePressed();

  // A's finish reaches A's store and A's finish flag only.
  a.Frame();
  game::BodyTrigger::SetReachedFinish(a.scene.get(), true);
  a.flow->Finished();
  EXPECT_EQ(a.flow->State(), FlowState::Finished);
  EXPECT_TRUE(a.store->Has(K::Best(1)));
  EXPECT_EQ(a.store->ReadInt(K::kLevelMax), 2);
  EXPECT_FALSE(b.store->Has(K::Best(1)));
  EXPECT_EQ(b.store->ReadInt(K::kLevelMax), 1);
  EXPECT_FALSE(game::BodyTrigger::ReachedFinish(b.scene.get()));
  b.Frame();
  EXPECT_EQ(b.flow->State(), FlowState::Playing);

  // B's crash is B's: its flow reports it and A's finish screen stays.
  b.Frame();
  game::VehicleEvents::Listener(b.scene.get())->Crashed();
  EXPECT_TRUE(b.flow->_Crashed);
  EXPECT_FALSE(a.flow->_Crashed);
  EXPECT_EQ(a.flow->State(), FlowState::Finished);

  // A scene that goes takes its services with it; the other keeps its own.
  a.scene.reset();
  b.Frame();
  EXPECT_EQ(MenuManager::In(b.scene.get()), b.flow);
  EXPECT_EQ(game::VehicleEvents::Listener(b.scene.get()), b.flow);
}

}  // namespace
