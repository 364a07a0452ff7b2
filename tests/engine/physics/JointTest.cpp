#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Joint.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "support/TestTypes.h"

using namespace engine;
using physicstest::EventLog;
using physicstest::PhysicsTest;

namespace {

class JointTest : public PhysicsTest {
protected:
  // A kinematic anchor at (0, 2, 0) and a 1 kg box hanging from it 1 m lower by a fixed joint.
  FixedJoint& Hang(Rigidbody*& anchor, Rigidbody*& load) {
    anchor = &Cube("Anchor", {0.f, 2.f, 0.f}, {0.2f, 0.2f, 0.2f});
    anchor->SetIsKinematic(true);
    load = &Cube("Load", {0.f, 1.f, 0.f}, {0.5f, 0.5f, 0.5f});
    FixedJoint& joint = load->GetGameObject().AddComponent<FixedJoint>();
    joint.SetConnectedBody(anchor);
    return joint;
  }
};

TEST_F(JointTest, ClearingTheConnectedBodyLetsTheBodiesPart) {
  Rigidbody* anchor;
  Rigidbody* load;
  FixedJoint& joint = Hang(anchor, load);
  Step(25);
  EXPECT_TRUE(joint.IsConnected());
  EXPECT_NEAR(load->Position().y, 1.f, 0.01f);
  const float y0 = load->Position().y;
  joint.SetConnectedBody(nullptr);
  EXPECT_FALSE(joint.IsConnected());
  Step(10);
  // Free fall from rest for 10 steps: g h^2 k (k + 1) / 2 = 9.81 * 0.0004 * 55 = 0.216 m.
  EXPECT_NEAR(y0 - load->Position().y, 9.81f * h * h * 55.f, 0.005f);
  // Setting it again holds the body where it is now.
  joint.SetConnectedBody(anchor);
  const float y1 = load->Position().y;
  load->SetVelocity(Vector3::Zero());
  Step(25);
  EXPECT_TRUE(joint.IsConnected());
  EXPECT_NEAR(load->Position().y, y1, 0.01f);
}

TEST_F(JointTest, ConnectedBodyGoingAwayReleasesTheJoint) {
  Rigidbody* anchor;
  Rigidbody* load;
  FixedJoint& joint = Hang(anchor, load);
  Step(5);
  scene.Destroy(anchor->GetGameObject());
  Step(2);  // gone at the end of the first frame
  EXPECT_EQ(joint.ConnectedBody(), nullptr);
  EXPECT_FALSE(joint.IsConnected());
  Step(10);
  EXPECT_LT(load->Position().y, 0.9f);
}

TEST_F(JointTest, JointConnectsOnceBothBodiesAreInTheWorld) {
  // The joint comes before its own body, and the connected body's object starts inactive.
  Rigidbody& anchor = Cube("Anchor", {0.f, 2.f, 0.f}, {0.2f, 0.2f, 0.2f});
  anchor.SetIsKinematic(true);
  anchor.GetGameObject().SetActive(false);
  GameObject& load = scene.CreateObject("Load");
  load.GetTransform().SetPosition({0.f, 1.f, 0.f});
  FixedJoint& joint = load.AddComponent<FixedJoint>();
  load.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
  Rigidbody& body = load.AddComponent<Rigidbody>();
  joint.SetConnectedBody(&anchor);
  Step(5);
  EXPECT_FALSE(joint.IsConnected());
  EXPECT_LT(body.Position().y, 1.f);  // falling meanwhile
  body.SetVelocity(Vector3::Zero());
  const float y = body.Position().y;
  anchor.GetGameObject().SetActive(true);
  Step(20);
  EXPECT_TRUE(joint.IsConnected());
  EXPECT_NEAR(body.Position().y, y, 0.01f);
}

TEST_F(JointTest, JoinedBodiesDoNotCollideUnlessAsked) {
  world.SetGravity(Vector3::Zero());
  for (bool collide : {false, true}) {
    SCOPED_TRACE(collide);
    physicstest::Events().clear();
    Rigidbody& a = Cube("A", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
    Rigidbody& b = Cube("B", {0.6f, 0.f, 0.f}, {1.f, 1.f, 1.f});  // overlapping by 0.4 m
    a.GetGameObject().AddComponent<EventLog>();
    FixedJoint& j = a.GetGameObject().AddComponent<FixedJoint>();
    j.SetEnableCollision(collide);
    j.SetConnectedBody(&b);
    Step(5);
    EXPECT_EQ(Count("A", "CollisionEnter", "B") > 0, collide);
    scene.DestroyImmediate(a.GetGameObject());
    scene.DestroyImmediate(b.GetGameObject());
  }
}

TEST_F(JointTest, HingeTurnsOnlyAboutItsAxisWithAngleSignOfTheAxis) {
  world.SetGravity(Vector3::Zero());
  Rigidbody& door = Cube("Door", {0.f, 0.f, 0.f}, {1.f, 2.f, 0.1f});
  door.SetAngularDrag(0.f);
  HingeJoint& hinge = door.GetGameObject().AddComponent<HingeJoint>();
  hinge.SetAxis({0.f, 1.f, 0.f});
  hinge.SetAnchorToWorld(true);
  // A spin about the hinge axis and one across it: only the first survives.
  door.AddTorque({0.f, 1.f, 0.f}, ForceMode::VelocityChange);
  door.AddTorque({1.f, 0.f, 0.f}, ForceMode::VelocityChange);
  Step(10);
  const Vector3 w = door.AngularVelocity();
  EXPECT_NEAR(w.x, 0.f, 0.02f);
  EXPECT_NEAR(w.z, 0.f, 0.02f);
  EXPECT_GT(w.y, 0.5f);
  // Turning positively about +y: the angle is positive and matches the body's own turn.
  const float turned = door.Rotation().EulerAngles().y;
  EXPECT_GT(hinge.Angle(), 0.f);
  EXPECT_NEAR(hinge.Angle(), turned > 180.f ? turned - 360.f : turned, 0.5f);
  EXPECT_NEAR(hinge.Velocity(), w.y * 57.29578f, 1.f);
}

TEST_F(JointTest, HingeLimitsHoldAgainstATorque) {
  world.SetGravity(Vector3::Zero());
  Rigidbody& flap = Cube("Flap", {0.f, 0.f, 0.f}, {1.f, 0.1f, 1.f});
  HingeJoint& hinge = flap.GetGameObject().AddComponent<HingeJoint>();
  hinge.SetAxis({0.f, 0.f, 1.f});
  hinge.SetAnchorToWorld(true);
  hinge.SetUseLimits(true);
  hinge.SetLimits({-20.f, 30.f});
  for (int i = 0; i < 100; ++i) {
    flap.AddTorque({0.f, 0.f, 5.f});
    Step();
  }
  EXPECT_NEAR(hinge.Angle(), 30.f, 1.5f);
  for (int i = 0; i < 100; ++i) {
    flap.AddTorque({0.f, 0.f, -5.f});
    Step();
  }
  EXPECT_NEAR(hinge.Angle(), -20.f, 1.5f);
}

TEST_F(JointTest, HingeMotorDrivesTheSpinAndASpringPullsToItsTarget) {
  world.SetGravity(Vector3::Zero());
  struct Case {
    bool motor;
    bool spring;
  };
  for (Case c : {Case{true, false}, Case{true, true}, Case{false, true}}) {
    SCOPED_TRACE(testing::Message() << "motor " << c.motor << " spring " << c.spring);
    Rigidbody& wheel = Sphere("Wheel", {}, 0.4f, 1.f);
    wheel.SetMaxAngularVelocity(100.f);
    HingeJoint& hinge = wheel.GetGameObject().AddComponent<HingeJoint>();
    hinge.SetAxis({0.f, 0.f, 1.f});
    hinge.SetAnchorToWorld(true);
    if (c.motor) {
      hinge.SetMotor({-360.f, 10.f});  // one turn a second toward +x rolling
      hinge.SetUseMotor(true);
      if (c.spring) {  // a spring too slack to matter: the hinge is built on the six-axis joint
        hinge.SetSpring({1e-4f, 0.f, 0.f});
        hinge.SetUseSpring(true);
      }
      Step(50);
      EXPECT_NEAR(hinge.Velocity(), -360.f, 5.f);
      EXPECT_NEAR(wheel.AngularVelocity().z, -2.f * 3.14159265f, 0.1f);
    } else {
      hinge.SetSpring({20.f, 2.f, 45.f});
      hinge.SetUseSpring(true);
      Step(200);
      EXPECT_NEAR(hinge.Angle(), 45.f, 1.f);
    }
    scene.DestroyImmediate(wheel.GetGameObject());
  }
}

// The body's turn from its rest pose about a unit axis, in degrees in (-180, 180], measured from
// its rotation alone (independent of the joint's own reading).
float TurnAbout(const Rigidbody& body, Vector3 axis) {
  const Quaternion q = body.Rotation();
  return 2.f * std::atan2(q.x * axis.x + q.y * axis.y + q.z * axis.z, q.w) * 57.29578f;
}

// When a hinge's spring (or limits) are switched on: before the hinge first connects, or once it
// is already connected without them, which remakes its constraint.
enum class SpringSet { BeforeConnecting, AfterConnecting };

class HingeArmTest : public JointTest {
protected:
  // A 0.5 kg arm 1 m long lying along +x from a hinge at the origin held by the world: its centre
  // of mass is L = 0.5 m from the hinge.
  HingeJoint& Arm(Rigidbody*& arm, Vector3 axis) {
    arm = &Cube("Arm", {0.5f, 0.f, 0.f}, {1.f, 0.05f, 0.05f}, 0.5f);
    arm->SetAngularDrag(0.f);
    HingeJoint& hinge = arm->GetGameObject().AddComponent<HingeJoint>();
    hinge.SetAxis(axis);
    hinge.SetAnchor({-0.5f, 0.f, 0.f});
    hinge.SetAnchorToWorld(true);
    return hinge;
  }
  void SetSpring(HingeJoint& hinge, JointSpring spring, SpringSet when) {
    hinge.SetSpring(spring);
    if (when == SpringSet::AfterConnecting) Step();
    hinge.SetUseSpring(true);
  }
};

TEST_F(HingeArmTest, SprungArmSettlesAtItsStaticDeflectionUnderGravity) {
  // At rest the spring carries the arm's weight: k (theta - target) = -m g L cos(theta), with
  // theta the turn about +z (up positive), m g L = 0.5 * 9.81 * 0.5 = 2.4525 N m. Solved by hand
  // (fixed-point iteration):
  //   k = 50, target 0:    theta = -0.04899 rad = -2.807 deg
  //   k = 10, target 0:    theta = -0.23832 rad = -13.655 deg
  //   k = 50, target 30:   theta = 0.5236 - 0.04905 cos(theta) = 27.507 deg
  //   k = 50, target -30:  theta = -32.374 deg
  //   k = 10, target 45:   theta = 33.248 deg
  // About -z the same arm turns the other way, so the hinge reads the opposite sign and a target
  // is measured about -z. Limits of -12..12 degrees that the rest pose is within change nothing.
  struct Case {
    float spring, target, axisZ;
    bool limited;
    float expected;  // Angle(), degrees
  };
  const Case cases[] = {
      {50.f, 0.f, 1.f, false, -2.807f},     {10.f, 0.f, 1.f, false, -13.655f}, {50.f, 30.f, 1.f, false, 27.507f},
      {50.f, -30.f, 1.f, false, -32.374f},  {10.f, 45.f, 1.f, false, 33.248f}, {50.f, 0.f, -1.f, false, 2.807f},
      {50.f, -30.f, -1.f, false, -27.507f}, {50.f, 0.f, 1.f, true, -2.807f},   {50.f, 0.f, -1.f, true, 2.807f},
  };
  for (SpringSet when : {SpringSet::BeforeConnecting, SpringSet::AfterConnecting})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "k " << c.spring << " target " << c.target << " axis z " << c.axisZ
                                      << (c.limited ? " limited" : "")
                                      << (when == SpringSet::AfterConnecting ? " set after connecting" : ""));
      Rigidbody* arm;
      HingeJoint& hinge = Arm(arm, {0.f, 0.f, c.axisZ});
      hinge.SetLimits({-12.f, 12.f});
      hinge.SetUseLimits(c.limited);
      SetSpring(hinge, {c.spring, 3.f, c.target}, when);  // damped to settle within the run
      Step(300);
      EXPECT_NEAR(hinge.Angle(), c.expected, 0.2f);
      EXPECT_NEAR(TurnAbout(*arm, {0.f, 0.f, c.axisZ}), c.expected, 0.2f);
      EXPECT_NEAR(hinge.Velocity(), 0.f, 0.5f);
      // The anchor stays put: the arm's centre is still 0.5 m from the hinge.
      EXPECT_NEAR(arm->Position().Magnitude(), 0.5f, 0.005f);
      scene.DestroyImmediate(arm->GetGameObject());
    }
}

