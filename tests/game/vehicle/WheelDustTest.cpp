// The dust a vehicle's wheels throw up, on the floating rig (no ground: the ground contacts the
// wheels would report are set by hand): a spray from under the rear wheel while it rolls on the
// ground, none in the air, a puff when it lands after a jump and none after a hop.

#include <gtest/gtest.h>

#include "VehicleFixture.h"
#include "engine/scene/Scene.h"
#include "game/vehicle/WheelDust.h"

namespace vehicletest {

TEST_F(VehicleTest, WheelDustSpraysOnTheGroundStopsInTheAirAndPuffsOnLanding) {
  const engine::Color snow{0.95f, 0.96f, 0.98f, 1.f};
  scene.Services().Own<game::GroundDust>() = {snow, game::KitDust::Snow};
  BuildFloatingRig();
  vehicle->GetGameObject().AddComponent<game::WheelDust>();
  StartRiding();
  const auto* dust = vehicle->GetGameObject().GetComponent<game::WheelDust>();
  ASSERT_TRUE(dust->Spray() && dust->Puffs());

  // Rolling forward on the ground: snow thrown from under the rear wheel, behind it.
  rear->SetVelocity({8.f, 0.f, 0.f});
  vehicle->rearGround = vehicle->frontGround = true;
  Steps(30);
  ASSERT_GT(dust->Spray()->ParticleCount(), 0);
  EXPECT_FLOAT_EQ(dust->Spray()->startColor.r, snow.r);
  const engine::Vector3 from = dust->Spray()->GetTransform().Position();
  const engine::Vector3 wheel = rear->GetTransform().Position();
  EXPECT_LT(from.y, wheel.y - 0.5f * kWheelRadius);
  EXPECT_LT(from.x, wheel.x);
  EXPECT_GT(dust->Spray()->GetTransform().Forward().y, 0.f);  // up and back
  EXPECT_LT(dust->Spray()->GetTransform().Forward().x, 0.f);
  EXPECT_EQ(dust->Puffs()->ParticleCount(), 0);

  // In the air: the spray stops; touching down after half a second puffs under the wheels.
  vehicle->rearGround = vehicle->frontGround = false;
  Steps(50);
  EXPECT_EQ(dust->Spray()->EmissionRate(), 0.f);
  EXPECT_EQ(dust->Puffs()->ParticleCount(), 0);
  vehicle->rearGround = vehicle->frontGround = true;
  Step();
  const int puffed = dust->Puffs()->ParticleCount();
  EXPECT_GE(puffed, 16);  // at least eight under each wheel

  // A hop shorter than the puff's air time lands without one.
  dust->Puffs()->Clear();
  vehicle->rearGround = vehicle->frontGround = false;
  Steps(static_cast<int>(game::WheelDust::kPuffAirSeconds / kStep) - 5);
  vehicle->rearGround = vehicle->frontGround = true;
  Step();
  EXPECT_EQ(dust->Puffs()->ParticleCount(), 0);
}

}  // namespace vehicletest
