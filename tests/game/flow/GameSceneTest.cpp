#include <gtest/gtest.h>

#include <filesystem>

#include "FlowFixture.h"
#include "engine/content/ResourceStore.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/content/GameContent.h"
#include "game/flow/FlowTrace.h"

namespace {

using engine::GameObject;
using game::MenuManager;

const std::filesystem::path kContent = std::filesystem::path(RIDGERUN_SOURCE_DIR) / "content";

// The game scene as the game loads it: project settings applied and the sounds made in code
// registered first.
class GameSceneTest : public ::testing::Test {
protected:
  std::unique_ptr<engine::Store> store = engine::Store::OpenInMemory();
  engine::Scene scene;
  std::unique_ptr<engine::ResourceStore> resources;
  MenuManager* flow = nullptr;

  void SetUp() override {
    engine::Log::SetStderr(false);
    std::string error;
    resources = game::OpenContent(kContent, &scene, error);
    ASSERT_TRUE(resources) << error;
    const bool loaded = resources->LoadScene("Game", scene);
    std::string faults;
    for (const engine::ContentError& e : resources->Errors()) faults += e.Format() + "\n";
    ASSERT_TRUE(loaded) << faults;
    ASSERT_TRUE(resources->Errors().empty()) << faults;
    flow = MenuManager::Instance.Get();
    ASSERT_NE(flow, nullptr);
  }
  void TearDown() override { engine::Log::SetStderr(true); }

  // The pixel at the centre of an object's rectangle.
  static engine::Vector2 Centre(const GameObject& o) {
    const auto corners = o.GetComponent<engine::RectTransform>()->ScreenCorners();
    return {(corners[0].x + corners[2].x) / 2.f, (corners[0].y + corners[2].y) / 2.f};
  }
  void Touch(engine::InputEvent::Type type, int finger, const GameObject& o) {
    scene.Input().Queue({type, engine::Key::None, finger, Centre(o)});
  }