TEST_F(HingeArmTest, LimitedHingeNeverPassesItsLimitsUnderATorque) {
  // The arm in zero gravity pushed hard each way against limits of -12..20 degrees: 20 N m on
  // about 0.17 kg m^2 takes it to its 7 rad/s spin cap (8 degrees a step) before it gets there.
  // A 50 N m/rad spring alone would let it turn 0.4 rad = 22.9 degrees either way.
  world.SetGravity(Vector3::Zero());
  struct Case {
    bool spring;
    SpringSet when;  // when the spring, or with no spring the limits, are switched on
  };
  const Case cases[] = {{false, SpringSet::BeforeConnecting},
                        {false, SpringSet::AfterConnecting},
                        {true, SpringSet::BeforeConnecting},
                        {true, SpringSet::AfterConnecting}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "spring " << c.spring
                                    << (c.when == SpringSet::AfterConnecting ? " set after connecting" : ""));
    Rigidbody* flap;
    HingeJoint& hinge = Arm(flap, {0.f, 0.f, 1.f});
    hinge.SetLimits({-12.f, 20.f});
    if (c.spring) {
      hinge.SetUseLimits(true);
      SetSpring(hinge, {50.f, 1.f, 0.f}, c.when);
    } else {
      if (c.when == SpringSet::AfterConnecting) Step();
      hinge.SetUseLimits(true);
    }
    for (float torque : {20.f, -20.f}) {
      SCOPED_TRACE(torque);
      const float limit = torque > 0.f ? 20.f : -12.f;
      float low = 180.f, high = -180.f;
      int reached = -1;
      for (int i = 0; i < 100; ++i) {
        flap->AddTorque({0.f, 0.f, torque});
        Step();
        const float turn = TurnAbout(*flap, {0.f, 0.f, 1.f});
        low = std::min(low, turn);
        high = std::max(high, turn);
        if (reached < 0 && std::fabs(turn - limit) < 0.5f) reached = i + 1;
      }
      // Unhindered until it gets there: 32 degrees from the other limit in well under 10 steps.
      EXPECT_GT(reached, 0);
      EXPECT_LE(reached, 10);
      EXPECT_GE(low, -12.f - 0.5f);
      EXPECT_LE(high, 20.f + 0.5f);
      EXPECT_NEAR(hinge.Angle(), limit, 0.5f);
    }
    scene.DestroyImmediate(flap->GetGameObject());
  }
}

