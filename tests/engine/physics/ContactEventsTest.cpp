#include <cmath>

#include "PhysicsFixture.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"

using namespace engine;
using physicstest::Event;
using physicstest::EventLog;
using physicstest::Events;
using physicstest::PhysicsTest;

namespace {

class ContactEventsTest : public PhysicsTest {};

TEST_F(ContactEventsTest, BodyPassingThroughATriggerGetsOneEnterAndOneExitAtTheRightSteps) {
  world.SetGravity(Vector3::Zero());
  BoxCollider& gate = StaticBox("Gate", {0.f, 0.f, 0.f}, {2.f, 4.f, 4.f});  // x from -1 to 1
  gate.SetIsTrigger(true);
  gate.GetGameObject().AddComponent<EventLog>();
  Rigidbody& ball = Sphere("Ball", {-5.f, 0.f, 0.f}, 0.5f);
  ball.GetGameObject().AddComponent<EventLog>();
  ball.SetVelocity({10.f, 0.f, 0.f});  // 0.2 m per step: x after step n is -5 + 0.2 n
  Step(40);
  // Overlapping while |x| < 1.5: from step 18 (x = -1.4) to step 32 (x = 1.4); out at step 33.
  for (const char* side : {"Gate", "Ball"}) {
    SCOPED_TRACE(side);
    EXPECT_EQ(Count(side, "TriggerEnter"), 1);
    EXPECT_EQ(FirstStep(side, "TriggerEnter"), 18);
    EXPECT_EQ(Count(side, "TriggerStay"), 14);
    EXPECT_EQ(Count(side, "TriggerExit"), 1);
    EXPECT_EQ(FirstStep(side, "TriggerExit"), 33);
  }
  EXPECT_EQ(EventsOf("Gate").front().other, "Ball");
  EXPECT_EQ(EventsOf("Ball").front().other, "Gate");
  // Passing through: the trigger did not slow it.
  EXPECT_TRUE(Vector3::Approximately(ball.Velocity(), {10.f, 0.f, 0.f}, 1e-5f));
}

TEST_F(ContactEventsTest, StaticTriggerIgnoresStaticColliders) {
  BoxCollider& zone = StaticBox("Zone", {0.f, 0.f, 0.f}, {4.f, 4.f, 4.f});
  zone.SetIsTrigger(true);
  zone.GetGameObject().AddComponent<EventLog>();
  StaticBox("Rock", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
  Step(3);
  EXPECT_TRUE(Events().empty());
}

TEST_F(ContactEventsTest, DroppedBallReportsOneEnterWithNormalAndImpactVelocity) {
  world.SetGravity({0.f, -10.f, 0.f});
  Floor().GetGameObject().AddComponent<EventLog>();
  Rigidbody& ball = Sphere("Ball", {0.f, 0.5f + 0.5f, 0.f}, 0.5f);  // 0.5 m above the floor
  ball.GetGameObject().AddComponent<EventLog>();
  Step(60);
  ASSERT_EQ(Count("Ball", "CollisionEnter"), 1);
  EXPECT_EQ(Count("Ball", "CollisionExit"), 0);
  EXPECT_GT(Count("Ball", "CollisionStay"), 20);
  const Event enter = EventsOf("Ball", "CollisionEnter").front();
  // Falling 0.5 m takes about sqrt(2 * 0.5 / 10) = 0.316 s: step 16 or so.
  EXPECT_NEAR(enter.step, 16, 1);
  EXPECT_EQ(enter.other, "Floor");
  EXPECT_GE(enter.contacts, 1);
  EXPECT_TRUE(Vector3::Approximately(enter.normal, Vector3::Up(), 1e-3f));  // from the floor toward the ball
  // The floor approaches the ball from below at the impact speed g t = 3.2 m/s or so.
  EXPECT_NEAR(enter.relativeVelocity.y, 3.1f, 0.25f);
  const Event floorSide = EventsOf("Floor", "CollisionEnter").front();
  EXPECT_EQ(floorSide.step, enter.step);
  EXPECT_TRUE(Vector3::Approximately(floorSide.normal, Vector3::Down(), 1e-3f));
  // Lifted off: one exit.
  ball.SetUseGravity(false);
  ball.SetVelocity({0.f, 2.f, 0.f});
  Step(5);
  EXPECT_EQ(Count("Ball", "CollisionExit"), 1);
  EXPECT_EQ(Count("Floor", "CollisionExit"), 1);
}

TEST_F(ContactEventsTest, WheelContactBeginsAndEndsAsItRollsOverAGap) {
  world.SetGravity({0.f, -9.81f, 0.f});
  // Two platforms: the first ends at x = 0, the second starts at x = 0.5 and is 0.2 m lower.
  StaticBox("Near", {-10.f, -0.5f, 0.f}, {20.f, 1.f, 4.f});
  StaticBox("Far", {10.5f, -0.7f, 0.f}, {20.f, 1.f, 4.f});
  for (Collider* c : scene.FindObjectsOfType<Collider>()) c->SetMaterial({0.f, 0.f});
  Rigidbody& wheel = Sphere("Wheel", {-2.f, 0.37f, 0.f}, 0.37f, 0.335f);
  wheel.GetGameObject().GetComponent<SphereCollider>()->SetMaterial({0.f, 0.f});
  wheel.GetGameObject().AddComponent<EventLog>();
  wheel.SetVelocity({5.f, 0.f, 0.f});  // frictionless: it slides on at 5 m/s
  Step(50);
  // A contact counts in the step whose solve used it, that is the contacts found at the step's
  // start. The centre reaches the edge at the end of step 20 (2 m at 0.1 m per step); step 21
  // starts with the wheel on the corner, step 22 with it 0.1 m past and 9 mm clear: the contact
  // ends at step 22. Falling 0.2 m takes 10 steps (drop after k steps of semi-implicit Euler is
  // g h^2 k (k + 1) / 2 = 0.0020 k (k + 1)), so the far platform is met at step 31 or 32.
  EXPECT_EQ(FirstStep("Wheel", "CollisionEnter"), 1);
  const std::vector<Event> all = EventsOf("Wheel", "Collision");
  std::vector<Event> changes;
  for (const Event& e : all)
    if (e.what != "CollisionStay") changes.push_back(e);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].what, "CollisionEnter");
  EXPECT_EQ(changes[0].other, "Near");
  EXPECT_EQ(changes[1].what, "CollisionExit");
  EXPECT_EQ(changes[1].other, "Near");
  EXPECT_EQ(changes[1].step, 22);
  EXPECT_EQ(changes[2].what, "CollisionEnter");
  EXPECT_EQ(changes[2].other, "Far");
  EXPECT_GE(changes[2].step, 31);
  EXPECT_LE(changes[2].step, 32);
}

