#pragma once
// The whole game scene, loaded from the shipped content as the game loads it, with an in-memory
// progress store, and helpers to touch its interface.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "FlowFixture.h"
#include "engine/content/ResourceStore.h"
#include "engine/ui/RectTransform.h"
#include "game/content/GameContent.h"
#include "game/flow/Settings.h"
#include "game/flow/TouchButtons.h"

namespace flowtest {

using engine::GameObject;
using game::MenuManager;

inline const std::filesystem::path kContent = std::filesystem::path(RIDGERUN_SOURCE_DIR) / "content";

// The game scene as the game loads it: project settings applied and the sounds made in code
// registered first.
class GameSceneTest : public ::testing::Test {
protected:
  std::unique_ptr<engine::Store> store = engine::Store::OpenInMemory();
  engine::Scene scene;
  std::unique_ptr<engine::ResourceStore> resources;
  MenuManager* flow = nullptr;

  // The content folder and the setting to open; a test may ride a changed copy of the content.
  virtual std::filesystem::path ContentDir() const { return kContent; }
  virtual std::string Setting() const { return {}; }

  void SetUp() override {
    engine::Log::SetStderr(false);
    std::string error;
    resources = game::OpenContent(ContentDir(), &scene, error, Setting());
    ASSERT_TRUE(resources) << error;
    const bool loaded = resources->LoadScene("Game", scene);
    std::string faults;
    for (const engine::ContentError& e : resources->Errors()) faults += e.Format() + "\n";
    ASSERT_TRUE(loaded) << faults;
    ASSERT_TRUE(resources->Errors().empty()) << faults;
    flow = MenuManager::Instance.Get();
    ASSERT_NE(flow, nullptr);
  }
  void TearDown() override {
    game::Settings::Current().touchControls = game::Settings::kTouchFirst;
    game::TouchButtons::ForgetTouch();
    engine::Log::SetStderr(true);
  }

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

}  // namespace flowtest