TEST_F(HingeArmTest, PositiveTurnAboutTheAxisReadsPositive) {
  // Spun at 1 rad/s about the hinge axis for 10 steps (0.2 rad = 11.5 degrees, a weak spring
  // barely slowing it), with and without a spring, about axes of either sense.
  world.SetGravity(Vector3::Zero());
  const float r = 0.70710678f;
  const Vector3 axes[] = {{0.f, 0.f, 1.f}, {0.f, 0.f, -1.f}, {0.f, 1.f, 0.f}, {r, 0.f, -r}};
  for (bool spring : {false, true})
    for (Vector3 axis : axes) {
      SCOPED_TRACE(testing::Message() << "spring " << spring << " axis " << axis.x << " " << axis.y << " " << axis.z);
      Rigidbody* arm;
      HingeJoint& hinge = Arm(arm, axis);
      if (spring) SetSpring(hinge, {0.01f, 0.f, 0.f}, SpringSet::BeforeConnecting);
      Step();
      arm->SetAngularVelocity(axis);
      arm->SetVelocity(Vector3::Cross(axis, arm->Position()));  // the centre turning about the hinge
      Step(10);
      const float turn = TurnAbout(*arm, axis);
      EXPECT_NEAR(turn, 11.5f, 1.5f);
      EXPECT_NEAR(hinge.Angle(), turn, 0.5f);
      EXPECT_NEAR(hinge.Velocity(), 57.3f, 3.f);
      scene.DestroyImmediate(arm->GetGameObject());
    }
}

