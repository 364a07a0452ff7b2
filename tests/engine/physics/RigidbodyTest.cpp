#include <cmath>

#include "PhysicsFixture.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/scene/ObjectStore.h"

using namespace engine;
using physicstest::EventLog;
using physicstest::PhysicsTest;

namespace {

// The figures below are worked out by hand with h = 0.02 s and no gravity, so that the only
// change in a step is the one under test.
class RigidbodyTest : public PhysicsTest {
protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    world.SetGravity(Vector3::Zero());
  }
};

TEST_F(RigidbodyTest, ForceModesChangeVelocityByTheirHandFigure) {
  struct Case {
    ForceMode mode;
    float mass;
    Vector3 value;
    Vector3 beforeStep;  // velocity right after the call
    Vector3 afterStep;   // after one step
  };
  const Case cases[] = {
      // Continuous force: dv = F h / m = 10 * 0.02 / 1 = 0.2, and nothing until the step.
      {ForceMode::Force, 1.f, {10.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, {0.2f, 0.f, 0.f}},
      // Continuous acceleration ignores mass: dv = a h = 5 * 0.02 = 0.1.
      {ForceMode::Acceleration, 4.f, {0.f, 5.f, 0.f}, {0.f, 0.f, 0.f}, {0.f, 0.1f, 0.f}},
      // Impulse at once: dv = J / m = 3 / 2 = 1.5.
      {ForceMode::Impulse, 2.f, {0.f, 0.f, 3.f}, {0.f, 0.f, 1.5f}, {0.f, 0.f, 1.5f}},
      // Velocity change at once, whatever the mass.
      {ForceMode::VelocityChange, 7.f, {-2.f, 0.f, 0.f}, {-2.f, 0.f, 0.f}, {-2.f, 0.f, 0.f}},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Rigidbody& rb = Sphere("Ball" + std::to_string(i), {float(i) * 10.f, 0.f, 0.f}, 0.5f, c.mass);
    ++i;
    rb.AddForce(c.value, c.mode);
    EXPECT_TRUE(Vector3::Approximately(rb.Velocity(), c.beforeStep, 1e-6f));
    Step();
    EXPECT_TRUE(Vector3::Approximately(rb.Velocity(), c.afterStep, 1e-6f));
    // Continuous forces are used up by the step they act in.
    Step();
    EXPECT_TRUE(Vector3::Approximately(rb.Velocity(), c.afterStep, 1e-6f));
    scene.DestroyImmediate(rb.GetGameObject());
  }
}

TEST_F(RigidbodyTest, ForceGivenOutsideAStepActsDuringTheNextOne) {
  Rigidbody& rb = Sphere("Ball", {}, 0.5f);
  rb.AddForce({0.f, 1000.f, 0.f});  // like a kick called from a per-frame update
  scene.RunFrame(0.01f);            // half a step: no physics step in this frame
  EXPECT_EQ(rb.Velocity(), Vector3::Zero());
  scene.RunFrame(0.01f);  // the step comes now
  EXPECT_NEAR(rb.Velocity().y, 1000.f * 0.02f, 1e-4f);
}

TEST_F(RigidbodyTest, InertiaOfCollidersMatchesTheFormulas) {
  // Sphere r = 0.5, m = 2: I = 2/5 m r^2 = 0.2. Box 1 x 2 x 3, m = 12: Ix = m (2^2 + 3^2) / 12 = 13,
  // Iy = m (1 + 9) / 12 = 10, Iz = m (1 + 4) / 12 = 5.
  Rigidbody& ball = Sphere("Ball", {}, 0.5f, 2.f);
  Rigidbody& box = Cube("Box", {5.f, 0.f, 0.f}, {1.f, 2.f, 3.f}, 12.f);
  EXPECT_TRUE(Vector3::Approximately(ball.InertiaTensor(), {0.2f, 0.2f, 0.2f}, 1e-6f));
  EXPECT_TRUE(Vector3::Approximately(box.InertiaTensor(), {13.f, 10.f, 5.f}, 1e-5f));
}

TEST_F(RigidbodyTest, AngularImpulseAndTorqueSpinABodyOfKnownInertia) {
  Rigidbody& ball = Sphere("Ball", {}, 0.5f, 2.f);  // I = 0.2 kg m^2
  ball.SetMaxAngularVelocity(100.f);
  ball.SetAngularDrag(0.f);
  // Angular impulse 1.2 N m s at once: w = 1.2 / 0.2 = 6 rad/s.
  ball.AddTorque({0.f, 0.f, -1.2f}, ForceMode::Impulse);
  EXPECT_TRUE(Vector3::Approximately(ball.AngularVelocity(), {0.f, 0.f, -6.f}, 1e-5f));
  // A continuous torque of 5 N m for one step adds 5 * 0.02 / 0.2 = 0.5 rad/s.
  ball.AddTorque({0.f, 0.f, 5.f});
  Step();
  EXPECT_TRUE(Vector3::Approximately(ball.AngularVelocity(), {0.f, 0.f, -5.5f}, 1e-5f));
}

TEST_F(RigidbodyTest, ForceAtAPointAlsoTurnsTheBody) {
  Rigidbody& ball = Sphere("Ball", {}, 0.5f, 2.f);  // I = 0.2
  ball.SetAngularDrag(0.f);
  // 10 N along +y at 0.5 m along +x: torque (0.5, 0, 0) x (0, 10, 0) = (0, 0, 5).
  ball.AddForceAtPosition({0.f, 10.f, 0.f}, {0.5f, 0.f, 0.f});
  Step();
  EXPECT_TRUE(Vector3::Approximately(ball.Velocity(), {0.f, 0.1f, 0.f}, 1e-6f));         // 10 * 0.02 / 2
  EXPECT_TRUE(Vector3::Approximately(ball.AngularVelocity(), {0.f, 0.f, 0.5f}, 1e-5f));  // 5 * 0.02 / 0.2
}

TEST_F(RigidbodyTest, MaximumAngularSpeedCapsSpin) {
  struct Case {
    float cap;
  };
  for (Case c : {Case{7.f}, Case{60.f}}) {
    SCOPED_TRACE(c.cap);
    Rigidbody& ball = Sphere("Ball", {}, 0.5f, 1.f);
    if (c.cap != 7.f) ball.SetMaxAngularVelocity(c.cap);
    EXPECT_EQ(ball.MaxAngularVelocity(), c.cap);
    for (int i = 0; i < 20; ++i) {
      ball.AddTorque({0.f, 0.f, 500.f});  // 500 * 0.02 / 0.1 = 100 rad/s more per step
      Step();
      EXPECT_LE(ball.AngularVelocity().Magnitude(), c.cap * (1.f + 1e-6f));
    }
    EXPECT_NEAR(ball.AngularVelocity().z, c.cap, c.cap * 1e-5f);
    scene.DestroyImmediate(ball.GetGameObject());
  }
}

TEST_F(RigidbodyTest, FastSpinTurnsTheBodyByTheFullAngle) {
  // 60 rad/s for one 0.02 s step is 1.2 rad, more than Bullet's own integrator allows.
  Rigidbody& wheel = Sphere("Wheel", {}, 0.4f);
  wheel.SetMaxAngularVelocity(60.f);
  wheel.SetAngularDrag(0.f);
  wheel.SetAngularVelocity({0.f, 0.f, 60.f});
  Step();
  const float turned = Quaternion::Angle(Quaternion::Identity(), wheel.GetTransform().Rotation());
  EXPECT_NEAR(turned, 1.2f * Mathf::kRad2Deg, 0.01f);
}

TEST_F(RigidbodyTest, RotationLockHoldsUnderTorqueAndContactAndReleasesCleanly) {
  world.SetGravity({0.f, -9.81f, 0.f});
  Floor();
  Rigidbody& box = Cube("Box", {0.f, 0.5f, 0.f}, {1.f, 1.f, 1.f});  // I = 1/6
  box.SetAngularDrag(0.f);
  box.SetFreezeRotation(true);
  const Quaternion start = box.Rotation();
  // A torque every step and a blow on one corner: nothing turns it.
  box.AddForceAtPosition({0.f, 0.f, 200.f}, {0.5f, 1.f, 0.f}, ForceMode::Impulse);
  for (int i = 0; i < 30; ++i) {
    box.AddTorque({3.f, 40.f, -25.f});
    Step();
    EXPECT_EQ(box.AngularVelocity(), Vector3::Zero());
    EXPECT_EQ(box.Rotation(), start);
  }
  // A ball thrown at its top edge while locked.
  Rigidbody& ball = Sphere("Ball", {-3.f, 1.f, 0.f}, 0.2f, 5.f);
  ball.SetVelocity({15.f, 0.f, 0.f});
  Step(30);
  EXPECT_EQ(box.Rotation(), start);
  // Released: no spin was stored, it stays at rest until a new torque turns it.
  box.SetFreezeRotation(false);
  EXPECT_FALSE(box.FreezeRotation());
  box.SetVelocity(Vector3::Zero());
  scene.DestroyImmediate(ball.GetGameObject());
  Step();
  EXPECT_LT(box.AngularVelocity().Magnitude(), 1e-4f);
  box.AddTorque({0.f, 1.f, 0.f}, ForceMode::Impulse);  // about the vertical: dw = 1 / (1/6) = 6
  EXPECT_NEAR(box.AngularVelocity().y, 6.f, 1e-3f);
}

TEST_F(RigidbodyTest, ClearingConstraintsAlsoReleasesTheRotationLock) {
  Rigidbody& rb = Sphere("Ball", {}, 0.5f);
  rb.SetFreezeRotation(true);
  EXPECT_TRUE(HasAll(rb.Constraints(), RigidbodyConstraints::FreezeRotation));
  rb.SetConstraints(RigidbodyConstraints::None);
  EXPECT_FALSE(rb.FreezeRotation());
  rb.SetConstraints(RigidbodyConstraints::FreezeRotation);
  EXPECT_TRUE(rb.FreezeRotation());
}

TEST_F(RigidbodyTest, PositionConstraintKeepsZThroughForcesAndContacts) {
  world.SetGravity({0.f, -9.81f, 0.f});
  // A ramp tilted about x pushes sideways along z; the constraint holds z at its start value.
  GameObject& ramp = scene.CreateObject("Ramp");
  ramp.GetTransform().SetEulerAngles({25.f, 0.f, 0.f});
  ramp.AddComponent<BoxCollider>().SetSize({20.f, 1.f, 20.f});
  Rigidbody& box = Cube("Box", {0.f, 2.f, 0.3f}, {1.f, 1.f, 1.f});
  box.SetConstraints(RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotationX |
                     RigidbodyConstraints::FreezeRotationY);
  const float z = box.Position().z;
  for (int i = 0; i < 100; ++i) {
    box.AddForce({20.f, 0.f, 50.f});
    box.AddTorque({10.f, 10.f, 0.f});
    Step();
    ASSERT_EQ(box.Position().z, z) << "step " << i;
    ASSERT_EQ(box.Velocity().z, 0.f);
  }
  // It did move in the free directions.
  EXPECT_GT(box.Position().x, 1.f);
}

TEST_F(RigidbodyTest, DragDividesVelocityEachStep) {
  Rigidbody& rb = Sphere("Ball", {}, 0.5f);
  rb.SetDrag(5.f);
  rb.SetVelocity({10.f, 0.f, 0.f});
  Step();
  // v / (1 + drag h) = 10 / 1.1
  EXPECT_NEAR(rb.Velocity().x, 10.f / 1.1f, 1e-4f);
}

TEST_F(RigidbodyTest, GravityActsUnlessTurnedOff) {
  world.SetGravity({0.f, -10.f, 0.f});
  Rigidbody& falling = Sphere("Falling", {}, 0.5f);
  Rigidbody& floating = Sphere("Floating", {5.f, 0.f, 0.f}, 0.5f);
  floating.SetUseGravity(false);
  Step(10);
  EXPECT_NEAR(falling.Velocity().y, -2.f, 1e-5f);  // g t = 10 * 0.2
  EXPECT_EQ(floating.Velocity(), Vector3::Zero());
}

TEST_F(RigidbodyTest, MovingTheTransformTeleportsAndKeepsVelocity) {
  Rigidbody& rb = Sphere("Ball", {}, 0.5f);
  rb.SetVelocity({1.f, 0.f, 0.f});
  rb.GetTransform().SetPosition({10.f, 5.f, 0.f});
  Step();
  EXPECT_TRUE(Vector3::Approximately(rb.Position(), {10.02f, 5.f, 0.f}, 1e-5f));
  EXPECT_TRUE(Vector3::Approximately(rb.Velocity(), {1.f, 0.f, 0.f}, 1e-6f));
}

TEST_F(RigidbodyTest, MovePositionOfADynamicBodyKeepsItsVelocity) {
  // Like a conveyor: the body is displaced by the move on top of its own motion.
  Rigidbody& rb = Sphere("Crate", {}, 0.5f);
  rb.SetVelocity({0.f, 1.f, 0.f});
  rb.MovePosition({0.2f, 0.f, 0.f});
  Step();
  EXPECT_TRUE(Vector3::Approximately(rb.Position(), {0.2f, 0.02f, 0.f}, 1e-5f));
  EXPECT_TRUE(Vector3::Approximately(rb.Velocity(), {0.f, 1.f, 0.f}, 1e-6f));
}

TEST_F(RigidbodyTest, KinematicMovePositionPushesWhatItMeets) {
  Rigidbody& pusher = Cube("Pusher", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
  pusher.SetIsKinematic(true);
  Rigidbody& crate = Cube("Crate", {1.05f, 0.f, 0.f}, {1.f, 1.f, 1.f});
  for (int i = 1; i <= 25; ++i) {
    pusher.MovePosition({0.1f * float(i), 0.f, 0.f});  // 5 m/s
    Step();
  }
  EXPECT_TRUE(Vector3::Approximately(pusher.GetTransform().Position(), {2.5f, 0.f, 0.f}, 1e-5f));
  EXPECT_GT(crate.Position().x, 3.4f);  // pushed ahead of the pusher
  EXPECT_GT(crate.Velocity().x, 4.f);
  // A kinematic body reports the velocity its moves imply.
  EXPECT_TRUE(Vector3::Approximately(pusher.Velocity(), {5.f, 0.f, 0.f}, 1e-3f));
}

TEST_F(RigidbodyTest, BadSettingsAreRefusedWithOneClearLine) {
  LogCapture log;
  Rigidbody& rb = Sphere("Ball", {}, 0.5f);
  rb.SetMass(-3.f);
  rb.SetDrag(std::nanf(""));
  rb.AddForce({INFINITY, 0.f, 0.f});
  EXPECT_EQ(rb.Mass(), 1.f);
  EXPECT_EQ(rb.Drag(), 0.f);
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_NE(log.Lines()[0].text.find("Ball"), std::string::npos);
  EXPECT_NE(log.Lines()[0].text.find("mass"), std::string::npos);
  Step();
  EXPECT_EQ(rb.Velocity(), Vector3::Zero());
}

TEST_F(RigidbodyTest, BodyThatBlowsUpIsStoppedAtItsLastPose) {
  LogCapture log;
  Rigidbody& rb = Sphere("Rocket", {1.f, 2.f, 3.f}, 0.5f);
  // Each value is a finite float; their sum is not.
  rb.SetVelocity({3.4e38f, 0.f, 0.f});
  rb.AddForce({3.4e38f, 0.f, 0.f}, ForceMode::Impulse);
  Step();
  EXPECT_TRUE(physicstest::Mentions(log, "Rocket"));
  EXPECT_TRUE(Vector3::Approximately(rb.GetTransform().Position(), {1.f, 2.f, 3.f}));
  EXPECT_EQ(rb.Velocity(), Vector3::Zero());
  Step();
  EXPECT_TRUE(rb.GetTransform().Position().IsFinite());
}

// Loads `text` as the template file Crate.json, which must read but fail to load with exactly one
// error, and gives that error's message ("" after a failed expectation).
std::string OnlyLoadError(const std::string& text, ResourceStore& store) {
  ContentErrors errors;
  const std::optional<JsonDocument> doc = ParseContent(text, "Crate.json", errors);
  EXPECT_TRUE(doc) << text;
  if (!doc) return "";
  Template crate("Crate");
  EXPECT_FALSE(LoadTemplateInto(*doc, "Crate.json", crate, store, errors));
  EXPECT_EQ(errors.size(), 1u) << text;
  return errors.size() == 1 ? errors[0].Format() : "";
}

// Each setting has one rule: content that breaks it is an error naming the file, the object, the
// component and the field, and the setter refuses the same value.
TEST_F(RigidbodyTest, ContentBreakingASettingsRuleIsAnErrorAndTheSetterRefusesTheSameValue) {
  struct Case {
    const char* field;
    const char* value;
    const char* rule;
  };
  const Case cases[] = {
      {"mass", "-5", Rigidbody::kMassRule},          {"mass", "0", Rigidbody::kMassRule},
      {"mass", "2e9", Rigidbody::kMassRule},         {"drag", "-1", Rigidbody::kRateRule},
      {"angularDrag", "-0.5", Rigidbody::kRateRule}, {"maxAngularVelocity", "-7", Rigidbody::kRateRule},
  };
  ResourceStore store({});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    const std::string text = R"({"template": {"name": "Crate", "components": [{"type": "Rigidbody", "fields": {")" +
                             std::string(c.field) + R"(": )" + c.value + "}}]}}";
    const std::string message = OnlyLoadError(text, store);
    for (const std::string& part : {std::string("Crate.json:1:"), std::string("Crate:"), std::string("Rigidbody"),
                                    "\"" + std::string(c.field) + "\"", std::string(c.rule)})
      EXPECT_NE(message.find(part), std::string::npos) << part << " missing from: " << message;
  }
  // The setters hold the same rules.
  LogCapture log;
  Rigidbody& rb = scene.CreateObject("Ball").AddComponent<Rigidbody>();
  rb.SetMass(-5.f);
  rb.SetMass(2e9f);
  rb.SetDrag(-1.f);
  EXPECT_EQ(rb.Mass(), 1.f);
  EXPECT_EQ(log.Lines().size(), 3u);
}

}  // namespace

