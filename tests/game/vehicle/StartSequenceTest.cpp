// The start sequence before the vehicle's first frame, UnFreezeWheels, and the wheel contact
// reporter on real contacts.

#include <gtest/gtest.h>

#include "VehicleFixture.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "game/vehicle/SendCollisionToParent.h"

namespace vehicletest {
namespace {

// Each test starts with the camera and rig built but no frame run, so it can set up state first
// and then trigger the start sequence with its own first frame. Gravity is off in this rig, so the
// chassis holds its place while poses are compared.
class StartSequenceTest : public VehicleTest {
protected:
  void SetUp() override {
    BuildCamera();
    // The chassis stands away from the origin so that a camera placed at a fixed world position,
    // instead of relative to the chassis, would fail the pose test.
    BuildFloatingRig({3.f, 1.5f, 0.f});
  }
};

TEST_F(StartSequenceTest, PreparesTheVehicleBeforeItsFirstFrame) {
  // 45 differs from the cap of 60 that the wheels get when a test leaves `speed` alone, so the
  // check below proves that the cap is read from the field.
  vehicle->speed = 45.f;
  // Every flag starts opposite to its expected value; a sequence that left one untouched would
  // fail.
  vehicle->accelerate = vehicle->brake = vehicle->left = vehicle->right = vehicle->leftORright = true;
  vehicle->crash = vehicle->crashed = true;
  vehicle->isControllable = false;
  Step();

  EXPECT_FALSE(vehicle->accelerate || vehicle->brake || vehicle->left || vehicle->right || vehicle->leftORright);
  EXPECT_FALSE(vehicle->crash);
  EXPECT_FALSE(vehicle->crashed);
  EXPECT_TRUE(vehicle->isControllable);
  // Both wheels capped at `speed` and locked.
  for (engine::Rigidbody* wheel : {front, rear}) {
    EXPECT_FLOAT_EQ(wheel->MaxAngularVelocity(), 45.f);
    EXPECT_TRUE(wheel->FreezeRotation());
  }
  // The wheels ignore the chassis; the vehicle's layer ignores itself and the rider's.
  const auto* chassisCollider = chassis->GetGameObject().GetComponent<engine::Collider>();
  EXPECT_TRUE(physics->GetIgnoreCollision(*front->GetGameObject().GetComponent<engine::Collider>(), *chassisCollider));
  EXPECT_TRUE(physics->GetIgnoreCollision(*rear->GetGameObject().GetComponent<engine::Collider>(), *chassisCollider));
  EXPECT_TRUE(physics->GetIgnoreLayerCollision(kVehicleLayer, kRiderLayer));
  EXPECT_TRUE(physics->GetIgnoreLayerCollision(kVehicleLayer, kVehicleLayer));
  // The last two checks keep the rule narrow: rider parts still collide with each other, and the
  // vehicle still collides with layer 0.
  EXPECT_FALSE(physics->GetIgnoreLayerCollision(kRiderLayer, kRiderLayer));
  EXPECT_FALSE(physics->GetIgnoreLayerCollision(kVehicleLayer, 0));
}

TEST_F(StartSequenceTest, HandsTheChassisToTheChaseCameraAtItsResetPose) {
  Step();
  EXPECT_EQ(chase->target.Get(), &chassis->GetTransform());
  const engine::Vector3 at = chassis->Position();
  const engine::Transform& camera = chase->GetTransform();
  // With the chassis at (3, 1.5, 0) the camera belongs at (4, 3.5, -8). It looks at (4, 1.5, 0),
  // so its forward direction is (0, -2, 8) normalized, about (0, -0.243, 0.970).
  EXPECT_TRUE(engine::Vector3::Approximately(camera.Position(), at + engine::Vector3{1.f, 2.f, -8.f}, 1e-5f));
  const engine::Vector3 look = (at + engine::Vector3{1.f, 0.f, 0.f} - camera.Position()).Normalized();
  EXPECT_TRUE(engine::Vector3::Approximately(camera.Rotation() * engine::Vector3::Forward(), look, 1e-5f));
}

TEST_F(StartSequenceTest, RunsBeforeTheFirstFrameUpdateSoHeldInputsNeverAct) {
  auto& throttle = vehicle->GetGameObject().AddComponent<engine::AudioSource>();
  vehicle->_ThrottleAudio = &throttle;
  vehicle->accelerate = true;
  // 1/120 s is about 0.0083 s, below the 0.01 s step, and the helper empties the accumulator
  // first, so no leftover time can complete a step.
  FrameWithoutStep(1.0 / 120.0);  // no physics step: the sequence runs before the per-frame update
  EXPECT_FALSE(vehicle->accelerate);
  // The cleared flag alone would not prove the order, since it could have been cleared after the
  // update; the volume shows what the update itself saw.
  EXPECT_FLOAT_EQ(throttle.Volume(), 0.5f);  // the released-throttle volume
}

TEST_F(StartSequenceTest, FetchesTheParticleEmissionHandles) {
  auto& exhaust = scene.CreateObject("Exhaust").AddComponent<engine::ParticleSystem>();
  vehicle->exhaustParticle = &exhaust;
  EXPECT_FALSE(vehicle->ExhaustEmission());
  Step();
  EXPECT_TRUE(vehicle->ExhaustEmission());
  EXPECT_FALSE(vehicle->DirtEmission());  // none in the template: nothing to fetch
}

TEST_F(StartSequenceTest, NextVehicleSwitchesTheRiderRuleOffAgainAfterACrashTurnedItOn) {
  Step();
  // Layer rules belong to the physics world, not to the vehicle, so this setting outlives the
  // object destroyed next. Building the new rig does not restore the rule; its first frame does.
  physics->IgnoreLayerCollision(kVehicleLayer, kRiderLayer, false);  // as the crash does
  scene.DestroyImmediate(vehicle->GetGameObject());
  BuildFloatingRig();
  EXPECT_FALSE(physics->GetIgnoreLayerCollision(kVehicleLayer, kRiderLayer));
  Step();
  EXPECT_TRUE(physics->GetIgnoreLayerCollision(kVehicleLayer, kRiderLayer));
}

TEST_F(StartSequenceTest, WithoutAChaseCameraTheRestStillHappens) {
  scene.DestroyImmediate(chase->GetGameObject());
  Step();
  EXPECT_TRUE(front->FreezeRotation());
  EXPECT_TRUE(physics->GetIgnoreLayerCollision(kVehicleLayer, kRiderLayer));
}

TEST_F(StartSequenceTest, UnFreezeWheelsFreesBothAndChangesNothingOnFreeWheels) {
  Step();
  vehicle->UnFreezeWheels();
  EXPECT_FALSE(front->FreezeRotation());
  EXPECT_FALSE(rear->FreezeRotation());
  // A spin below the cap of 60 makes a repeated call visible if it stopped or locked the wheel
  // again.
  front->SetAngularVelocity({0.f, 0.f, -7.f});
  vehicle->UnFreezeWheels();
  EXPECT_FALSE(front->FreezeRotation());
  EXPECT_FLOAT_EQ(SpinZ(*front), -7.f);
  EXPECT_FLOAT_EQ(front->MaxAngularVelocity(), 60.f);
}

TEST_F(StartSequenceTest, LockedWheelsDoNotTurnUnderTorque) {
  Step();
  vehicle->left = true;  // keeps the step busy without touching the wheels
  // On a free wheel of inertia 0.05 kg m² this impulse would give 5 / 0.05 = 100 rad/s before the
  // cap, so an exact zero can only come from the lock.
  front->AddTorque({0.f, 0.f, -5.f}, engine::ForceMode::Impulse);
  Steps(3);
  EXPECT_EQ(SpinZ(*front), 0.f);
  EXPECT_EQ(SpinZ(*rear), 0.f);
}

// The reporter on real contacts: a wheel dropped on a floor, then lifted off it.
class WheelContactTest : public VehicleTest {
protected:
  // The wheel is created without a parent, so its reporter cannot reach a vehicle through the
  // hierarchy.
  engine::Rigidbody& DropWheel(const char* name, bool isFront, engine::Vector3 at) {
    engine::GameObject& o = scene.CreateObject(name);
    o.GetTransform().SetPosition(at);
    o.AddComponent<engine::SphereCollider>().SetRadius(0.4f);
    o.AddComponent<game::SendCollisionToParent>().isFront = isFront;
    return Body(o, 0.3f);
  }
  void BuildFloor() {
    engine::GameObject& floor = scene.CreateObject("Floor");
    floor.SetTag("Ground");
    // Half of the 1 m height puts the top face at y = 0, so a wheel of radius 0.4 rests with its
    // centre at about 0.4.
    floor.GetTransform().SetPosition({0.f, -0.5f, 0.f});
    floor.AddComponent<engine::BoxCollider>().SetSize({20.f, 1.f, 4.f});
  }
};

TEST_F(WheelContactTest, TouchingSetsTheWheelsFlagOnTheCurrentVehicleAndLeavingClearsIt) {
  BuildFloor();
  auto& older = scene.CreateObject("OldVehicle").AddComponent<game::Motorcycle_Controller>();
  // The controller created last becomes `Instance`; the older one stays in the scene to show that
  // it receives no flags.
  auto& current = scene.CreateObject("Vehicle").AddComponent<game::Motorcycle_Controller>();
  ASSERT_EQ(game::Motorcycle_Controller::Instance.Get(), &current);
  engine::Rigidbody& frontWheel = DropWheel("Front", true, {-2.f, 1.f, 0.f});
  engine::Rigidbody& rearWheel = DropWheel("Rear", false, {2.f, 3.f, 0.f});

  // The front wheel lands first (0.6 m of fall), the rear one later (2.6 m).
  int steps = 0;
  // The limit of 200 steps ends the loop if contact is never reported.
  while (!current.frontGround && steps < 200) {
    Step();
    ++steps;
  }
  // At about 9.81 m/s² a fall of 0.6 m takes some 35 steps and one of 2.6 m some 73. The bound of
  // 60 lies between them, and the 100 further steps below cover the second landing.
  EXPECT_LT(steps, 60);
  EXPECT_TRUE(current.frontGround);
  EXPECT_FALSE(current.rearGround);
  Steps(100);
  EXPECT_TRUE(current.rearGround);
  EXPECT_FALSE(older.frontGround || older.rearGround);  // the flags go to Instance only

  // Lifted off the floor: the contact ends and the flag clears.
  frontWheel.SetPosition({-2.f, 3.f, 0.f});
  // Setting the position does not reset the motion, so the velocity is cleared too. Two steps of
  // falling cover only millimetres, far too little to touch the floor again.
  frontWheel.SetVelocity({});
  Steps(2);
  EXPECT_FALSE(current.frontGround);
  EXPECT_TRUE(current.rearGround);
  (void)rearWheel;
}

TEST_F(WheelContactTest, WithoutAVehicleTheReporterDoesNothing) {
  BuildFloor();
  // The wheel starts 0.05 m above the floor and lands after about 10 steps, so the 20 steps
  // include a real contact with no vehicle to report to.
  DropWheel("Front", true, {0.f, 0.45f, 0.f});
  Steps(20);
  EXPECT_FALSE(game::Motorcycle_Controller::Instance);
}

}  // namespace
}  // namespace vehicletest