TEST_F(JointTest, ConfigurableJointLocksLimitsAndFreesEachAxis) {
  // Hanging from the world: x and z locked, y limited to ±0.5 m, rotation free about x only.
  Rigidbody& bob = Cube("Bob", {0.f, 0.f, 0.f}, {0.3f, 0.3f, 0.3f});
  bob.SetAngularDrag(0.f);
  ConfigurableJoint& joint = bob.GetGameObject().AddComponent<ConfigurableJoint>();
  ConfigurableJointSettings s;
  s.xMotion = s.zMotion = ConfigurableJointMotion::Locked;
  s.yMotion = ConfigurableJointMotion::Limited;
  s.linearLimit.limit = 0.5f;
  s.angularXMotion = ConfigurableJointMotion::Free;
  s.angularYMotion = s.angularZMotion = ConfigurableJointMotion::Locked;
  joint.SetSettings(s);
  joint.SetAnchorToWorld(true);
  bob.AddTorque({2.f, 2.f, 2.f}, ForceMode::VelocityChange);
  bob.AddForce({3.f, 0.f, 3.f}, ForceMode::VelocityChange);
  Step(60);
  const Vector3 p = bob.Position();
  EXPECT_NEAR(p.x, 0.f, 0.01f);
  EXPECT_NEAR(p.z, 0.f, 0.01f);
  EXPECT_NEAR(p.y, -0.5f, 0.02f);  // fell to the limit and rests there
  const Vector3 w = bob.AngularVelocity();
  EXPECT_GT(std::fabs(w.x), 1.f);
  EXPECT_NEAR(w.y, 0.f, 0.05f);
  EXPECT_NEAR(w.z, 0.f, 0.05f);
}

