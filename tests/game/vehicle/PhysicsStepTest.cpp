// The physics step against values worked out by hand: each drive or brake impulse changes a
// wheel's spin by impulse / inertia in the step it is given, each lean torque the chassis's spin
// by torque x h / inertia.

#include <gtest/gtest.h>

#include "VehicleFixture.h"

using engine::Vector3;

namespace vehicletest {
namespace {

constexpr float kTol = 1e-4f;
// Drive impulse L x h = 60 x 0.01 = 0.6 N m s on a wheel of inertia 0.05: 12 rad/s per step.
constexpr float kDriveSpin = 12.f;
// Brake impulse speed x h x 0.5 = 0.3 N m s: 6 rad/s per step.
constexpr float kBrakeSpin = 6.f;

class PhysicsStepTest : public VehicleTest {
protected:
  void SetUp() override {
    BuildFloatingRig();
    StartRiding();
  }
  // Sets both wheels' spin about z and the controller's inputs, runs one step, and returns the
  // change of spin of each wheel.
  struct Change {
    float front;
    float rear;
  };
  Change StepWithSpins(float frontSpin, float rearSpin) {
    front->SetAngularVelocity({0.f, 0.f, frontSpin});
    rear->SetAngularVelocity({0.f, 0.f, rearSpin});
    Step();
    return {SpinZ(*front) - frontSpin, SpinZ(*rear) - rearSpin};
  }
};

TEST_F(PhysicsStepTest, ThrottleSpinsTheWheelsForwardByTheDriveImpulse) {
  struct Case {
    const char* name;
    bool frontGround;
    float frontSpin, rearSpin;
    float frontChange, rearChange;
  };
  const Case cases[] = {
      {"from rest, front wheel on the ground", true, 0.f, 0.f, -kDriveSpin, -0.8f * kDriveSpin},
      {"from rest, front wheel in the air", false, 0.f, 0.f, -kDriveSpin, -0.4f * kDriveSpin},
      {"rolling backwards counts by size", true, 30.f, 59.f, -kDriveSpin, -0.8f * kDriveSpin},
      {"at the drive limit: nothing", true, -60.f, -60.f, 0.f, 0.f},
      {"just below it: the spin cap holds it at the limit", true, -59.5f, -59.f, -0.5f, -1.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vehicle->accelerate = true;
    vehicle->frontGround = c.frontGround;
    const Change d = StepWithSpins(c.frontSpin, c.rearSpin);
    EXPECT_NEAR(d.front, c.frontChange, kTol);
    EXPECT_NEAR(d.rear, c.rearChange, kTol);
  }
}

TEST_F(PhysicsStepTest, BrakeSlowsForwardRollingOnlyBelowHalfTheLimitAndThenReverses) {
  struct Case {
    const char* name;
    float frontSpin, rearSpin;
    float frontChange, rearChange;
  };
  const Case cases[] = {
      {"from rest: both spin up backwards", 0.f, 0.f, kBrakeSpin, kBrakeSpin},
      {"rolling forward slowly: slowed", -20.f, -10.f, kBrakeSpin, kBrakeSpin},
      {"rolling forward at half the limit or more: nothing", -30.f, -45.f, 0.f, 0.f},
      {"reversing below half the limit: spun up further, past it", 20.f, 29.f, kBrakeSpin, kBrakeSpin},
      {"reversing at half the limit: nothing", 30.f, 30.f, 0.f, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vehicle->brake = true;
    const Change d = StepWithSpins(c.frontSpin, c.rearSpin);
    EXPECT_NEAR(d.front, c.frontChange, kTol);
    EXPECT_NEAR(d.rear, c.rearChange, kTol);
  }
}

TEST_F(PhysicsStepTest, ThrottleWinsOverBrakeAndTheBoostScalesBothLimits) {
  vehicle->accelerate = true;
  vehicle->brake = true;
  vehicle->frontGround = true;
  Change d = StepWithSpins(0.f, 0.f);
  EXPECT_NEAR(d.front, -kDriveSpin, kTol);
  EXPECT_NEAR(d.rear, -0.8f * kDriveSpin, kTol);

  // A boost of 1.5: drive 1.5 x 12 rad/s per step, up to a limit of 90 rad/s.
  vehicle->Boost(1.5f);
  d = StepWithSpins(-70.f, 0.f);
  EXPECT_NEAR(d.front, -1.5f * kDriveSpin, kTol);
  EXPECT_NEAR(d.rear, -1.5f * 0.8f * kDriveSpin, kTol);
  EXPECT_FLOAT_EQ(front->MaxAngularVelocity(), 90.f);

  // Braking under the boost: 9 rad/s per step below a limit of 45.
  vehicle->accelerate = false;
  d = StepWithSpins(-40.f, 0.f);
  EXPECT_NEAR(d.front, 1.5f * kBrakeSpin, kTol);
  EXPECT_NEAR(d.rear, 1.5f * kBrakeSpin, kTol);

  // After the boost the wheels are capped back at 60.
  vehicle->BoostOver();
  d = StepWithSpins(-80.f, 0.f);
  EXPECT_NEAR(SpinZ(*front), -60.f, kTol);
  EXPECT_FLOAT_EQ(rear->MaxAngularVelocity(), 60.f);
}

TEST_F(PhysicsStepTest, ThrottleOrBrakeReleasesOnlyTheRearWheelsLock) {
  struct Case {
    const char* name;
    bool accelerate, brake;
  };
  const Case cases[] = {{"throttle", true, false}, {"brake", false, true}, {"both", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    front->SetFreezeRotation(true);
    rear->SetFreezeRotation(true);
    vehicle->accelerate = c.accelerate;
    vehicle->brake = c.brake;
    Step();
    EXPECT_TRUE(front->FreezeRotation());
    EXPECT_EQ(SpinZ(*front), 0.f);
    EXPECT_FALSE(rear->FreezeRotation());
    EXPECT_NE(SpinZ(*rear), 0.f);
    vehicle->UnFreezeWheels();
  }
}

TEST_F(PhysicsStepTest, LeanTorqueTurnsTheChassisByFactorTimesStepSquaredOverInertia) {
  // Lean back on the ground: 20 x h² / I; in the air 10 x h² / I; forward the same, negative.
  const float grounded = 20.f * kStep * kStep / kChassisInertiaZ;
  const float airborne = 10.f * kStep * kStep / kChassisInertiaZ;
  struct Case {
    const char* name;
    bool onGround;
    bool left, right;
    float change;
  };
  const Case cases[] = {
      {"back on the ground", true, true, false, grounded},     {"back in the air", false, true, false, airborne},
      {"forward on the ground", true, false, true, -grounded}, {"forward in the air", false, false, true, -airborne},
      {"both held: back wins", true, true, true, grounded},    {"neither", true, false, false, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lean reads the ground state left by the step before.
    vehicle->frontGround = c.onGround;
    vehicle->left = vehicle->right = false;
    Step();
    chassis->SetAngularVelocity({});
    chassis->SetVelocity({});
    vehicle->left = c.left;
    vehicle->right = c.right;
    Step();
    EXPECT_NEAR(SpinZ(*chassis), c.change, 1e-6f);
    EXPECT_NEAR(chassis->Velocity().y, 0.f, 1e-6f);  // at rest: no wheelie lift
  }
}

TEST_F(PhysicsStepTest, WheelieLiftGrowsWithSpeedSquaredAndActsBelowTheFrontWheel) {
  vehicle->frontGround = true;
  Step();
  // The chassis at 10 m/s along +x: lift 15 x 10² x h = 15 N straight up (the chassis is level),
  // at 0.65 m ahead of the centre of mass: 9.75 N m of nose-up torque on top of the lean.
  for (engine::Rigidbody* rb : {chassis, front, rear}) rb->SetVelocity({10.f, 0.f, 0.f});
  chassis->SetAngularVelocity({});
  vehicle->left = true;
  Step();
  EXPECT_NEAR(chassis->Velocity().y, 15.f * kStep / kChassisMass, 1e-5f);                         // 0.075 m/s
  EXPECT_NEAR(SpinZ(*chassis), (20.f * kStep + 0.65f * 15.f) * kStep / kChassisInertiaZ, 1e-4f);  // 0.574 rad/s
  EXPECT_NEAR(chassis->Velocity().x, 10.f, 1e-5f);

  // Leaning forward has no lift.
  chassis->SetVelocity({10.f, 0.f, 0.f});
  chassis->SetAngularVelocity({});
  vehicle->left = false;
  vehicle->right = true;
  Step();
  EXPECT_NEAR(chassis->Velocity().y, 0.f, 1e-6f);
}

TEST_F(PhysicsStepTest, GroundStateIsReportedToTheFlowOnlyWhenItChanges) {
  BuildFlow();
  // Each row: the wheel flags for one step, what the flow's flag is set to before it, and what
  // it must read after it. A flag that the vehicle did not write keeps the value set before.
  struct Row {
    bool front, rear;
    bool flowBefore, flowAfter;
    bool onGround, inAir;
  };
  const Row rows[] = {
      {false, false, true, true, false, true},   // still in the air: no write
      {true, false, false, true, true, false},   // lands: true written
      {true, true, false, false, true, false},   // still on the ground: no write
      {false, true, false, false, true, false},  // the other wheel touching: still on the ground
      {false, false, true, false, false, true},  // leaves the ground: false written
      {false, false, true, true, false, true},   // still in the air: no write
      {false, true, false, true, true, false},   // the rear wheel alone lands it
  };
  int i = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(i++);
    vehicle->frontGround = r.front;
    vehicle->rearGround = r.rear;
    flow->_IsOnGround = r.flowBefore;
    Step();
    EXPECT_EQ(flow->_IsOnGround, r.flowAfter);
    EXPECT_EQ(vehicle->onGround, r.onGround);
    EXPECT_EQ(vehicle->inAir, r.inAir);
  }
}

TEST_F(PhysicsStepTest, NotControllableAppliesNothingAndKeepsTheGroundState) {
  BuildFlow();
  vehicle->frontGround = true;
  Step();
  ASSERT_TRUE(vehicle->onGround);
  vehicle->isControllable = false;
  vehicle->frontGround = false;
  vehicle->accelerate = vehicle->left = true;
  flow->_IsOnGround = true;
  const Change d = StepWithSpins(0.f, 0.f);
  EXPECT_EQ(d.front, 0.f);
  EXPECT_EQ(d.rear, 0.f);
  EXPECT_EQ(SpinZ(*chassis), 0.f);
  EXPECT_TRUE(vehicle->onGround);
  EXPECT_TRUE(flow->_IsOnGround);
  // The per-frame update has cleared the inputs.
  EXPECT_FALSE(vehicle->accelerate);
  EXPECT_FALSE(vehicle->left);
}

TEST_F(PhysicsStepTest, OllieKicksTheChassisUpAtMostOncePerSecondOfGameTime) {
  // 1000 N over one step of 0.01 s on 2 kg: 5 m/s up.
  vehicle->Ollie();
  vehicle->Ollie();
  Step();
  EXPECT_NEAR(chassis->Velocity().y, 5.f, 1e-4f);
  chassis->SetVelocity({});
  Steps(50);
  vehicle->Ollie();  // half a second later: refused
  Step();
  EXPECT_NEAR(chassis->Velocity().y, 0.f, 1e-6f);
  Steps(60);
  vehicle->Ollie();  // past the second: kicks again, also when not controllable
  vehicle->isControllable = false;
  Step();
  EXPECT_NEAR(chassis->Velocity().y, 5.f, 1e-4f);
}

}  // namespace
}  // namespace vehicletest
