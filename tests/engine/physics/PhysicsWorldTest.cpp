/*
 * Checks the physics world through its public calls: continuous collision, repeatable results, ray
 * and overlap queries, content field names, template copies, interpolation, parented kinematic
 * bodies and refused settings. Tests mostly build objects in the fixture's scene, advance it with
 * Step or RunFrame, then read bodies, query results or captured log lines. Frame length matters:
 * Step gives one physics step of h = 0.02 s per frame, while a frame of 0.03 s leaves half a step
 * over, which the interpolation tests rely on. RideAndHash and the sub-step test make their own
 * scenes, because they compare runs that must start alike.
 */
#include <cmath>
#include <memory>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/GameObject.h"
#include "support/TestTypes.h"

using namespace engine;
using physicstest::PhysicsTest;

namespace {

// Adds nothing to the fixture but a suite name. Gravity is left on, so tests that need straight,
// unforced motion set it to zero themselves.
class PhysicsWorldTest : public PhysicsTest {};

TEST_F(PhysicsWorldTest, SmallFastSphereIsStoppedByAThinPlateOnlyWithContinuousDetection) {
  struct Case {
    CollisionDetectionMode mode;
    bool stopped;
  };
  for (Case c : {Case{CollisionDetectionMode::Discrete, false}, Case{CollisionDetectionMode::Continuous, true}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Both cases share one fixture, so the event log, step count and step length are reset by
    // hand. This does not empty the scene; the destroy calls at the end of the loop do that.
    PhysicsTest::SetUp();
    world.SetGravity(Vector3::Zero());
    // A 5 cm plate whose near face is at x = 0.975, and a 5 cm sphere at 100 m/s: 2 m a step.
    BoxCollider& plate = StaticBox("Plate", {1.f, 0.f, 0.f}, {0.05f, 2.f, 2.f});
    Rigidbody& shot = Sphere("Shot", {0.f, 0.f, 0.f}, 0.025f, 0.01f);
    shot.SetCollisionDetectionMode(c.mode);
    shot.SetVelocity({100.f, 0.f, 0.f});
    Step(5);
    // Discrete detection only sees the sphere at x = 0, 2, 4 and so on, so no step finds it inside
    // the plate and it ends near x = 10. Continuous detection must keep it on the near side; the
    // speed limit of 1 also allows a bounce backwards.
    if (c.stopped) {
      EXPECT_LT(shot.Position().x, 0.975f);
      EXPECT_LT(shot.Velocity().x, 1.f);
    } else {
      EXPECT_GT(shot.Position().x, 5.f);  // straight through
    }
    scene.DestroyImmediate(shot.GetGameObject());
    scene.DestroyImmediate(plate.GetGameObject());
  }
}

// A small vehicle-like scene: chassis, two wheels on hinges over a mesh course, a two-part
// rider on configurable joints, a trigger gate and loose crates; throttle as angular impulses.
uint64_t RideAndHash(float throttle) {
  // Each call builds its own scene and world, so nothing left from an earlier ride can change the
  // hash.
  Scene scene;
  scene.GetClock().fixedDeltaTime = 0.01f;
  PhysicsWorld& world = scene.GetOrAddSystem<PhysicsWorld>();
  // Vehicle and rider parts all go on layer 8 and overlap by design: a wheel centred at x = 0.65
  // with radius 0.37 reaches back to 0.28, inside the chassis, which ends at 0.45. Without this
  // line those contacts would fight the joints.
  world.IgnoreLayerCollision(8, 8);

  GameObject& ground = scene.CreateObject("Ground");
  std::vector<Vector2> profile;
  // 201 points half a metre apart give a course from x = -10 to x = 90, with waves 0.3 m high and
  // about 7.9 m long.
  for (int i = 0; i <= 200; ++i) profile.push_back({-10.f + 0.5f * float(i), 0.3f * std::sin(0.4f * float(i))});
  ground.AddComponent<MeshCollider>().SetProfile(profile, 6.f);

  // Makes a body on the vehicle's layer without a collider; the caller adds the shape it needs.
  auto body = [&](const std::string& name, Vector3 at, float mass) -> Rigidbody& {
    GameObject& o = scene.CreateObject(name);
    o.SetLayer(8);
    o.GetTransform().SetPosition(at);
    Rigidbody& rb = o.AddComponent<Rigidbody>();
    rb.SetMass(mass);
    return rb;
  };
  Rigidbody& chassis = body("Chassis", {0.f, 1.2f, 0.f}, 2.f);
  chassis.GetGameObject().AddComponent<BoxCollider>().SetSize({0.9f, 0.2f, 0.24f});
  Rigidbody* wheels[2];
  for (int i = 0; i < 2; ++i) {
    Rigidbody& w = body(i ? "Front" : "Rear", {i ? 0.65f : -0.65f, 1.f, 0.f}, 0.335f);
    w.GetGameObject().AddComponent<SphereCollider>().SetRadius(0.37f);
    w.SetMaxAngularVelocity(60.f);
    HingeJoint& hinge = w.GetGameObject().AddComponent<HingeJoint>();
    // The course runs along x with y up, so a wheel must turn about z to roll along it.
    hinge.SetAxis({0.f, 0.f, 1.f});
    hinge.SetConnectedBody(&chassis);
    wheels[i] = &w;
  }
  Rigidbody& torso = body("Torso", {0.f, 1.8f, 0.f}, 1.f);
  torso.GetGameObject().AddComponent<CapsuleCollider>().SetRadius(0.12f);
  ConfigurableJoint& seat = torso.GetGameObject().AddComponent<ConfigurableJoint>();
  ConfigurableJointSettings s;
  // Locking the three linear motions holds the torso to the chassis at the joint, while the
  // angular drives below act on its lean.
  s.xMotion = s.yMotion = s.zMotion = ConfigurableJointMotion::Locked;
  s.angularXDrive = s.angularYZDrive = {40.f, 2.f, 1e6f};
  seat.SetSettings(s);
  seat.SetConnectedBody(&chassis);
  BoxCollider& gate = scene.CreateObject("Gate").AddComponent<BoxCollider>();
  gate.GetTransform().SetPosition({20.f, 1.f, 0.f});
  gate.SetIsTrigger(true);
  for (int i = 0; i < 4; ++i) {
    Rigidbody& crate = body("Crate", {10.f + 3.f * float(i), 2.f, 0.f}, 1.f);
    // The helper put the crate on layer 8, where it would pass through the vehicle. Layer 0 makes
    // them collide.
    crate.GetGameObject().SetLayer(0);
    crate.GetGameObject().AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
  }
  for (int step = 0; step < 500; ++step) {
    // The throttle is a torque turned into one step's angular impulse: 6 * 0.01 = 0.06 per wheel.
    // It is negative because spin about -z rolls a wheel towards +x. A wheel already at its 60
    // rad/s limit gets no more.
    for (Rigidbody* w : wheels)
      if (std::fabs(w->AngularVelocity().z) < 60.f) w->AddTorque({0.f, 0.f, -throttle * 0.01f}, ForceMode::Impulse);
    scene.RunFrame(0.01f);
  }
  return world.StateHash();
}

TEST_F(PhysicsWorldTest, SameInputsGiveTheSameStateHash) {
  // The hashes are compared exactly, so even a tiny difference between two equal rides fails. The
  // third ride, with a slightly different throttle, shows that the hash really depends on the
  // motion.
  const uint64_t first = RideAndHash(6.f);
  const uint64_t second = RideAndHash(6.f);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, RideAndHash(6.5f));
}

TEST_F(PhysicsWorldTest, RaycastHonoursLayerMasksAndTriggerSettings) {
  BoxCollider& near = StaticBox("Near", {0.f, 0.f, 2.f}, {1.f, 1.f, 0.2f});
  near.GetGameObject().SetLayer(3);
  BoxCollider& zone = StaticBox("Zone", {0.f, 0.f, 4.f}, {1.f, 1.f, 0.2f});
  zone.SetIsTrigger(true);
  StaticBox("Far", {0.f, 0.f, 6.f}, {1.f, 1.f, 0.2f});
  RaycastHit hit;
  // No step has run yet, so the query must already see colliders created just before it. The box
  // is 0.2 thick and centred at z = 2, which puts its near face at 1.9.
  ASSERT_TRUE(world.Raycast({0.f, 0.f, 0.f}, Vector3::Forward(), hit));
  EXPECT_EQ(hit.collider, &near);
  EXPECT_NEAR(hit.distance, 1.9f, 1e-4f);
  EXPECT_TRUE(Vector3::Approximately(hit.normal, Vector3::Back(), 1e-4f));
  // Masking out layer 3 removes Near, and the next hit is the trigger: by default rays report
  // triggers too. Ignoring triggers in the following query leaves Far.
  ASSERT_TRUE(world.Raycast({0.f, 0.f, 0.f}, Vector3::Forward(), hit, 100.f, ~LayerBit(3)));
  EXPECT_EQ(hit.collider, &zone);
  ASSERT_TRUE(
      world.Raycast({0.f, 0.f, 0.f}, Vector3::Forward(), hit, 100.f, ~LayerBit(3), QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->GetGameObject().Name(), "Far");
  // A reach of 1 m ends before the first face at 1.9.
  EXPECT_FALSE(world.Raycast({0.f, 0.f, 0.f}, Vector3::Forward(), hit, 1.f));
  // The trigger counts here as well, and the hits come nearest first: about 1.9, 3.9 and 5.9.
  const std::vector<RaycastHit> all = world.RaycastAll({0.f, 0.f, 0.f}, Vector3::Forward());
  ASSERT_EQ(all.size(), 3u);
  EXPECT_LT(all[0].distance, all[1].distance);
  EXPECT_LT(all[1].distance, all[2].distance);
}

TEST_F(PhysicsWorldTest, RaycastNamesTheChildColliderOfACompoundBody) {
  world.SetGravity(Vector3::Zero());
  GameObject& cart = scene.CreateObject("Cart");
  GameObject& left = cart.CreateChild("Left");
  left.GetTransform().SetLocalPosition({-1.f, 0.f, 0.f});
  left.AddComponent<SphereCollider>().SetRadius(0.3f);
  GameObject& right = cart.CreateChild("Right");
  right.GetTransform().SetLocalPosition({1.f, 0.f, 0.f});
  SphereCollider& rightBall = right.AddComponent<SphereCollider>();
  rightBall.SetRadius(0.3f);
  // The body sits on the parent and is added after the child colliders, so it has to take in
  // shapes that already exist. A hit then names the child's collider but the parent's body.
  Rigidbody& rb = cart.AddComponent<Rigidbody>();
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast({1.f, 5.f, 0.f}, Vector3::Down(), hit));
  EXPECT_EQ(hit.collider, &rightBall);
  EXPECT_EQ(hit.rigidbody, &rb);
  EXPECT_NEAR(hit.point.y, 0.3f, 1e-4f);
}

TEST_F(PhysicsWorldTest, OverlapQueriesFindCollidersInAFixedOrder) {
  world.SetGravity(Vector3::Zero());
  Rigidbody& a = Sphere("A", {0.f, 0.f, 0.f}, 0.5f);
  BoxCollider& b = StaticBox("B", {1.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
  b.GetGameObject().SetLayer(5);
  StaticBox("FarAway", {10.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
  // The query sphere covers x from 0.3 to 0.9. A ends at 0.5 and B starts there, so both are
  // found, A first.
  std::vector<Collider*> found = world.OverlapSphere({0.6f, 0.f, 0.f}, 0.3f);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], a.GetGameObject().GetComponent<Collider>());
  EXPECT_EQ(found[1], &b);
  // The mask admits only layer 5, which drops A although it lies close by.
  found = world.OverlapBox({0.6f, 0.f, 0.f}, {0.2f, 0.2f, 0.2f}, Quaternion::Identity(), LayerBit(5));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], &b);
}

TEST_F(PhysicsWorldTest, ContentFieldsAreDeclaredByTheirNames) {
  // Content refers to fields by these strings, so renaming one would break existing content. The
  // lists need not be complete: a field missing from the registry fails the test, an extra one
  // does not.
  struct Case {
    const char* type;
    std::vector<const char*> fields;
  };
  const Case cases[] = {
      {"Rigidbody",
       {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "freezeRotation", "constraints",
        "maxAngularVelocity", "interpolation", "collisionDetectionMode", "automaticCenterOfMass", "centerOfMass",
        "automaticInertiaTensor", "inertiaTensor"}},
      {"BoxCollider", {"isTrigger", "center", "material", "size"}},
      {"SphereCollider", {"isTrigger", "center", "material", "radius"}},
      {"CapsuleCollider", {"radius", "height", "direction"}},
      {"MeshCollider", {"convex", "vertices", "triangles", "profile", "profileDepth"}},
      {"FixedJoint",
       {"connectedBody", "anchor", "connectedAnchor", "autoConfigureConnectedAnchor", "axis", "enableCollision",
        "anchorToWorld"}},
      {"HingeJoint", {"useLimits", "limits", "useSpring", "spring", "useMotor", "motor", "connectedBody"}},
      {"ConfigurableJoint",
       {"secondaryAxis",        "xMotion",        "yMotion",        "zMotion",          "angularXMotion",
        "angularYMotion",       "angularZMotion", "linearLimit",    "lowAngularXLimit", "highAngularXLimit",
        "angularYLimit",        "angularZLimit",  "xDrive",         "yDrive",           "zDrive",
        "angularXDrive",        "angularYZDrive", "targetPosition", "targetVelocity",   "targetRotation",
        "targetAngularVelocity"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const TypeInfo* type = TypeRegistry::Find(c.type);
    // A missing type ends the test, since there is nothing to search, while missing fields are all
    // reported by name.
    ASSERT_NE(type, nullptr);
    for (const char* f : c.fields) EXPECT_NE(type->FindField(f), nullptr) << f;
  }
}

TEST_F(PhysicsWorldTest, TemplateCopiesCarryBodySettingsAndJointTargets) {
  GameObject& original = scene.CreateObject("Original");
  original.AddComponent<SphereCollider>();
  Rigidbody& rb = original.AddComponent<Rigidbody>();
  rb.SetMass(3.f);
  rb.SetConstraints(RigidbodyConstraints::FreezePositionZ);
  GameObject& child = original.CreateChild("Wheel");
  child.AddComponent<SphereCollider>();
  Rigidbody& wheel = child.AddComponent<Rigidbody>();
  // The joint's target lies inside the tree being copied, so the copy must refer to its own root
  // body and not to the original's.
  child.AddComponent<HingeJoint>().SetConnectedBody(&rb);
  (void)wheel;
  GameObject& copy = scene.Instantiate(original, {5.f, 0.f, 0.f}, Quaternion::Identity());
  Rigidbody* copied = copy.GetComponent<Rigidbody>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->Mass(), 3.f);
  EXPECT_EQ(copied->Constraints(), RigidbodyConstraints::FreezePositionZ);
  HingeJoint* hinge = copy.GetTransform().Find("Wheel")->GetGameObject().GetComponent<HingeJoint>();
  ASSERT_NE(hinge, nullptr);
  EXPECT_EQ(hinge->ConnectedBody(), copied);  // points into the copy
  // A step runs before the last check, so it covers the joint in the running world and not just
  // the copied reference.
  Step();
  EXPECT_TRUE(hinge->IsConnected());
}

// Reads its object's position in LateUpdate, when interpolated bodies show their smoothed pose.
class LatePosition : public Behaviour {
  RIDGERUN_COMPONENT(LatePosition, Behaviour)
public:
  // Overwritten each frame, so it holds the pose seen in the latest LateUpdate.
  Vector3 seen;
  void LateUpdate() override { seen = GetTransform().Position(); }
};
RIDGERUN_TEST_COMPONENT(LatePosition)

TEST_F(PhysicsWorldTest, InterpolatedBodyShowsAPoseBetweenStepsUntilTheFrameEnds) {
  world.SetGravity(Vector3::Zero());
  Rigidbody& rb = Sphere("Ball", {}, 0.5f);
  LatePosition& late = rb.GetGameObject().AddComponent<LatePosition>();
  rb.SetInterpolation(RigidbodyInterpolation::Interpolate);
  rb.SetVelocity({1.f, 0.f, 0.f});
  Step(2);               // x = 0.04 after two steps
  scene.RunFrame(0.03);  // one more step (x = 0.06) and half a step left over
  // Half way between the last two steps' poses while drawing; the true pose after the frame.
  EXPECT_NEAR(late.seen.x, 0.05f, 1e-5f);
  // Moving a transform teleports its body, so a smoothed pose left in place after the frame could
  // pull the body back to 0.05.
  EXPECT_NEAR(rb.GetTransform().Position().x, 0.06f, 1e-5f);
  EXPECT_NEAR(rb.Position().x, 0.06f, 1e-5f);
}

TEST_F(PhysicsWorldTest, AnInterpolatedBodyDestroyedInAFrameLeavesTheFrameEndAlone) {
  world.SetGravity(Vector3::Zero());
  Rigidbody& rb = Sphere("Ball", {}, 0.5f);
  Rigidbody& other = Sphere("Other", {3.f, 0.f, 0.f}, 0.5f);
  rb.SetInterpolation(RigidbodyInterpolation::Interpolate);
  other.SetInterpolation(RigidbodyInterpolation::Interpolate);
  rb.SetVelocity({1.f, 0.f, 0.f});
  other.SetVelocity({1.f, 0.f, 0.f});
  Step(2);
  // Shown interpolated while drawing, then removed at the end of the same frame.
  scene.Destroy(rb.GetGameObject());
  // Other moves at 1 m/s for three steps of 0.02 s, from 3 to 3.06. If restoring the true poses
  // stopped at the destroyed body, Other would stay at its smoothed 3.05.
  scene.RunFrame(0.03);
  EXPECT_NEAR(other.GetTransform().Position().x, 3.06f, 1e-5f) << "the others still get their true pose";
  scene.RunFrame(0.03);
  EXPECT_EQ(scene.Find("Ball"), nullptr);
}

TEST_F(PhysicsWorldTest, KinematicChildFollowsItsParentUntilMadeDynamic) {
  world.SetGravity({0.f, -10.f, 0.f});
  Rigidbody& chassis = Sphere("Chassis", {0.f, 5.f, 0.f}, 0.3f);
  // Without gravity the chassis flies level, so any change in the rider's height comes from the
  // rider alone.
  chassis.SetUseGravity(false);
  chassis.SetVelocity({2.f, 0.f, 0.f});
  GameObject& riderObject = chassis.GetGameObject().CreateChild("Rider");
  riderObject.GetTransform().SetLocalPosition({0.f, 1.f, 0.f});
  riderObject.AddComponent<SphereCollider>().SetRadius(0.2f);
  Rigidbody& rider = riderObject.AddComponent<Rigidbody>();
  rider.SetIsKinematic(true);
  // In 0.4 s the chassis moves 0.8 m along x. The kinematic rider keeps its local offset of 1 m,
  // so it stays at y = 6 despite gravity.
  Step(20);
  EXPECT_NEAR(rider.Position().x, chassis.Position().x, 1e-4f);
  EXPECT_NEAR(rider.Position().y, 6.f, 1e-4f);
  // Released: gravity takes it, the chassis flies on.
  rider.SetIsKinematic(false);
  // Ten steps at 10 m/s² drop the rider about 0.22 m, to roughly 5.78. That is still clear of the
  // chassis, whose height must not change.
  Step(10);
  EXPECT_LT(rider.Position().y, 5.9f);
  EXPECT_NEAR(chassis.Position().y, 5.f, 1e-4f);
}

TEST_F(PhysicsWorldTest, SettingsRefuseValuesOutsideTheirRange) {
  LogCapture log;
  // The step length is held in common with the scene's clock, so setting it on the world must show
  // up there too.
  world.SetStepLength(0.01f);
  EXPECT_EQ(scene.GetClock().fixedDeltaTime, 0.01f);
  EXPECT_EQ(world.StepLength(), 0.01f);
  // Four bad values follow: a zero length, zero iterations, a gravity that is not a number and a
  // layer that does not exist. Each must leave the old value alone and log one line; the valid
  // call above logs none.
  world.SetStepLength(0.f);
  world.SetSolverIterations(0);
  world.SetGravity({NAN, 0.f, 0.f});
  world.IgnoreLayerCollision(40, 1);
  EXPECT_EQ(world.StepLength(), 0.01f);
  EXPECT_EQ(world.SolverIterations(), 10);
  EXPECT_TRUE(Vector3::Approximately(world.Gravity(), {0.f, -9.81f, 0.f}));
  EXPECT_EQ(log.Lines().size(), 4u);
  world.SetSolverIterations(20);
  EXPECT_EQ(world.SolverIterations(), 20);
}

TEST_F(PhysicsWorldTest, TriangleMeshOnADynamicBodyIsRefusedWithAClearLine) {
  // Capturing starts before the object exists, so the message counts whether it comes when the
  // body is added or during the step.
  LogCapture log;
  GameObject& o = scene.CreateObject("Slab");
  o.AddComponent<MeshCollider>().SetProfile({{0.f, 0.f}, {1.f, 0.f}}, 1.f);
  Rigidbody& rb = o.AddComponent<Rigidbody>();
  Step();
  EXPECT_TRUE(physicstest::Mentions(log, "Slab"));
  EXPECT_TRUE(physicstest::Mentions(log, "kinematic"));
  // Kinematic: allowed.
  log.Clear();
  rb.SetIsKinematic(true);
  Step();
  EXPECT_FALSE(physicstest::Mentions(log, "Slab"));
}

}  // namespace

namespace {

// A step cut into parts is still one step of h: the same push, drag and motor over it.
TEST_F(PhysicsWorldTest, SubStepsKeepForcesDragsAndMotorsOverTheWholeStep) {
  float fallSpeed[3] = {}, spin[3] = {};
  const int counts[3] = {1, 4, 16};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(testing::Message() << counts[i] << " parts");
    // Each sub-step count gets a new scene, so all three runs start from the same state.
    Scene fresh;
    fresh.GetClock().fixedDeltaTime = h;
    PhysicsWorld& parted = fresh.GetOrAddSystem<PhysicsWorld>();
    parted.SetSubSteps(counts[i]);
    EXPECT_EQ(parted.SubSteps(), counts[i]);
    // Falling under gravity and drag, held up by a steady 4 N.
    GameObject& ball = fresh.CreateObject("Ball");
    ball.AddComponent<SphereCollider>();
    Rigidbody& rb = ball.AddComponent<Rigidbody>();
    rb.SetDrag(0.5f);
    // A wheel in the air far away, driven by a motor too weak to reach its speed in 5 steps.
    GameObject& wheelObject = fresh.CreateObject("Wheel");
    wheelObject.GetTransform().SetPosition({50.f, 0.f, 0.f});
    wheelObject.AddComponent<SphereCollider>().SetRadius(0.4f);
    Rigidbody& wheel = wheelObject.AddComponent<Rigidbody>();
    wheel.SetUseGravity(false);
    // With no gravity or angular drag and a cap far above the expected speed, only the motor
    // changes the spin.
    wheel.SetAngularDrag(0.f);
    wheel.SetMaxAngularVelocity(100.f);
    HingeJoint& hinge = wheelObject.AddComponent<HingeJoint>();
    hinge.SetAxis({0.f, 0.f, 1.f});
    hinge.SetAnchorToWorld(true);
    hinge.SetMotor({-3600.f, 0.5f});
    hinge.SetUseMotor(true);
    for (int step = 0; step < 5; ++step) {
      // Added once per whole step, the force must act through all its parts. If the first of 16
      // parts used it up, only a sixteenth of the push would arrive.
      rb.AddForce({0.f, 4.f, 0.f});
      fresh.RunFrame(h);
    }
    fallSpeed[i] = rb.Velocity().y;
    spin[i] = wheel.AngularVelocity().z;
  }
  // By hand, per step: v <- v / (1 + 0.5 h) + (4 - 9.81) h (drag, then the push); a spin of
  // 0.5 N·m x h / (2/5 m r²) a step. In parts, drag and push take turns: within a few mm/s.
  float v = 0.f;
  // Five rounds give about -0.57 m/s. Mass is the default 1, so the 4 N force counts directly as 4
  // m/s².
  for (int step = 0; step < 5; ++step) v = v / (1.f + 0.5f * h) + (4.f - 9.81f) * h;
  // 0.4 * 0.4 * 0.4 is 2/5 m r² with m = 1 and r = 0.4, giving about -0.78 rad/s after five steps.
  const float w = -5.f * 0.5f * h / (0.4f * 0.4f * 0.4f);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(testing::Message() << counts[i] << " parts");
    EXPECT_NEAR(fallSpeed[i], v, 4e-3f);
    EXPECT_NEAR(spin[i], w, 0.02f);
  }
}

TEST_F(PhysicsWorldTest, SubStepCountsOutsideTheirRangeAreRefused) {
  LogCapture log;
  // A valid count goes in first, to show that the refused calls keep the last good value. One call
  // is just below the range and one just above it.
  world.SetSubSteps(8);
  world.SetSubSteps(0);
  world.SetSubSteps(PhysicsWorld::kMaxSubSteps + 1);
  EXPECT_EQ(world.SubSteps(), 8);
  EXPECT_EQ(log.Lines().size(), 2u);
  EXPECT_TRUE(physicstest::Mentions(log, "sub-steps"));
}

}  // namespace