TEST_F(JointTest, ConfigurableDriveSpringsBackToTheTargetPosition) {
  world.SetGravity(Vector3::Zero());
  Rigidbody& mass = Sphere("Mass", {}, 0.2f, 1.f);
  ConfigurableJoint& joint = mass.GetGameObject().AddComponent<ConfigurableJoint>();
  ConfigurableJointSettings s;
  s.xMotion = ConfigurableJointMotion::Free;
  s.yMotion = s.zMotion = ConfigurableJointMotion::Locked;
  s.angularXMotion = s.angularYMotion = s.angularZMotion = ConfigurableJointMotion::Locked;
  s.xDrive = {100.f, 20.f, 1e6f};  // stiff and well damped
  s.targetPosition = {0.3f, 0.f, 0.f};
  joint.SetSettings(s);
  joint.SetAnchorToWorld(true);
  Step(150);
  EXPECT_NEAR(mass.Position().x, 0.3f, 0.01f);
  EXPECT_NEAR(mass.Position().y, 0.f, 0.005f);
}

// A vehicle's wheel on a configurable joint to its chassis (the templates' wheel joint: axis z,
// secondary axis y, turning free about x), or held to the world. Angles and spins read as the
// wheel's own turn relative to the chassis, positive about the joint's axis: the limits, the
// angular drive's target angle and its target spin act in that sense, whichever way the wheel
// is driven.
class WheelJointTest : public JointTest {
protected:
  void SetUp() override {
    JointTest::SetUp();
    world.SetGravity(Vector3::Zero());
  }
  // A 1 kg wheel of radius 0.4 m at the origin, on a 2 kg chassis above it (or on the world).
  ConfigurableJoint& Wheel(Rigidbody*& wheel, Rigidbody*& chassis, ConfigurableJointSettings s, bool onChassis) {
    chassis = onChassis ? &Cube("Chassis", {0.f, 0.5f, 0.f}, {1.f, 0.2f, 0.3f}, 2.f) : nullptr;
    if (chassis) chassis->SetAngularDrag(0.f);
    wheel = &Sphere("Wheel", {}, 0.4f, 1.f);
    wheel->SetAngularDrag(0.f);
    wheel->SetMaxAngularVelocity(100.f);
    ConfigurableJoint& joint = wheel->GetGameObject().AddComponent<ConfigurableJoint>();
    joint.SetAxis({0.f, 0.f, 1.f});
    s.secondaryAxis = {0.f, 1.f, 0.f};
    s.xMotion = s.yMotion = s.zMotion = ConfigurableJointMotion::Locked;
    s.angularYMotion = s.angularZMotion = ConfigurableJointMotion::Locked;
    joint.SetSettings(s);
    if (chassis)
      joint.SetConnectedBody(chassis);
    else
      joint.SetAnchorToWorld(true);
    return joint;
  }
  // The wheel's spin relative to the chassis about +z, radians a second.
  static float RelativeSpin(const Rigidbody& wheel, const Rigidbody* chassis) {
    return wheel.AngularVelocity().z - (chassis ? chassis->AngularVelocity().z : 0.f);
  }
};