TEST_F(ContactEventsTest, LayerRuleSwitchedWhileTouchingTakesEffectAtTheNextStep) {
  const int crates = 8, ground = 9;
  BoxCollider& floor = Floor();
  floor.GetGameObject().SetLayer(ground);
  Rigidbody& crate = Cube("Crate", {0.f, 0.5f, 0.f}, {1.f, 1.f, 1.f});
  crate.GetGameObject().SetLayer(crates);
  crate.GetGameObject().AddComponent<EventLog>();
  // A trigger on the ground layer around the crate.
  BoxCollider& zone = StaticBox("Zone", {0.f, 0.5f, 0.f}, {3.f, 3.f, 3.f});
  zone.SetIsTrigger(true);
  zone.GetGameObject().SetLayer(ground);
  Step(20);
  ASSERT_EQ(Count("Crate", "CollisionEnter", "Floor"), 1);
  ASSERT_EQ(Count("Crate", "TriggerEnter", "Zone"), 1);
  const float restY = crate.Position().y;

  world.IgnoreLayerCollision(crates, ground);
  EXPECT_TRUE(world.GetIgnoreLayerCollision(ground, crates));
  const int switched = physicstest::CurrentStep();
  Step();
  // The contact that was already there is gone, and so is the trigger overlap.
  EXPECT_EQ(FirstStep("Crate", "CollisionExit"), switched + 1);
  EXPECT_EQ(FirstStep("Crate", "TriggerExit"), switched + 1);
  Step(4);
  // Falling through: 5 steps of free fall from rest, g h^2 * 15 = 0.0589 m.
  EXPECT_NEAR(restY - crate.Position().y, 9.81f * h * h * 15.f, 2e-3f);

  // Colliding again: the floor pushes it back out.
  world.IgnoreLayerCollision(crates, ground, false);
  Step(30);
  EXPECT_EQ(Count("Crate", "CollisionEnter", "Floor"), 2);
  EXPECT_EQ(Count("Crate", "TriggerEnter", "Zone"), 2);
  EXPECT_NEAR(crate.Position().y, restY, 0.02f);
}

TEST_F(ContactEventsTest, LayerRulesCanBeNamed) {
  Layers::SetName(8, "Motorcycle");
  Layers::SetName(9, "Ragdoll");
  LogCapture log;
  world.IgnoreLayerCollision("Motorcycle", "Ragdoll");
  EXPECT_TRUE(world.GetIgnoreLayerCollision(9, 8));
  EXPECT_FALSE(world.GetIgnoreLayerCollision(8, 8));
  world.IgnoreLayerCollision("Motorcycle", "Nowhere");
  EXPECT_TRUE(physicstest::Mentions(log, "Nowhere"));
  Layers::Reset();
}

