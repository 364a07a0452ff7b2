// The title's moving picture on the whole game scene: the edition's vehicle, drawn only, rides a
// course of its own behind the main menu and goes with it, leaving the menu as it was.

#include <gtest/gtest.h>

#include <cmath>

#include "GameSceneFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "game/flow/TitleShow.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace {

using flowtest::GameSceneTest;

TEST_F(GameSceneTest, TheTitleShowsTheEditionsVehicleRidingItsCourseAndLeavesWithTheMainMenu) {
  scene.RunFrame(flowtest::kFrame);
  auto* show = flow->GetGameObject().GetComponent<game::TitleShow>();
  ASSERT_NE(show, nullptr);
  ASSERT_NE(show->Set(), nullptr);
  engine::GameObject* vehicle = show->Vehicle();
  ASSERT_NE(vehicle, nullptr);

  // Drawn only: nothing the physics, the flow or a bot could take for the player's vehicle.
  EXPECT_TRUE(show->Set()->GetComponentsInChildren<engine::Rigidbody>(true).empty());
  EXPECT_TRUE(show->Set()->GetComponentsInChildren<engine::Collider>(true).empty());
  EXPECT_EQ(game::Motorcycle_Controller::In(&scene), nullptr);
  for (const engine::AudioSource* source : show->Set()->GetComponentsInChildren<engine::AudioSource>(true))
    EXPECT_FALSE(source->Enabled());
  // Every body of the vehicle drawn, and the menu's flat backdrop and black cover out of the way.
  for (const char* body : {"Chassis", "RearWheel", "FrontWheel", "Rider", "Head", "ArmLeft", "LegRight"})
    EXPECT_NE(vehicle->GetTransform().Find(std::string(body) + "/Look"), nullptr) << body;
  ASSERT_TRUE(show->backdrop);
  EXPECT_FALSE(show->backdrop->ActiveSelf());
  EXPECT_EQ(flow->_Overlay->GetAlpha(), 0.f);

  // It rides at its speed and its wheels turn.
  engine::Transform* wheel = vehicle->GetTransform().Find("RearWheel");
  ASSERT_NE(wheel, nullptr);
  const float x0 = vehicle->GetTransform().Position().x;
  const engine::Quaternion turn0 = wheel->LocalRotation();
  constexpr int kFrames = 30;
  for (int i = 0; i < kFrames; ++i) scene.RunFrame(flowtest::kFrame);
  const float ridden = vehicle->GetTransform().Position().x - x0;
  EXPECT_NEAR(ridden, game::TitleShow::kSpeed * kFrames * flowtest::kFrame, 0.15f * ridden);
  EXPECT_LT(std::abs(engine::Quaternion::Dot(turn0, wheel->LocalRotation())), 0.999f);

  // Leaving the main menu takes the picture away and gives the menu back as it was.
  flow->_MainMenu->SetActive(false);
  flow->_LevelSelect->SetActive(true);
  scene.RunFrame(flowtest::kFrame);
  scene.RunFrame(flowtest::kFrame);
  EXPECT_EQ(show->Set(), nullptr);
  EXPECT_TRUE(show->backdrop->ActiveSelf());
  EXPECT_EQ(flow->_Overlay->GetAlpha(), 1.f);
  EXPECT_EQ(scene.Find("TitleSet"), nullptr);

  // Back on the main menu, it rides again.
  flow->_LevelSelect->SetActive(false);
  flow->_MainMenu->SetActive(true);
  scene.RunFrame(flowtest::kFrame);
  EXPECT_NE(show->Set(), nullptr);
}

}  // namespace
