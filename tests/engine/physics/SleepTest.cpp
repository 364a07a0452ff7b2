// Bodies at rest fall asleep and stop being simulated; whatever could move them wakes them.

#include "PhysicsFixture.h"
#include "engine/scene/GameObject.h"

using namespace engine;
using physicstest::EventLog;
using physicstest::PhysicsTest;

namespace {

// The using-declarations make these fixture members public because the wake test's actions are
// captureless lambdas held as plain function pointers. They reach the scene only through a
// SleepTest reference, and protected access through that type would not compile.
class SleepTest : public PhysicsTest {
public:
  using PhysicsTest::scene;
  using PhysicsTest::Sphere;

protected:
  // A crate dropped a hair onto the floor, left to settle and fall asleep (Bullet's 2 s of rest).
  Rigidbody& RestingCrate(const std::string& name = "Crate", Vector3 at = {0.f, 0.251f, 0.f}) {
    // A centre at 0.251 is half the 0.5 height plus 0.001, so the crate starts just clear of a
    // floor whose top is at 0 and lands without a bounce worth waiting for.
    Rigidbody& crate = Cube(name, at, {0.5f, 0.5f, 0.5f});
    return crate;
  }
  // The step count has to outlast the fall and the rest time together, since tests assert sleep
  // right after it.
  void Settle() { Step(200); }
};

TEST_F(SleepTest, ACrateAtRestSleepsWhereItLiesAndTheVehicleLikeBodiesNeverDo) {
  Floor();
  Rigidbody& crate = RestingCrate();
  Rigidbody& awake = RestingCrate("Awake", {3.f, 0.251f, 0.f});
  awake.SetCanSleep(false);
  Rigidbody& kinematic = RestingCrate("Kinematic", {-3.f, 0.251f, 0.f});
  kinematic.SetIsKinematic(true);
  Settle();
  EXPECT_TRUE(crate.IsSleeping());
  EXPECT_FALSE(awake.IsSleeping());
  EXPECT_FALSE(kinematic.IsSleeping());
  const Vector3 rest = crate.GetTransform().Position();
  // The version also catches a write of an equal position, which comparing positions would miss.
  const unsigned long long version = crate.GetTransform().Version();
  Step(50);
  EXPECT_EQ(crate.GetTransform().Position(), rest);
  EXPECT_EQ(crate.GetTransform().Version(), version) << "a sleeping body's object is not written again";
  EXPECT_EQ(crate.Velocity(), Vector3::Zero());
}

TEST_F(SleepTest, EverythingThatCouldMoveASleepingCrateWakesIt) {
  struct Case {
    const char* what;
    void (*act)(SleepTest& test, Rigidbody& crate);
  };
  const Case cases[] = {
      {"a force",
       [](SleepTest&, Rigidbody& c) {
         c.AddForce({0.f, 0.f, 50.f});
       }},
      {"an impulse",
       [](SleepTest&, Rigidbody& c) {
         c.AddForce({0.f, 2.f, 0.f}, ForceMode::Impulse);
       }},
      {"a torque",
       [](SleepTest&, Rigidbody& c) {
         c.AddTorque({0.f, 5.f, 0.f});
       }},
      {"a velocity",
       [](SleepTest&, Rigidbody& c) {
         c.SetVelocity({1.f, 0.f, 0.f});
       }},
      {"a teleport",
       [](SleepTest&, Rigidbody& c) {
         // The move goes through the transform, not the body, so physics has to notice it there
         // and wake the body.
         c.GetTransform().SetPosition({0.f, 2.f, 0.f});
       }},
      {"a settings change", [](SleepTest&, Rigidbody& c) { c.SetMass(2.f); }},
      {"WakeUp", [](SleepTest&, Rigidbody& c) { c.WakeUp(); }},
      {"a ball dropped on it",
       [](SleepTest& t, Rigidbody&) {
         t.Sphere("Ball", {0.f, 1.2f, 0.f}, 0.2f, 3.f);
       }},
      {"the floor under it going", [](SleepTest& t, Rigidbody&) { t.scene.Find("Floor")->SetActive(false); }},
      {"a shelf under it moving",
       [](SleepTest& t, Rigidbody&) {
         t.scene.Find("Floor")->GetTransform().SetPosition({0.f, -0.8f, 0.f});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one scene, so what the last one left is removed by name. On the first pass
    // nothing is found, and the ball exists only after its own case.
    for (GameObject* o : {scene.Find("Floor"), scene.Find("Crate"), scene.Find("Ball")})
      if (o) scene.Destroy(*o);
    Step();
    Floor();
    Rigidbody& crate = RestingCrate();
    Settle();
    ASSERT_TRUE(crate.IsSleeping());
    const Vector3 rest = crate.GetTransform().Position();
    c.act(*this, crate);
    Step(40);
    // One difference is enough. A pushed crate may have come to rest and be asleep again
    // elsewhere, while WakeUp alone leaves it in place with no velocity but awake.
    EXPECT_FALSE(crate.GetTransform().Position() == rest && crate.Velocity() == Vector3::Zero() && crate.IsSleeping())
        << "it still lies asleep where it was";
  }
}

TEST_F(SleepTest, ASleepingCrateGoesOnTouchingWithoutStayEventsAndStaysInItsTrigger) {
  Floor();
  Rigidbody& crate = RestingCrate();
  crate.GetGameObject().AddComponent<EventLog>();
  // The zone reaches from 0 to 2 in height, so the resting crate lies wholly inside it.
  BoxCollider& zone = StaticBox("Zone", {0.f, 1.f, 0.f}, {3.f, 2.f, 3.f});
  zone.SetIsTrigger(true);
  zone.GetGameObject().AddComponent<EventLog>();
  Settle();
  ASSERT_TRUE(crate.IsSleeping());
  // Settling logged the enters and stays of the landing. Dropping them leaves just what happens
  // from sleep onward.
  physicstest::Events().clear();
  Step(30);
  // The message may call front() because gtest evaluates it only on failure, when the list is not
  // empty.
  EXPECT_TRUE(physicstest::Events().empty())
      << physicstest::Events().front().what << " of " << physicstest::Events().front().self;
  // Woken, it is in touch and in the trigger as before: stays, never a new enter.
  crate.WakeUp();
  Step(2);
  EXPECT_GT(Count("Crate", "CollisionStay", "Floor"), 0);
  EXPECT_GT(Count("Zone", "TriggerStay", "Crate"), 0);
  EXPECT_EQ(Count("Crate", "CollisionEnter"), 0);
  EXPECT_EQ(Count("Zone", "TriggerEnter"), 0);
  // Taken away while asleep, it leaves both.
  Settle();
  ASSERT_TRUE(crate.IsSleeping());
  crate.GetGameObject().SetActive(false);
  Step();
  // The log has not been cleared since the crate first slept, so exactly one exit also rules out
  // an earlier one during sleep or waking.
  EXPECT_EQ(Count("Zone", "TriggerExit", "Crate"), 1);
}

}  // namespace
