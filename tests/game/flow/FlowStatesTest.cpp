// The flow's states as a real game passes through them: the game scene from the shipped
// content, driven by the operations buttons and the vehicle call, with the state read after
// each step.

#include <gtest/gtest.h>

#include <functional>

#include "GameSceneFixture.h"
#include "game/flow/FlowStates.h"

namespace {

using flowtest::GameSceneTest;
using game::FlowState;

class FlowStatesTest : public GameSceneTest {
protected:
  // Runs frames until the flow is in `state`, at most `seconds` of game time.
  bool RunUntil(FlowState state, double seconds) {
    for (double t = 0.0; t < seconds; t += flowtest::kFrame) {
      if (flow->State() == state) return true;
      scene.RunFrame(flowtest::kFrame);
    }
    return flow->State() == state;
  }
  void Tap() {
    scene.Input().Queue({engine::InputEvent::Type::PointerDown, engine::Key::None, 0, {640.f, 360.f}});
    scene.RunFrame(flowtest::kFrame);
    scene.Input().Queue({engine::InputEvent::Type::PointerUp, engine::Key::None, 0, {640.f, 360.f}});
    scene.RunFrame(flowtest::kFrame);
  }
};

TEST_F(FlowStatesTest, AGameGoesThroughTheStatesTheTransitionsName) {
  scene.RunFrame(flowtest::kFrame);
  EXPECT_EQ(flow->State(), FlowState::Title);

  Tap();
  ASSERT_TRUE(RunUntil(FlowState::LevelSelect, 1.0)) << game::FlowStateName(flow->State());
  flow->CreditsButton();
  EXPECT_EQ(flow->State(), FlowState::Credits);
  flow->BackFromCredits();
  EXPECT_EQ(flow->State(), FlowState::LevelSelect);

  flow->LoadLevel(1);
  ASSERT_TRUE(RunUntil(FlowState::Loading, 0.5));
  // The course is built after two seconds; the countdown waits for a tap.
  for (int i = 0; i < 200; ++i) scene.RunFrame(flowtest::kFrame);
  EXPECT_EQ(flow->State(), FlowState::Loading);
  Tap();
  ASSERT_TRUE(RunUntil(FlowState::Playing, 3.0)) << game::FlowStateName(flow->State());

  flow->PausePressed();
  EXPECT_EQ(flow->State(), FlowState::Paused);
  EXPECT_EQ(engine::Time::TimeScale(), 0.f);
  flow->PausePressed();
  EXPECT_EQ(flow->State(), FlowState::Playing);

  flow->Crashed();
  scene.RunFrame(flowtest::kFrame);
  EXPECT_EQ(flow->State(), FlowState::Crashing);
  ASSERT_TRUE(RunUntil(FlowState::CrashScreen, 3.0)) << game::FlowStateName(flow->State());
  // Its countdown restarts the level.
  ASSERT_TRUE(RunUntil(FlowState::Loading, 4.0)) << game::FlowStateName(flow->State());

  flow->LoadMainMenu();
  EXPECT_EQ(flow->State(), FlowState::Title);
}

}  // namespace
