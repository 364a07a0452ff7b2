// The end of a run on the vehicle's side: the body trigger's contacts (finish, ground, untagged,
// ignored tags, animated obstacles), the crash that throws the rider off as a ragdoll, and the
// two small rigid-body helpers, all on real contacts of the physics engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RideFixture.h"
#include "VehicleFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/render/Animation.h"
#include "game/vehicle/BodyTrigger.h"
#include "game/vehicle/MatchRotation.h"
#include "game/vehicle/RestrainRigidbody.h"

namespace vehicletest {
namespace {

using engine::Vector3;

// The log lines that start with "[vehicle] Crashed with ".
std::vector<std::string> CrashLines(const engine::LogCapture& log) {
  std::vector<std::string> lines;
  for (const engine::LogLine& line : log.Lines())
    if (line.text.rfind("[vehicle] Crashed with ", 0) == 0) lines.push_back(line.text);
  return lines;
}

// The floating rig with a rider (a kinematic root body held by an anchor joint and one jointed
// limb), engine sounds, a chase camera following the chassis, and the body trigger on a child of
// the chassis.
class CrashTest : public VehicleTest {
protected:
  void SetUp() override {
    BuildCamera();
    BuildFloatingRig({0.f, 5.f, 0.f});
    engine::GameObject& riderObject = scene.CreateObject("Rider", &chassis->GetTransform());
    riderObject.SetLayer(kRiderLayer);
    riderObject.SetTag("Player");
    riderObject.GetTransform().SetPosition({-0.2f, 5.5f, 0.f});
    riderObject.AddComponent<engine::CapsuleCollider>();
    riderBody = &Body(riderObject, 0.5f);
    riderBody->SetIsKinematic(true);
    anchor = &riderObject.AddComponent<engine::ConfigurableJoint>();
    anchor->SetConnectedBody(chassis);
    engine::GameObject& limbObject = scene.CreateObject("Arm", &riderObject.GetTransform());
    limbObject.SetLayer(kRiderLayer);
    limbObject.GetTransform().SetPosition({0.f, 5.5f, 0.3f});
    limb = &Body(limbObject, 0.1f);
    limb->SetIsKinematic(true);
    limb->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    vehicle->rider = riderBody;
    vehicle->_Anchors = {anchor};
    vehicle->_IdleAudio = &vehicle->GetGameObject().AddComponent<engine::AudioSource>();
    vehicle->_ThrottleAudio = &vehicle->GetGameObject().AddComponent<engine::AudioSource>();

    engine::GameObject& triggerObject = scene.CreateObject("BodyTrigger", &chassis->GetTransform());
    triggerObject.GetTransform().SetPosition({0.f, 5.6f, -2.f});
    auto& sphere = triggerObject.AddComponent<engine::SphereCollider>();
    sphere.SetRadius(0.2f);
    sphere.SetIsTrigger(true);
    triggerObject.AddComponent<game::BodyTrigger>();
    StartRiding();
  }

  // A static box at the body trigger, tagged `tag`; it overlaps from the next physics step on.
  engine::GameObject& Obstacle(const std::string& name, const std::string& tag) {
    engine::GameObject& o = scene.CreateObject(name);
    o.SetTag(tag);
    o.GetTransform().SetPosition({0.f, 5.6f, -2.f});
    o.AddComponent<engine::BoxCollider>().SetSize({0.3f, 0.3f, 0.3f});
    return o;
  }