TEST_F(WheelJointTest, DriveSpinsTheWheelEachWayAboutItsAxis) {
  for (bool onChassis : {false, true})
    for (float target : {-20.f, 20.f}) {
      SCOPED_TRACE(testing::Message() << (onChassis ? "on a chassis" : "on the world") << ", target " << target);
      ConfigurableJointSettings s;
      s.angularXMotion = ConfigurableJointMotion::Free;
      s.angularXDrive = {0.f, 5.f, 1e6f};  // a velocity motor
      s.targetAngularVelocity = {target, 0.f, 0.f};
      Rigidbody* wheel;
      Rigidbody* chassis;
      Wheel(wheel, chassis, s, onChassis);
      Step(100);
      EXPECT_NEAR(RelativeSpin(*wheel, chassis), target, 0.5f);
      // The chassis takes the reaction: turned the other way, with equal and opposite momentum.
      if (chassis) EXPECT_LT(chassis->AngularVelocity().z * target, 0.f);
      scene.DestroyImmediate(wheel->GetGameObject());
      if (chassis) scene.DestroyImmediate(chassis->GetGameObject());
    }
}

TEST_F(WheelJointTest, UnevenLimitsStopTheWheelEachWayAtTheirOwnAngle) {
  // Limits -10 and +40 degrees about the axis, pushed past each by a torque on the wheel.
  for (bool onChassis : {false, true})
    for (float torque : {-2.f, 2.f}) {
      SCOPED_TRACE(testing::Message() << (onChassis ? "on a chassis" : "on the world") << ", torque " << torque);
      ConfigurableJointSettings s;
      s.angularXMotion = ConfigurableJointMotion::Limited;
      s.lowAngularXLimit.limit = -10.f;
      s.highAngularXLimit.limit = 40.f;
      Rigidbody* wheel;
      Rigidbody* chassis;
      Wheel(wheel, chassis, s, onChassis);
      for (int i = 0; i < 150; ++i) {
        wheel->AddTorque({0.f, 0.f, torque});
        Step();
      }
      const float turn = TurnAbout(*wheel, {0.f, 0.f, 1.f}) - (chassis ? TurnAbout(*chassis, {0.f, 0.f, 1.f}) : 0.f);
      EXPECT_NEAR(turn, torque > 0.f ? 40.f : -10.f, 1.5f);
      scene.DestroyImmediate(wheel->GetGameObject());
      if (chassis) scene.DestroyImmediate(chassis->GetGameObject());
    }
}

