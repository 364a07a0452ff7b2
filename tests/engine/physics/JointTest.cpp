#include <cmath>

#include "PhysicsFixture.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Joint.h"
#include "engine/scene/GameObject.h"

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
  };
  for (Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.motor);
    Rigidbody& wheel = Sphere("Wheel", {}, 0.4f, 1.f);
    wheel.SetMaxAngularVelocity(100.f);
    HingeJoint& hinge = wheel.GetGameObject().AddComponent<HingeJoint>();
    hinge.SetAxis({0.f, 0.f, 1.f});
    hinge.SetAnchorToWorld(true);
    if (c.motor) {
      hinge.SetMotor({-360.f, 10.f});  // one turn a second toward +x rolling
      hinge.SetUseMotor(true);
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
RIDGERUN_REGISTER_COMPONENT(CrashSensor)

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
      EXPECT_TRUE(Vector3::Approximately(rider.Position(), chassis.GetTransform().TransformPoint({0.f, 0.6f, 0.f}), 1e-4f));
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
  EXPECT_LT(hand.Position().y, 0.2f);                          // let go: fell to the ground
  EXPECT_EQ(sensor.crashes, 1);
}

}  // namespace