  engine::Rigidbody* riderBody = nullptr;
  engine::Rigidbody* limb = nullptr;
  engine::ConfigurableJoint* anchor = nullptr;
  engine::LogCapture log;
};

struct ContactCase {
  const char* tag;
  bool crashes;
};

class CrashContactTest : public CrashTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(CrashContactTest, GroundOrUntaggedContactCrashesOnceAndOtherTagsDoNothing) {
  const ContactCase c = GetParam();
  Obstacle("Rock", c.tag);
  Obstacle("Second Rock", c.tag);  // two contacts in the same step
  Step();
  EXPECT_EQ(vehicle->crash, c.crashes);
  EXPECT_EQ(vehicle->crashed, c.crashes);
  EXPECT_EQ(vehicle->isControllable, !c.crashes);
  const std::vector<std::string> crashes = CrashLines(log);
  EXPECT_EQ(crashes.size(), c.crashes ? 1u : 0u);
  if (c.crashes && !crashes.empty()) EXPECT_EQ(crashes[0], "[vehicle] Crashed with Rock");
}

INSTANTIATE_TEST_SUITE_P(Tags, CrashContactTest,
                         ::testing::Values(ContactCase{"Ground", true}, ContactCase{"Untagged", true},
                                           ContactCase{"Player", false}, ContactCase{"Level", false}));

TEST_F(CrashTest, TheCrashThrowsTheRiderClearAndShutsTheVehicleDown) {
  chassis->SetVelocity({4.f, 0.f, 0.f});
  chassis->SetAngularVelocity({0.f, 0.f, 0.2f});
  chassis->SetConstraints(engine::RigidbodyConstraints::FreezePositionZ |
                          engine::RigidbodyConstraints::FreezeRotationX);
  vehicle->Crashed();

  EXPECT_TRUE(vehicle->crash && vehicle->crashed);
  EXPECT_FALSE(vehicle->isControllable);
  EXPECT_FALSE(chase->target);
  for (engine::Rigidbody* part : {riderBody, limb}) {
    EXPECT_FALSE(part->IsKinematic());
    EXPECT_EQ(part->Constraints(), engine::RigidbodyConstraints::None);
    EXPECT_EQ(part->Interpolation(), engine::RigidbodyInterpolation::Interpolate);
    EXPECT_EQ(part->GetCollisionDetectionMode(), engine::CollisionDetectionMode::ContinuousDynamic);
  }
  // Five times the chassis's motion, same direction.
  EXPECT_TRUE(Vector3::Approximately(riderBody->Velocity(), {20.f, 0.f, 0.f}, 1e-4f));
  EXPECT_TRUE(Vector3::Approximately(riderBody->AngularVelocity(), {0.f, 0.f, 1.f}, 1e-4f));
  EXPECT_EQ(chassis->Constraints(), engine::RigidbodyConstraints::None);
  EXPECT_EQ(anchor->ConnectedBody(), nullptr);
  EXPECT_FALSE(physics->GetIgnoreLayerCollision(kVehicleLayer, kRiderLayer));
  EXPECT_TRUE(front->FreezeRotation() && rear->FreezeRotation());
  EXPECT_EQ(vehicle->_IdleAudio->Volume(), 0.f);
  EXPECT_EQ(vehicle->_ThrottleAudio->Volume(), 0.f);

  // Once only, and the engine stays silent while the throttle is held.
  vehicle->accelerate = true;
  vehicle->Crashed();
  Steps(3);
  EXPECT_EQ(vehicle->_ThrottleAudio->Volume(), 0.f);
  EXPECT_FALSE(vehicle->accelerate);
  // The thrown rider flies off at about 20 m/s, free of the anchor (the chassis makes 4 m/s).
  EXPECT_GT(riderBody->Position().x, -0.2f + 0.3f);
}

TEST_F(CrashTest, FinishLocksTheRearWheelAndThenNothingCounts) {
  Obstacle("Finish", "Finish");
  Step();
  EXPECT_TRUE(game::BodyTrigger::finish);
  EXPECT_FALSE(vehicle->isControllable);
  EXPECT_TRUE(rear->FreezeRotation());
  EXPECT_FALSE(front->FreezeRotation());
  // Ground after the finish: no crash, and an animated obstacle keeps moving.
  engine::GameObject& ground = Obstacle("Ground", "Ground");
  auto& animation = ground.AddComponent<engine::Animation>();
  animation.AddClip({"Sway", 1.f, engine::WrapMode::Loop, {}});
  animation.Play("Sway");
  Steps(2);
  EXPECT_FALSE(vehicle->crash);
  EXPECT_TRUE(CrashLines(log).empty());
  EXPECT_TRUE(animation.IsPlaying());
}

TEST_F(CrashTest, AfterACrashTheFinishIsIgnoredButAnimatedGroundStillFreezes) {
  vehicle->Crashed();
  Obstacle("Finish", "Finish");
  engine::GameObject& swinging = Obstacle("Swinging Log", "Ground");
  auto& animation = swinging.AddComponent<engine::Animation>();
  animation.AddClip({"Swing", 1.f, engine::WrapMode::Loop, {}});
  animation.Play("Swing");
  Step();
  EXPECT_FALSE(game::BodyTrigger::finish);
  EXPECT_FALSE(animation.IsPlaying());
  EXPECT_TRUE(CrashLines(log).empty());  // the vehicle had crashed already
}

TEST_F(CrashTest, ANewBodyTriggerClearsTheFinish) {
  game::BodyTrigger::finish = true;
  scene.CreateObject("Another").AddComponent<game::BodyTrigger>();
  EXPECT_FALSE(game::BodyTrigger::finish);
}

TEST_F(VehicleTest, RestrainRigidbodyRemovesSpinAboutTheMarkedLocalAxesOnly) {
  physics->SetGravity({0.f, 0.f, 0.f});
  engine::GameObject& o = scene.CreateObject("Limb");
  o.GetTransform().SetRotation(engine::Quaternion::Euler(0.f, 90.f, 0.f));  // local z is world x
  o.AddComponent<engine::SphereCollider>();
  engine::Rigidbody& rb = Body(o, 1.f);
  rb.SetMaxAngularVelocity(50.f);
  auto& restrain = o.AddComponent<game::RestrainRigidbody>();
  restrain._Axis = {0.f, 0.f, -2.f};
  Step();  // starts
  // Spin about local z (world x) and local x (world -z).
  const Vector3 localZ = o.GetTransform().TransformDirection({0.f, 0.f, 1.f});
  const Vector3 localX = o.GetTransform().TransformDirection({1.f, 0.f, 0.f});
  rb.SetAngularVelocity(localZ * 3.f + localX * 2.f);
  Step();
  const Vector3 spin = o.GetTransform().InverseTransformDirection(rb.AngularVelocity());
  EXPECT_NEAR(spin.z, 0.f, 1e-4f);
  EXPECT_NEAR(spin.x, 2.f, 1e-3f);
  EXPECT_NEAR(spin.y, 0.f, 1e-4f);
}

TEST_F(VehicleTest, MatchRotationCopiesTheTargetAfterTheFrame) {
  engine::GameObject& target = scene.CreateObject("Target");
  engine::GameObject& follower = scene.CreateObject("Follower");
  auto& match = follower.AddComponent<game::MatchRotation>();
  Step();  // no target yet: nothing happens
  EXPECT_TRUE(engine::Quaternion::Dot(follower.GetTransform().Rotation(), engine::Quaternion::Identity()) > 0.9999f);
  match._Target = &target.GetTransform();
  target.GetTransform().SetRotation(engine::Quaternion::Euler(10.f, 20.f, 30.f));
  Step();
  EXPECT_GT(std::abs(engine::Quaternion::Dot(follower.GetTransform().Rotation(), target.GetTransform().Rotation())),
            0.99999f);
}

}  // namespace
}  // namespace vehicletest