TEST_F(WheelJointTest, AngularDriveTurnsTheWheelToItsTargetRotation) {
  for (float target : {-30.f, 30.f}) {
    SCOPED_TRACE(target);
    ConfigurableJointSettings s;
    s.angularXMotion = ConfigurableJointMotion::Free;
    s.angularXDrive = {20.f, 2.f, 1e6f};
    s.targetRotation = Quaternion::AngleAxis(target, {1.f, 0.f, 0.f});  // about the joint's x
    Rigidbody* wheel;
    Rigidbody* chassis;
    Wheel(wheel, chassis, s, false);
    Step(300);
    EXPECT_NEAR(TurnAbout(*wheel, {0.f, 0.f, 1.f}), target, 1.f);
    scene.DestroyImmediate(wheel->GetGameObject());
  }
}

// A kinematic body riding under a dynamic body (a rider on the chassis), jointed to it: while
// kinematic the joint waits and the dynamic body moves as if it were not there; turned dynamic,
// the body is held where it is.
TEST_F(JointTest, KinematicChildJointedToItsParentWaitsUntilItTurnsDynamic) {
  Rigidbody& chassis = Cube("Chassis", {0.f, 5.f, 0.f}, {1.f, 0.3f, 0.4f}, 2.f);
  GameObject& riderObject = chassis.GetGameObject().CreateChild("Rider");
  riderObject.GetTransform().SetLocalPosition({0.f, 0.6f, 0.f});
  riderObject.AddComponent<SphereCollider>().SetRadius(0.15f);
  Rigidbody& rider = riderObject.AddComponent<Rigidbody>();
  rider.SetIsKinematic(true);
  ConfigurableJoint& anchor = riderObject.AddComponent<ConfigurableJoint>();
  ConfigurableJointSettings locked;
  locked.xMotion = locked.yMotion = locked.zMotion = ConfigurableJointMotion::Locked;
  locked.angularXMotion = locked.angularYMotion = locked.angularZMotion = ConfigurableJointMotion::Locked;
  anchor.SetSettings(locked);
  anchor.SetConnectedBody(&chassis);
  Step(10);
  // Free fall from rest for 10 steps, the rider carried along.
  EXPECT_NEAR(5.f - chassis.Position().y, 9.81f * h * h * 55.f, 0.005f);
  EXPECT_FALSE(anchor.IsConnected());
  EXPECT_TRUE(Vector3::Approximately(rider.Position(), chassis.GetTransform().TransformPoint({0.f, 0.6f, 0.f}), 1e-4f));
  // Dynamic now: the joint holds the rider on the chassis, which is knocked sideways.
  rider.SetIsKinematic(false);
  chassis.SetVelocity({3.f, 0.f, 0.f});
  Step(20);
  EXPECT_TRUE(anchor.IsConnected());
  EXPECT_TRUE(Vector3::Approximately(rider.Position(), chassis.GetTransform().TransformPoint({0.f, 0.6f, 0.f}), 0.01f));
  EXPECT_GT(rider.Velocity().x, 1.f);
}

// Releases a rider the way a crash does, from inside a trigger callback: the kinematic rider
// made dynamic and thrown, constraints cleared, an anchor let go, a layer rule switched back.
class CrashSensor : public Behaviour {
  RIDGERUN_COMPONENT(CrashSensor, Behaviour)
public:
  Rigidbody* chassis = nullptr;
  Rigidbody* rider = nullptr;
  Joint* anchor = nullptr;
  PhysicsWorld* world = nullptr;
  int crashes = 0;
  Vector3 chassisVelocity;
  void OnTriggerEnter(Collider& other) override {
    if (other.GetGameObject().Name() != "Ground" || crashes++ > 0) return;
    chassisVelocity = chassis->Velocity();
    rider->SetIsKinematic(false);
    rider->SetConstraints(RigidbodyConstraints::None);
    rider->SetInterpolation(RigidbodyInterpolation::Interpolate);
    rider->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
    rider->SetVelocity(chassis->Velocity() * 5.f);
    chassis->SetConstraints(RigidbodyConstraints::None);
    anchor->SetConnectedBody(nullptr);
    world->IgnoreLayerCollision(8, 9, false);
  }
};
RIDGERUN_TEST_COMPONENT(CrashSensor)

