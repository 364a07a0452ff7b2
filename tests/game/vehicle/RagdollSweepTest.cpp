// The thrown rider at every speed the courses allow: the real vehicle templates crash onto a flat
// stretch of course ground built in code (the same extruded profile the course builder makes),
// from 5 to 40 m/s (boosters reach about 36), in three attitudes a ride ends in. From the crash on,
// every physics step, no part of the ragdoll may be more than 1.3 m from the rider's root body
// and no part's surface more than 5 cm below the ground.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "RideFixture.h"
#include "engine/core/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace ridetest {
namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr float kMaxReach = 1.3f;      // metres from the rider's root body
constexpr float kMaxSink = 0.05f;      // metres below the ground's surface
constexpr double kWatchSeconds = 3.0;  // from the crash to about when the level restarts

// How the vehicle meets the ground.
struct Attitude {
  const char* name;
  float pitchDeg;       // the chassis's pitch at the start, positive nose up
  float descentDeg;     // the direction of travel below the horizontal
  float pitchRate;      // rad/s about z, positive nose up
  float triggerHeight;  // how far the body trigger starts above the ground, metres
  // Upright on its wheels into a fallen log (a slab across the course, as the courses place
  // over kickers) whose front face is this far ahead of the body trigger; 0: no log.
  float logAhead = 0.f;
};

constexpr Attitude kAttitudes[] = {
    // Over the bars: turning forward, head first into the ground ahead.
    {"OverTheBars", -130.f, 15.f, -8.f, 0.3f},
    // Gone over backwards in the air and come down on the rider's back, still turning. Close to
    // the ground: from higher, the heavier-wheeled quad turns on onto its front wheel first and
    // stands there on its nose without its rider touching down.
    {"Backflip", 150.f, 10.f, 10.f, 0.2f},
    // Upside down along the ground, as after a roll.
    {"OnItsBack", 180.f, 2.f, 0.f, 0.3f},
    // Riding into a log at the rider's chest: the rider is thrown into it and along under it.
    {"IntoALog", 0.f, 0.f, 0.f, 0.f, 0.3f},
};

constexpr float kSpeeds[] = {5.f, 10.f, 15.f, 20.f, 25.f, 30.f, 33.f, 36.f, 40.f};
constexpr const char* kVehicles[] = {"Moto", "Quad"};

// The lowest point of a rider collider's surface, from its shape.
float LowestPoint(const engine::Collider& c) {
  const engine::Transform& t = c.GetTransform();
  const Vector3 centre = t.TransformPoint(c.Center());
  if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(&c)) return centre.y - sphere->Radius();
  if (const auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(&c)) {
    Vector3 local{0.f, 0.f, 0.f};
    (capsule->Direction() == 0 ? local.x : capsule->Direction() == 1 ? local.y : local.z) = 1.f;
    const Vector3 axis = t.TransformDirection(local).Normalized();
    const float half = std::max(capsule->Height() * 0.5f - capsule->Radius(), 0.f);
    return centre.y - std::fabs(axis.y) * half - capsule->Radius();
  }
  Vector3 min, max;
  c.GetBounds(min, max);
  return min.y;
}

struct Worst {
  float reach = 0.f;
  float sink = 0.f;
  std::string reachPart, sinkPart;
  float chassisSpeedAtCrash = 0.f;
  bool crashed = false;
  int partsAfterVehicleGone = 0;
};