TEST_F(ContactEventsTest, StaticColliderMovedUnderABodyJoinsIt) {
  world.SetGravity(Vector3::Zero());
  Rigidbody& cart = Sphere("Cart", {0.f, 0.f, 0.f}, 0.5f);
  BoxCollider& plank = StaticBox("Plank", {3.f, 0.f, 0.f}, {1.f, 0.2f, 1.f});
  plank.GetTransform().SetParent(&cart.GetTransform());
  Step();
  EXPECT_EQ(plank.AttachedRigidbody(), &cart);
  cart.SetVelocity({0.f, 1.f, 0.f});
  Step(10);
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast({3.f, 5.f, 0.f}, Vector3::Down(), hit));
  EXPECT_EQ(hit.collider, &plank);
  EXPECT_NEAR(hit.point.y, 0.2f + 0.1f, 1e-3f);  // moved up with the cart by 10 x 0.02 m
}

TEST_F(ContactEventsTest, PerPairIgnoreLetsOneBodyThroughAndKeepsTheOther) {
  BoxCollider& floor = Floor();
  Rigidbody& ghost = Cube("Ghost", {0.f, 0.5f, 0.f}, {1.f, 1.f, 1.f});
  Rigidbody& solid = Cube("Solid", {3.f, 0.5f, 0.f}, {1.f, 1.f, 1.f});
  ghost.GetGameObject().AddComponent<EventLog>();
  Step(10);
  Collider& ghostBox = *ghost.GetGameObject().GetComponent<Collider>();
  world.IgnoreCollision(ghostBox, floor);
  EXPECT_TRUE(world.GetIgnoreCollision(floor, ghostBox));
  Step(20);
  EXPECT_EQ(Count("Ghost", "CollisionExit", "Floor"), 1);
  // 20 steps of free fall from rest drop it g h^2 * 210 = 0.82 m.
  EXPECT_NEAR(ghost.Position().y, 0.5f - 9.81f * h * h * 210.f, 0.01f);
  EXPECT_NEAR(solid.Position().y, 0.5f, 0.01f);
  // The rule outlives disabling and enabling the collider.
  ghostBox.SetEnabled(false);
  ghostBox.SetEnabled(true);
  EXPECT_TRUE(world.GetIgnoreCollision(ghostBox, floor));
  world.IgnoreCollision(ghostBox, floor, false);
  EXPECT_FALSE(world.GetIgnoreCollision(ghostBox, floor));
}

TEST_F(ContactEventsTest, DisabledColliderGetsNoMoreEventsAndItsPartnerHearsTheExitAtOnce) {
  world.SetGravity(Vector3::Zero());
  BoxCollider& zone = StaticBox("Zone", {}, {4.f, 4.f, 4.f});
  zone.SetIsTrigger(true);
  zone.GetGameObject().AddComponent<EventLog>();
  Rigidbody& ball = Sphere("Ball", {}, 0.5f);
  ball.GetGameObject().AddComponent<EventLog>();
  Step(2);
  ASSERT_EQ(Count("Zone", "TriggerEnter"), 1);
  Collider& ballCollider = *ball.GetGameObject().GetComponent<Collider>();
  const size_t before = Events().size();
  ballCollider.SetEnabled(false);
  // The zone is told now; the disabled ball is told nothing.
  ASSERT_EQ(Events().size(), before + 1);
  EXPECT_EQ(Events().back().what, "TriggerExit");
  EXPECT_EQ(Events().back().self, "Zone");
  Step(3);
  EXPECT_EQ(Events().size(), before + 1);
  // Back in: a new enter.
  ballCollider.SetEnabled(true);
  Step();
  EXPECT_EQ(Count("Zone", "TriggerEnter"), 2);
}

TEST_F(ContactEventsTest, DestroyedObjectLeavesNoDanglingPair) {
  Floor().GetGameObject().AddComponent<EventLog>();
  Rigidbody& crate = Cube("Crate", {0.f, 0.5f, 0.f}, {1.f, 1.f, 1.f});
  Step(5);
  ASSERT_EQ(Count("Floor", "CollisionEnter"), 1);
  scene.Destroy(crate.GetGameObject());
  Step();  // removed at the end of this frame; the floor hears the exit then
  EXPECT_EQ(Count("Floor", "CollisionExit", "Crate"), 1);
  const size_t before = Events().size();
  Step(5);
  EXPECT_EQ(Events().size(), before);
}