namespace ridetest {
namespace {

using engine::Vector3;

// The real vehicles on the first course, dropped upside down onto the flat start: the body
// trigger meets the ground, the rider is thrown off, and the ragdoll settles on the ground
// without sinking into it or flying apart.
class RagdollTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RagdollTest, UpsideDownOnFlatGroundCrashesAndTheRagdollComesToRest) {
  CourseWorld ride(GetParam());
  ASSERT_TRUE(ride.built);
  engine::LogCapture log;
  ride.Frame();  // the start sequence
  game::Motorcycle_Controller* vehicle = ride.Vehicle();
  ASSERT_NE(vehicle, nullptr);
  vehicle->UnFreezeWheels();
  engine::Transform& root = vehicle->GetTransform();
  root.SetPosition(root.Position() + Vector3{0.f, 1.6f, 0.f});
  root.SetRotation(engine::Quaternion::Euler(0.f, 0.f, 180.f));
  const float groundY = 0.f;  // the course's start is flat at height 0
  for (int i = 0; i < 60 && !vehicle->crashed; ++i) ride.Frame();
  ASSERT_TRUE(vehicle->crashed) << "the upside-down vehicle never crashed";
  const std::vector<std::string> crashes = vehicletest::CrashLines(log);
  ASSERT_EQ(crashes.size(), 1u);
  EXPECT_EQ(crashes[0], "[vehicle] Crashed with Ground");