  // What a level load leaves behind at "GO": the in-game screens shown, the load screen and
  // the menus hidden, and a vehicle.
  game::Motorcycle_Controller& StartPlay() {
    flow->_MainMenu->SetActive(false);
    flow->_LoadScreen->SetActive(false);
    flow->_GameScreen1->SetActive(true);
    flow->_GameScreen2->SetActive(true);
    GameObject& bike = scene.CreateObject("Motorcycle");
    return bike.AddComponent<game::Motorcycle_Controller>();
  }
};

TEST_F(GameSceneTest, OpensOnTheMainMenuWithEveryScreenAndReadoutBound) {
  for (const engine::Ref<GameObject>* screen :
       {&flow->_MainMenu, &flow->_LevelSelect, &flow->_LoadScreen, &flow->_PausedScreen, &flow->_WinScreen,
        &flow->_CrashedScreen, &flow->_GameScreen1, &flow->_GameScreen2, &flow->_CrashedSubScreen, &flow->_SkipLevel,
        &flow->_LoginPanel, &flow->_CreditsPanel, &flow->_LoadingImage})
    EXPECT_TRUE(*screen);
  EXPECT_TRUE(flow->_TimeLabel && flow->_DistanceLabel && flow->_LoadingLabel && flow->_CrashedLabel &&
              flow->_WinLabel);
  EXPECT_TRUE(flow->_SFXSource && flow->_MusicAudioSource);
  EXPECT_TRUE(flow->_ButtonClip && flow->_BoostClip && flow->_CountDownClip && flow->_CrashedClip && flow->_WinClip);
  EXPECT_TRUE(flow->_GameScreen1->GetComponent<engine::CanvasGroup>());
  EXPECT_TRUE(flow->_MotoTemplate && flow->_MotoTemplate->IsTemplate());
  EXPECT_TRUE(flow->_QuadTemplate && flow->_QuadTemplate->IsTemplate());
  // Creation hid the portal and account buttons.
  EXPECT_FALSE(flow->_PortalButton1->ActiveSelf());
  EXPECT_FALSE(flow->_LogOutButton->ActiveSelf());

  scene.RunFrame(flowtest::kFrame);
  std::string line;
  game::AppendFlowTrace(scene, line);
  EXPECT_EQ(line.substr(0, line.find("\"labels\"")), ",\"screens\":[\"_MainMenu\"],");
  EXPECT_NE(line.find("\"Canvas/MainMenu/TapToStart\":\"Tap To Start\""), std::string::npos) << line;
  EXPECT_EQ(store->ReadInt("levelMax"), 1);
}

TEST_F(GameSceneTest, OnScreenControlsDriveTheVehicleAndTwoFingersHoldTwoControls) {
  scene.RunFrame(flowtest::kFrame);
  game::Motorcycle_Controller& bike = StartPlay();
  scene.RunFrame(flowtest::kFrame);
  const GameObject* gas = scene.Find("Canvas/InGameGUI/GameScreen1/Accelerate");
  const GameObject* lean = scene.Find("Canvas/InGameGUI/GameScreen1/LeanLeft");
  ASSERT_TRUE(gas && lean);

  Touch(engine::InputEvent::Type::TouchDown, 1, *gas);
  Touch(engine::InputEvent::Type::TouchDown, 2, *lean);
  scene.RunFrame(flowtest::kFrame);
  EXPECT_TRUE(bike.accelerate);
  EXPECT_TRUE(bike.left);
  EXPECT_TRUE(bike.leftORright);

  // No key of either pair acts, so the flags stay while the fingers do.
  for (int i = 0; i < 10; ++i) scene.RunFrame(flowtest::kFrame);
  EXPECT_TRUE(bike.accelerate);
  EXPECT_TRUE(bike.left);

  Touch(engine::InputEvent::Type::TouchUp, 1, *gas);
  scene.RunFrame(flowtest::kFrame);
  EXPECT_FALSE(bike.accelerate);
  EXPECT_TRUE(bike.left);
  Touch(engine::InputEvent::Type::TouchUp, 2, *lean);
  scene.RunFrame(flowtest::kFrame);
  EXPECT_FALSE(bike.left);
  EXPECT_FALSE(bike.leftORright);
}

TEST_F(GameSceneTest, PauseButtonPausesAndResumeButtonResumes) {
  scene.RunFrame(flowtest::kFrame);
  StartPlay();
  scene.RunFrame(flowtest::kFrame);
  const GameObject* pause = scene.Find("Canvas/InGameGUI/GameScreen2/Pause");
  ASSERT_TRUE(pause);
  scene.Input().Queue({engine::InputEvent::Type::PointerDown, engine::Key::None, 0, Centre(*pause)});
  scene.Input().Queue({engine::InputEvent::Type::PointerUp, engine::Key::None, 0, Centre(*pause)});
  scene.RunFrame(flowtest::kFrame);
  scene.RunFrame(flowtest::kFrame);  // the click lands with the release
  EXPECT_EQ(engine::Time::TimeScale(), 0.f);
  EXPECT_TRUE(flow->_PausedScreen->ActiveSelf());

  const GameObject* resume = scene.Find("Canvas/PausedScreen/Resume");
  ASSERT_TRUE(resume);
  scene.Input().Queue({engine::InputEvent::Type::PointerDown, engine::Key::None, 0, Centre(*resume)});
  scene.Input().Queue({engine::InputEvent::Type::PointerUp, engine::Key::None, 0, Centre(*resume)});
  scene.RunFrame(flowtest::kFrame);
  scene.RunFrame(flowtest::kFrame);
  EXPECT_EQ(engine::Time::TimeScale(), 1.f);
  EXPECT_FALSE(flow->_PausedScreen->ActiveSelf());
  EXPECT_TRUE(flow->_GameScreen2->ActiveSelf());
}

}  // namespace