TEST_F(ContactEventsTest, CollidersOnChildrenBelongToTheBodyAndTellBothObjects) {
  world.SetGravity({0.f, -10.f, 0.f});
  Floor();
  GameObject& cart = scene.CreateObject("Cart");
  cart.GetTransform().SetPosition({0.f, 1.f, 0.f});
  for (float x : {-1.f, 1.f}) {
    GameObject& wheel = cart.CreateChild(x < 0 ? "Left" : "Right");
    wheel.GetTransform().SetLocalPosition({x, 0.f, 0.f});
    wheel.AddComponent<SphereCollider>().SetRadius(0.25f);
    wheel.AddComponent<EventLog>();
  }
  Rigidbody& rb = cart.AddComponent<Rigidbody>();
  cart.AddComponent<EventLog>();
  // Two equal spheres: the centre of mass is midway, and both move as one body.
  EXPECT_TRUE(Vector3::Approximately(rb.CenterOfMass(), Vector3::Zero(), 1e-6f));
  EXPECT_EQ(cart.GetTransform().Find("Left")->GetGameObject().GetComponent<Collider>()->AttachedRigidbody(), &rb);
  Step(50);
  EXPECT_NEAR(rb.Position().y, 0.25f, 0.01f);
  EXPECT_EQ(Count("Left", "CollisionEnter", "Floor"), 1);
  EXPECT_EQ(Count("Right", "CollisionEnter", "Floor"), 1);
  // The body's object hears each child's contact.
  EXPECT_EQ(Count("Cart", "CollisionEnter", "Floor"), 2);
}

TEST_F(ContactEventsTest, CentreOfMassFollowsColliderVolumes) {
  GameObject& o = scene.CreateObject("Dumbbell");
  GameObject& big = o.CreateChild("Big");
  big.GetTransform().SetLocalPosition({-1.f, 0.f, 0.f});
  big.AddComponent<SphereCollider>().SetRadius(1.f);
  GameObject& small = o.CreateChild("Small");
  small.GetTransform().SetLocalPosition({1.f, 0.f, 0.f});
  small.AddComponent<SphereCollider>().SetRadius(0.5f);
  Rigidbody& rb = o.AddComponent<Rigidbody>();
  // Volumes 1 : 1/8, so the centre is at (-1 * 8 + 1 * 1) / 9 = -7/9.
  EXPECT_NEAR(rb.CenterOfMass().x, -7.f / 9.f, 1e-5f);
  rb.SetCenterOfMass({0.f, -0.5f, 0.f});
  EXPECT_TRUE(Vector3::Approximately(rb.CenterOfMass(), {0.f, -0.5f, 0.f}, 1e-6f));
}

TEST_F(ContactEventsTest, MovingAStaticColliderMovesIt) {
  BoxCollider& shelf = StaticBox("Shelf", {0.f, 0.f, 0.f}, {2.f, 0.2f, 2.f});
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast({0.f, 10.f, 0.f}, Vector3::Down(), hit));
  EXPECT_NEAR(hit.point.y, 0.1f, 1e-4f);
  shelf.GetTransform().SetPosition({0.f, 3.f, 0.f});
  ASSERT_TRUE(world.Raycast({0.f, 10.f, 0.f}, Vector3::Down(), hit));
  EXPECT_NEAR(hit.point.y, 3.1f, 1e-4f);
  // A body dropped onto it lands where it is now.
  Rigidbody& crate = Cube("Crate", {0.f, 4.f, 0.f}, {0.5f, 0.5f, 0.5f});
  Step(60);
  EXPECT_NEAR(crate.Position().y, 3.35f, 0.01f);
}

TEST_F(ContactEventsTest, WheelRollsOverAFinelySplitMeshWithoutBeingKicked) {
  world.SetGravity({0.f, -9.81f, 0.f});
  // Flat ground made of 0.1 m strips: every strip edge is an inner edge.
  GameObject& ground = scene.CreateObject("Ground");
  std::vector<Vector2> profile;
  for (int i = 0; i <= 400; ++i) profile.push_back({-5.f + 0.1f * float(i), 0.f});
  MeshCollider& mesh = ground.AddComponent<MeshCollider>();
  mesh.SetProfile(profile, 4.f);
  Rigidbody& wheel = Sphere("Wheel", {-3.f, 0.37f, 0.f}, 0.37f, 0.335f);
  wheel.SetMaxAngularVelocity(60.f);
  wheel.SetVelocity({20.f, 0.f, 0.f});
  wheel.SetAngularVelocity({0.f, 0.f, -20.f / 0.37f});  // rolling at 54 rad/s
  float highest = 0.f;
  for (int i = 0; i < 100 && wheel.Position().x < 30.f; ++i) {
    Step();
    highest = std::max(highest, wheel.Position().y - 0.37f);
  }
  EXPECT_GT(wheel.Position().x, 20.f);
  EXPECT_LT(highest, 0.01f);
}

}  // namespace