  for (int i = 0; i < 6 * 60; ++i) ride.Frame();
  const auto parts = vehicle->rider->GetGameObject().GetComponentsInChildren<engine::Rigidbody>();
  ASSERT_GE(parts.size(), 2u);
  for (engine::Rigidbody* part : parts) {
    SCOPED_TRACE(part->GetGameObject().Path());
    const Vector3 p = part->Position();
    ASSERT_TRUE(p.IsFinite());
    EXPECT_FALSE(part->IsKinematic());
    EXPECT_GT(p.y, groundY - 0.05f) << "sank into the ground";
    EXPECT_LT(p.y, groundY + 2.f) << "not on the ground";
    EXPECT_LT((p - vehicle->body->Position()).Magnitude(), 15.f) << "flew apart";
    EXPECT_LT(part->Velocity().Magnitude(), 0.5f) << "still moving";
  }
}

INSTANTIATE_TEST_SUITE_P(Vehicles, RagdollTest, ::testing::Values("Moto", "Quad"));

// Going over backwards under throttle on the flat start, through the game as a player rides it:
// the body trigger meets the ground before the rider's head does, so no part of the thrown rider
// ever lies below the ground, and the ragdoll stays in one piece.
class OverBackwardsTest : public ::testing::TestWithParam<game::GameName> {};

TEST_P(OverBackwardsTest, NoPartOfTheThrownRiderGoesBelowTheGround) {
  Ride ride(GetParam());
  ASSERT_TRUE(ride.built);
  ASSERT_TRUE(ride.LoadScript(kRides / "over-backwards.txt"));
  game::Motorcycle_Controller* vehicle = nullptr;
  for (int i = 0; i < 10 * 60; ++i) {
    ride.Frame();
    vehicle = ride.Vehicle();
    if (vehicle && vehicle->crashed) break;
  }
  ASSERT_TRUE(vehicle && vehicle->crashed) << "the vehicle never went over";
  ASSERT_LT(vehicle->body->Position().x, 35.f) << "the crash should be on the flat start (x 0 to 40)";
  float lowest = 1e9f;
  float widest = 0.f;
  std::string lowestPart;
  for (int i = 0; i < 4 * 60 && vehicle; ++i) {  // until just before the restart
    for (const engine::Collider* c : vehicle->rider->GetGameObject().GetComponentsInChildren<engine::Collider>()) {
      Vector3 min, max;
      c->GetBounds(min, max);
      if (min.y < lowest) {
        lowest = min.y;
        lowestPart = c->GetGameObject().Name();
      }
      widest = std::max(widest, (c->GetTransform().Position() - vehicle->rider->Position()).Magnitude());
    }
    ride.Frame();
    vehicle = ride.Vehicle();
  }
  // Bounds carry the physics engine's contact margin of a few centimetres.
  EXPECT_GT(lowest, -0.1f) << lowestPart << " went into the ground";
  EXPECT_LT(widest, 1.2f) << "the ragdoll came apart";

  // The restart's new vehicle rides in whole physics steps again, as before the crash.
  const game::Motorcycle_Controller* crashedOne = vehicle;
  for (int i = 0; i < 10 * 60 && ride.Vehicle() == crashedOne; ++i) ride.Frame();
  ASSERT_NE(ride.Vehicle(), crashedOne) << "the level never restarted";
  EXPECT_EQ(ride.scene.GetSystem<engine::PhysicsWorld>()->SubSteps(), 1);
}

INSTANTIATE_TEST_SUITE_P(Editions, OverBackwardsTest,
                         ::testing::Values(game::GameName::BikeCoast, game::GameName::QuadCoast));

}  // namespace
}  // namespace ridetest