Worst CrashAt(const char* vehicleName, float speed, const Attitude& a) {
  Worst worst;
  ContentWorld world;
  if (!world.store) return worst;
  engine::Template* bike = world.store->GetTemplate(vehicleName);
  if (!bike) {
    ADD_FAILURE() << "no template " << vehicleName;
    return worst;
  }
  // A long flat stretch of course ground at height 0, split every 2 m as a built course is.
  engine::GameObject& ground = world.scene.CreateObject("Ground");
  ground.SetTag("Ground");
  std::vector<engine::Vector2> profile;
  for (float x = -100.f; x <= 1500.f; x += 2.f) profile.push_back({x, 0.f});
  auto& mesh = ground.AddComponent<engine::MeshCollider>();
  mesh.SetProfile(std::move(profile), 8.f);
  engine::PhysicsMaterial surface;
  surface.friction = 1.f;
  surface.frictionCombine = engine::PhysicsMaterialCombine::Multiply;
  mesh.SetMaterial(surface);

  engine::GameObject& copy = world.scene.Instantiate(bike->Root(), {0.f, 0.f, 0.f}, Quaternion::Identity());
  world.scene.RunFrame(kRideStep);  // the start sequence
  game::Motorcycle_Controller* vehicle = world.Vehicle();
  if (!vehicle || !vehicle->body || !vehicle->rider) {
    ADD_FAILURE() << vehicleName << " has no controller, chassis or rider";
    return worst;
  }
  vehicle->UnFreezeWheels();

  // Turn the whole vehicle about the chassis, then lift it so that the body trigger is
  // `triggerHeight` above the ground.
  engine::Transform& root = copy.GetTransform();
  const Vector3 pivot = vehicle->body->Position();
  const Quaternion turn = Quaternion::Euler(0.f, 0.f, a.pitchDeg);
  root.SetRotation(turn);
  root.SetPosition(pivot - turn * pivot);
  engine::Transform* trigger = root.Find("Chassis/BodyTrigger");
  if (!trigger) {
    ADD_FAILURE() << vehicleName << " has no Chassis/BodyTrigger";
    return worst;
  }
  float lowest = 1e9f;
  for (const engine::Collider* c : trigger->GetGameObject().GetComponents<engine::Collider>())
    lowest = std::min(lowest, LowestPoint(*c));
  if (a.logAhead > 0.f) {
    // On its wheels, a centimetre above the ground.
    lowest = 1e9f;
    for (engine::Rigidbody* wheel : {vehicle->frontWheel.Get(), vehicle->rearWheel.Get()})
      for (const engine::Collider* c : wheel->GetGameObject().GetComponents<engine::Collider>())
        lowest = std::min(lowest, LowestPoint(*c) - 0.01f);
  }
  root.SetPosition(root.Position() + Vector3{0.f, a.triggerHeight - lowest, 0.f});
  if (a.logAhead > 0.f) {
    Vector3 min, max;
    trigger->GetGameObject().GetComponent<engine::Collider>()->GetBounds(min, max);
    engine::GameObject& log = world.scene.CreateObject("Log");
    log.SetTag("Ground");
    const Vector3 size{12.f, 0.4f, 3.2f};
    log.GetTransform().SetPosition({max.x + a.logAhead + size.x * 0.5f, max.y - 0.15f + size.y * 0.5f, 0.f});
    auto& slab = log.AddComponent<engine::BoxCollider>();
    slab.SetSize(size);
    engine::PhysicsMaterial wood;
    wood.friction = 0.9f;
    slab.SetMaterial(wood);
  }

  const float descent = a.descentDeg * engine::Mathf::kDeg2Rad;
  const Vector3 velocity{speed * std::cos(descent), -speed * std::sin(descent), 0.f};
  const Vector3 spin{0.f, 0.f, a.pitchRate};
  const Vector3 centre = vehicle->body->Position();
  for (engine::Rigidbody* part : copy.GetComponentsInChildren<engine::Rigidbody>()) {
    if (part->IsKinematic()) continue;
    part->SetVelocity(velocity + Vector3::Cross(spin, part->Position() - centre));
    part->SetAngularVelocity(spin);
  }

  for (int i = 0; i < 200 && !vehicle->crashed; ++i) {
    const float before = vehicle->body->Velocity().Magnitude();
    world.scene.RunFrame(kRideStep);
    worst.chassisSpeedAtCrash = before;
  }
  worst.crashed = vehicle->crashed;
  if (!worst.crashed) return worst;

  const auto bodies = vehicle->rider->GetGameObject().GetComponentsInChildren<engine::Rigidbody>();
  const auto colliders = vehicle->rider->GetGameObject().GetComponentsInChildren<engine::Collider>();
  const int steps = static_cast<int>(kWatchSeconds / kRideStep);
  for (int i = 0; i < steps; ++i) {
    world.scene.RunFrame(kRideStep);
    const Vector3 rootAt = vehicle->rider->Position();
    for (const engine::Rigidbody* part : bodies) {
      const float reach = (part->Position() - rootAt).Magnitude();
      if (!(reach <= worst.reach)) {
        worst.reach = reach;
        worst.reachPart = part->GetGameObject().Name();
      }
    }
    for (const engine::Collider* c : colliders) {
      if (c->IsTrigger()) continue;
      const float sink = -LowestPoint(*c);
      if (!(sink <= worst.sink)) {
        worst.sink = sink;
        worst.sinkPart = c->GetGameObject().Name();
      }
    }
  }
  // The world steps as it did before the crash once the vehicle is gone.
  world.scene.Destroy(copy);
  world.scene.RunFrame(kRideStep);
  worst.partsAfterVehicleGone = world.scene.GetSystem<engine::PhysicsWorld>()->SubSteps();
  return worst;
}

struct SweepCase {
  const char* vehicle;
  Attitude attitude;
};

class RagdollSweepTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(RagdollSweepTest, TheThrownRiderHoldsTogetherAndStaysAboveTheGround) {
  const SweepCase& c = GetParam();
  float worstReach = 0.f, worstSink = 0.f;
  for (const float speed : kSpeeds) {
    SCOPED_TRACE(std::string(c.vehicle) + " " + c.attitude.name + " at " + std::to_string(speed) + " m/s");
    const Worst w = CrashAt(c.vehicle, speed, c.attitude);
    EXPECT_TRUE(w.crashed) << "the vehicle never crashed";
    if (!w.crashed) continue;
    EXPECT_LE(w.reach, kMaxReach) << w.reachPart << " came away from the rider";
    EXPECT_LE(w.sink, kMaxSink) << w.sinkPart << " went into the ground";
    EXPECT_EQ(w.partsAfterVehicleGone, 1);
    worstReach = std::max(worstReach, w.reach);
    worstSink = std::max(worstSink, w.sink);
  }
  std::printf("%s %s worst: reach %.3f m, sink %.3f m\n", c.vehicle, c.attitude.name, double(worstReach),
              double(worstSink));
}

std::vector<SweepCase> SweepCases() {
  std::vector<SweepCase> cases;
  for (const char* v : kVehicles)
    for (const Attitude& a : kAttitudes) cases.push_back({v, a});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Crashes, RagdollSweepTest, ::testing::ValuesIn(SweepCases()),
                         [](const ::testing::TestParamInfo<SweepCase>& info) {
                           return std::string(info.param.vehicle) + info.param.attitude.name;
                         });

}  // namespace
}  // namespace ridetest
