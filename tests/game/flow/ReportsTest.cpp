// The vehicle's reports and the ghost's questions reach the flow controller through the
// interfaces their libraries own, while the flow controller lives, and nowhere after.
#include "FlowFixture.h"
#include "game/ghost/GhostHost.h"
#include "game/vehicle/VehicleEvents.h"

namespace flowtest {
namespace {

class ReportsTest : public FlowFixture {};

TEST_F(ReportsTest, TheFlowControllerListensWhileItLivesAndNotAfter) {
  BuildFlow();
  ASSERT_EQ(game::VehicleEvents::Listener(), flow);
  ASSERT_EQ(game::GhostHost::Current(), flow);

  game::VehicleEvents::Listener()->GroundStateChanged(false);
  EXPECT_FALSE(flow->_IsOnGround);
  game::VehicleEvents::Listener()->GroundStateChanged(true);
  EXPECT_TRUE(flow->_IsOnGround);
  flow->_LevelNumber = 4;
  EXPECT_EQ(game::GhostHost::Current()->LevelNumber(), 4);
  flow->_GameName = game::GameName::BikeSnow;
  EXPECT_EQ(game::VehicleEvents::Listener()->VehicleTemplate(), "Moto");
  flow->_GameName = game::GameName::QuadSnow;
  EXPECT_EQ(game::VehicleEvents::Listener()->VehicleTemplate(), "Quad");

  scene.Destroy(*flowObject);
  Frame();
  EXPECT_EQ(game::VehicleEvents::Listener(), nullptr) << "a destroyed flow controller still listens";
  EXPECT_EQ(game::GhostHost::Current(), nullptr);
}

}  // namespace
}  // namespace flowtest