TEST_F(JointTest, RiderReleasedFromATriggerCallbackIsThrownFree) {
  world.IgnoreLayerCollision(8, 9);
  Floor(0.f, "Ground");
  Rigidbody& chassis = Cube("Chassis", {0.f, 1.f, 0.f}, {1.f, 0.3f, 0.4f}, 2.f);
  chassis.GetGameObject().SetLayer(8);
  chassis.SetConstraints(RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotationX |
                         RigidbodyConstraints::FreezeRotationY);
  chassis.SetVelocity({4.f, 0.f, 0.f});
  // The rider rides kinematic as a child of the chassis; a hand is held by an anchor joint.
  GameObject& riderObject = chassis.GetGameObject().CreateChild("Rider");
  riderObject.SetLayer(9);
  riderObject.GetTransform().SetLocalPosition({0.f, 0.6f, 0.f});
  riderObject.AddComponent<CapsuleCollider>().SetRadius(0.15f);
  Rigidbody& rider = riderObject.AddComponent<Rigidbody>();
  rider.SetIsKinematic(true);
  Rigidbody& hand = Sphere("Hand", {0.4f, 1.4f, 0.f}, 0.08f, 0.2f);
  hand.GetGameObject().SetLayer(9);
  ConfigurableJoint& anchor = hand.GetGameObject().AddComponent<ConfigurableJoint>();
  ConfigurableJointSettings locked;
  locked.xMotion = locked.yMotion = locked.zMotion = ConfigurableJointMotion::Locked;
  locked.angularXMotion = locked.angularYMotion = locked.angularZMotion = ConfigurableJointMotion::Locked;
  anchor.SetSettings(locked);
  anchor.SetConnectedBody(&chassis);
  // The crash sensor: a trigger under the chassis.
  GameObject& sensorObject = chassis.GetGameObject().CreateChild("Sensor");
  sensorObject.GetTransform().SetLocalPosition({0.f, -0.3f, 0.f});
  BoxCollider& sensorBox = sensorObject.AddComponent<BoxCollider>();
  sensorBox.SetIsTrigger(true);
  sensorBox.SetSize({1.f, 0.2f, 0.4f});
  CrashSensor& sensor = sensorObject.AddComponent<CrashSensor>();
  sensor.chassis = &chassis;
  sensor.rider = &rider;
  sensor.anchor = &anchor;
  sensor.world = &world;
  for (int i = 0; i < 100 && sensor.crashes == 0; ++i) {
    Step();
    if (sensor.crashes == 0)  // rides along
      EXPECT_TRUE(
          Vector3::Approximately(rider.Position(), chassis.GetTransform().TransformPoint({0.f, 0.6f, 0.f}), 1e-4f));
  }
  ASSERT_EQ(sensor.crashes, 1);
  EXPECT_FALSE(rider.IsKinematic());
  EXPECT_FALSE(anchor.IsConnected());
  EXPECT_FALSE(world.GetIgnoreLayerCollision(8, 9));
  EXPECT_GT(sensor.chassisVelocity.x, 2.f);
  EXPECT_TRUE(Vector3::Approximately(rider.Velocity(), sensor.chassisVelocity * 5.f, 1e-5f));
  Step(50);
  EXPECT_TRUE(rider.Position().IsFinite());
  EXPECT_GT(rider.Position().x - chassis.Position().x, 2.f);  // thrown clear ahead
  EXPECT_LT(hand.Position().y, 0.2f);                         // let go: fell to the ground
  EXPECT_EQ(sensor.crashes, 1);
}

}  // namespace