TEST_F(PhysicsTest, ABodyWhoseStateOverflowsIsStoppedAndSaidSoOnceWhileTheWorldRunsOn) {
  // Finite values a setter accepts, whose sum in the next step is not finite.
  engine::Rigidbody& runaway = Sphere("Runaway", {3.3e38f, 0.f, 0.f}, 0.5f);
  engine::Rigidbody& ball = Sphere("Ball", {0.f, 5.f, 0.f}, 0.5f);
  Floor();
  Step();
  engine::LogCapture log;
  runaway.SetVelocity({3.3e38f, 3.3e38f, 0.f});
  Step(120);
  int told = 0;
  for (const auto& line : log.Lines())
    if (line.text.find("Runaway") != std::string::npos) ++told;
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(runaway.Position().IsFinite());
  EXPECT_TRUE(runaway.Velocity().IsFinite());
  // The rest of the world went on: the ball fell and came to rest on the floor.
  EXPECT_NEAR(ball.Position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, ANonFiniteInputEveryStepIsIgnoredAndSaidOnce) {
  engine::Rigidbody& ball = Sphere("Ball", {0.f, 5.f, 0.f}, 0.5f);
  engine::LogCapture log;
  const float nan = std::nanf("");
  for (int i = 0; i < 100; ++i) {
    ball.AddTorque({0.f, 0.f, nan});
    ball.AddForce({nan, 0.f, 0.f});
    Step();
  }
  EXPECT_EQ(log.Lines().size(), 2u) << "one line for the torque, one for the force";
  EXPECT_TRUE(ball.Position().IsFinite());
  EXPECT_LT(ball.Position().y, 5.f) << "the ball still falls";
}

// Places, sizes and directions the physics cannot hold are content errors, found by check-content
// before a level is ridden.
TEST(PhysicsContent, PlacesBeyondAMillionMetresZeroSizesAndScalesAndAZeroAxisAreRefused) {
  struct Case {
    const char* node;  // the object's members after its name
    const char* error;
  };
  const Case cases[] = {
      {R"("position": [2e6, 0, 0])", "more than 1000000 m from its parent's origin"},
      {R"("position": [0, -1e7, 0])", "more than 1000000 m from its parent's origin"},
      {R"("scale": [1, 0, 1])", "\"scale\" takes three factors above 0 and at most 1000000"},
      {R"("scale": [-1, 1, 1])", "\"scale\" takes three factors above 0"},
      {R"("components": [{"type": "BoxCollider", "fields": {"size": [1, 0, 1]}}])",
       "must be three lengths above 0 and at most 1000000 m"},
      {R"("components": [{"type": "BoxCollider", "fields": {"size": [3e6, 1, 1]}}])",
       "must be three lengths above 0 and at most 1000000 m"},
      {R"("components": [{"type": "HingeJoint", "fields": {"axis": [0, 0, 0]}}])",
       "must be a direction: three numbers, not all 0"},
  };
  ResourceStore store({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    const std::string text = std::string(R"({"template": {"name": "Crate", )") + c.node + "}}";
    const std::string message = OnlyLoadError(text, store);
    EXPECT_NE(message.find(c.error), std::string::npos) << message;
  }
}
