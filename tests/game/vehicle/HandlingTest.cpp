// What a player must be able to do with each vehicle template, checked on short courses built
// in code with the real templates and the real physics: climb a 30 degree ramp from a run-up,
// hold a wheelie, land a 2 m drop, turn in the air by leaning, stop and reverse with the brake,
// slow down from top speed when the throttle is let go, and stand still on a slope until the
// wheels are released.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "RideFixture.h"
#include "engine/core/Mathf.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

using engine::Vector2;
using engine::Vector3;

namespace ridetest {
namespace {

// A short course built in code and one vehicle on it.
class Course : public ContentWorld {
public:
  explicit Course(const char* vehicleName) : m_vehicleName(vehicleName) {}

  // Ground along a profile, 8 m across, tagged as course ground.
  void Ground(std::vector<Vector2> profile) {
    engine::GameObject& ground = scene.CreateObject("Ground");
    ground.SetTag("Ground");
    auto& collider = ground.AddComponent<engine::MeshCollider>();
    collider.SetProfile(std::move(profile), 8.f);
    collider.SetMaterial({.friction = 1.f, .frictionCombine = engine::PhysicsMaterialCombine::Multiply});
  }
  // The vehicle with its wheel bottoms just above `at`, after its start sequence; released
  // unless told otherwise.
  void Spawn(Vector3 at, bool release = true) {
    engine::Template* t = store->GetTemplate(m_vehicleName);
    ASSERT_NE(t, nullptr);
    ReportContentErrors();
    scene.Instantiate(t->Root(), at, engine::Quaternion::Identity());
    vehicle = Vehicle();
    ASSERT_NE(vehicle, nullptr);
    scene.RunFrame(kRideStep);
    if (release) vehicle->UnFreezeWheels();
  }
  // Gives every body of the vehicle a speed along +x, wheels rolling with it.
  void Launch(float speed) {
    for (engine::Rigidbody* rb : vehicle->GetGameObject().GetComponentsInChildren<engine::Rigidbody>())
      if (!rb->IsKinematic()) rb->SetVelocity({speed, 0.f, 0.f});
    const float radius = WheelRadius();
    for (engine::Rigidbody* wheel : {vehicle->frontWheel.Get(), vehicle->rearWheel.Get()})
      wheel->SetAngularVelocity({0.f, 0.f, -speed / radius});
  }
  float WheelRadius() const {
    return vehicle->frontWheel->GetGameObject().GetComponent<engine::SphereCollider>()->Radius();
  }
  // Runs `seconds` of frames (1/60 s unless told), calling `drive` before each; tracks the
  // largest pitch.
  void Run(double seconds, const std::function<void()>& drive = {}, double frame = kFrame) {
    const int frames = static_cast<int>(std::lround(seconds / frame));
    for (int i = 0; i < frames; ++i) {
      if (drive) drive();
      scene.RunFrame(frame);
      maxPitch = std::max(maxPitch, std::fabs(Pitch()));
    }
  }
  float FrontLift() const { return vehicle->frontWheel->Position().y - WheelRadius(); }

  game::Motorcycle_Controller* vehicle = nullptr;
  float maxPitch = 0.f;

private:
  const char* m_vehicleName;
};

class HandlingTest : public ::testing::TestWithParam<const char*> {};

TEST_P(HandlingTest, ClimbsAThirtyDegreeRampFromAThreeMetreRunUp) {
  Course c(GetParam());
  const float top = 3.f + 3.f / std::tan(30.f * engine::Mathf::kDeg2Rad);
  c.Ground({{-10.f, 0.f}, {3.f, 0.f}, {top, 3.f}, {200.f, 3.f}});
  c.Spawn({0.f, 0.f, 0.f});
  // Full throttle from rest until the chassis is past the top (or 6 s have gone by).
  for (int i = 0; i < 360 && c.vehicle->body->Position().x < top + 3.f; ++i)
    c.Run(kFrame, [&] { c.vehicle->accelerate = true; });
  EXPECT_GT(c.vehicle->body->Position().x, top + 3.f) << "stuck on the ramp";
  EXPECT_GT(c.vehicle->body->Position().y, 3.f);
  EXPECT_LT(c.maxPitch, 50.f);
}

TEST_P(HandlingTest, HoldsAWheelieOnTheFlatWithThrottleAndLeanBack) {
  Course c(GetParam());
  c.Ground({{-10.f, 0.f}, {400.f, 0.f}});
  c.Spawn({0.f, 0.f, 0.f});
  // A rider balancing on the rear wheel: throttle up to 15 m/s, lean back while the pitch (with
  // a little of its rate) is under 25 degrees, forward when it is over 40.
  auto balance = [&] {
    const float lead = c.Pitch() + 0.3f * c.vehicle->body->AngularVelocity().z * engine::Mathf::kRad2Deg;
    c.vehicle->accelerate = c.vehicle->body->Velocity().x < 15.f;
    c.vehicle->left = lead < 25.f;
    c.vehicle->right = lead > 40.f;
  };
  c.Run(3.0, balance);
  EXPECT_GT(c.FrontLift(), 0.3f) << "the front wheel did not come up";
  float lowest = 1e9f;
  c.maxPitch = 0.f;
  c.Run(6.0, [&] {
    balance();
    lowest = std::min(lowest, c.FrontLift());
  });
  EXPECT_GT(lowest, 0.2f) << "the front wheel came down";
  EXPECT_LT(c.maxPitch, 50.f) << "the wheelie ran away";
  EXPECT_TRUE(c.vehicle->rearGround);
}

TEST_P(HandlingTest, LandsATwoMetreDropAtRidingSpeeds) {
  for (float speed : {5.f, 10.f, 15.f, 20.f}) {
    SCOPED_TRACE(speed);
    Course c(GetParam());
    c.Ground({{-20.f, 2.f}, {4.f, 2.f}, {4.05f, 0.f}, {300.f, 0.f}});
    c.Spawn({0.f, 2.f, 0.f});
    c.Launch(speed);
    // Off the edge on the throttle, leaning back in the air while the nose points down.
    c.Run(4.0, [&] {
      c.vehicle->accelerate = true;
      c.vehicle->left = c.vehicle->inAir && c.Pitch() < -5.f;
    });
    EXPECT_LT(c.maxPitch, 50.f);
    EXPECT_LT(std::fabs(c.Pitch()), 10.f);
    EXPECT_TRUE(c.vehicle->frontGround && c.vehicle->rearGround);
    EXPECT_GT(c.vehicle->body->Position().x, 20.f);
  }
}

TEST_P(HandlingTest, NoPartPassesThroughTheGroundOrAWallAtFortyMetresASecond) {
  // Flat ground up to a wall at x = 6 m; every body of the vehicle and its rider thrown at 40 m/s
  // down, into the wall and diving at both.
  constexpr float kWallX = 6.f;
  struct Case {
    const char* name;
    Vector3 at, velocity;
  };
  const Case cases[] = {
      {"down", {0.f, 4.f, 0.f}, {0.f, -40.f, 0.f}},
      {"into the wall", {0.f, 0.f, 0.f}, {40.f, 0.f, 0.f}},
      {"diving", {0.f, 4.f, 0.f}, {28.3f, -28.3f, 0.f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Course c(GetParam());
    c.Ground({{-20.f, 0.f}, {kWallX, 0.f}, {kWallX, 30.f}, {kWallX + 1.f, 30.f}});
    c.Spawn(k.at);
    const auto bodies = c.vehicle->GetGameObject().GetComponentsInChildren<engine::Rigidbody>();
    ASSERT_GT(bodies.size(), 3u);
    for (engine::Rigidbody* rb : bodies)
      if (!rb->IsKinematic()) rb->SetVelocity(k.velocity);
    float lowest = 1e9f, farthest = -1e9f;
    std::string deepest;
    c.Run(1.0, [&] {
      for (engine::Rigidbody* rb : bodies) {
        const Vector3 p = rb->Position();
        if (p.y < lowest || p.x > farthest) deepest = rb->GetGameObject().Path();
        lowest = std::min(lowest, p.y);
        farthest = std::max(farthest, p.x);
      }
    });
    EXPECT_GT(lowest, -0.02f) << deepest << " went under the ground";
    EXPECT_LT(farthest, kWallX + 0.02f) << deepest << " went through the wall";
  }
}

TEST_P(HandlingTest, LeaningInTheAirTurnsTheVehicleEachWay) {
  struct Case {
    const char* name;
    bool back;
    float sign;
  };
  for (const Case lean : {Case{"back", true, 1.f}, Case{"forward", false, -1.f}}) {
    SCOPED_TRACE(lean.name);
    Course c(GetParam());
    c.Ground({{-20.f, 0.f}, {20.f, 0.f}});
    c.Spawn({0.f, 30.f, 0.f});
    c.Run(1.0, [&] {
      c.vehicle->left = lean.back;
      c.vehicle->right = !lean.back;
    });
    EXPECT_TRUE(c.vehicle->inAir);
    const float spinDegPerSec = c.vehicle->body->AngularVelocity().z * engine::Mathf::kRad2Deg;
    EXPECT_GT(lean.sign * spinDegPerSec, 3.f);
    EXPECT_GT(lean.sign * c.Pitch(), 1.f);
  }
}

TEST_P(HandlingTest, BrakeStopsFromTenMetresASecondAndThenReverses) {
  Course c(GetParam());
  c.Ground({{-100.f, 0.f}, {400.f, 0.f}});
  c.Spawn({0.f, 0.f, 0.f});
  c.Run(4.0, [&] { c.vehicle->accelerate = c.vehicle->body->Velocity().x < 10.f; });
  c.vehicle->accelerate = false;
  const float startX = c.vehicle->body->Position().x;
  float stoppedAt = 0.f;
  c.Run(6.0, [&] {
    c.vehicle->brake = true;
    if (stoppedAt == 0.f && c.vehicle->body->Velocity().x <= 0.f) stoppedAt = c.vehicle->body->Position().x;
  });
  ASSERT_GT(stoppedAt, 0.f) << "never stopped";
  EXPECT_LT(stoppedAt - startX, 15.f);
  EXPECT_LT(c.vehicle->body->Velocity().x, -1.f) << "the brake did not reverse";
  EXPECT_LT(c.maxPitch, 45.f);
}

// The brake only bites on a wheel spinning slower than half the drive limit, so at top speed it
// does nothing until the vehicle has slowed on its own: letting go of the throttle must bring
// both wheels within its reach in 2.5 s, and holding the brake from the moment the throttle is
// let go stops the vehicle within 35 m.
TEST_P(HandlingTest, LetGoAtTopSpeedTheBrakeComesWithinReachAndStopsTheVehicle) {
  Course c(GetParam());
  c.Ground({{-100.f, 0.f}, {1500.f, 0.f}});
  c.Spawn({0.f, 0.f, 0.f});
  c.Run(10.0, [&] { c.vehicle->accelerate = true; });
  c.vehicle->accelerate = false;
  ASSERT_GT(c.vehicle->body->Velocity().x, 18.f) << "not at top speed";
  const float reach = 0.5f * c.vehicle->speed;
  const float startX = c.vehicle->body->Position().x;
  double t = 0.0, inReach = -1.0;
  float stoppedAt = 0.f;
  c.Run(15.0, [&] {
    c.vehicle->brake = true;
    const float spin = std::max(c.vehicle->frontWheel->AngularVelocity().Magnitude(),
                                c.vehicle->rearWheel->AngularVelocity().Magnitude());
    if (inReach < 0.0 && spin < reach) inReach = t;
    if (stoppedAt == 0.f && c.vehicle->body->Velocity().x <= 0.f) stoppedAt = c.vehicle->body->Position().x;
    t += kFrame;
  });
  ASSERT_GE(inReach, 0.0) << "the wheels never came within the brake's reach";
  EXPECT_LE(inReach, 2.5);
  ASSERT_GT(stoppedAt, 0.f) << "never stopped";
  EXPECT_LT(stoppedAt - startX, 35.f);
}

TEST_P(HandlingTest, LockedWheelsHoldTheVehicleOnASlopeUntilReleased) {
  Course c(GetParam());
  // Ten degrees down toward +x.
  c.Ground({{-20.f, 3.53f}, {20.f, -3.53f}});
  c.Spawn({0.f, 0.2f, 0.f}, false);
  c.Run(1.0);
  const float settled = c.vehicle->body->Position().x;
  c.Run(3.0);
  EXPECT_NEAR(c.vehicle->body->Position().x, settled, 0.02f);
  c.vehicle->UnFreezeWheels();
  c.Run(2.0);
  EXPECT_GT(c.vehicle->body->Position().x, settled + 1.f);
}

TEST_P(HandlingTest, TheSameTimedRideEndsInTheSamePlaceAtThirtySixtyAndAHundredFortyFourFramesASecond) {
  // Throttle, a lean back, the brake, throttle again, over a 2 m drop: keys change at the same
  // game times whatever the frame rate, and the physics steps are fixed.
  std::vector<float> reached;
  for (double fps : {30.0, 60.0, 144.0}) {
    SCOPED_TRACE(fps);
    Course c(GetParam());
    c.Ground({{-20.f, 2.f}, {40.f, 2.f}, {40.05f, 0.f}, {400.f, 0.f}});
    c.Spawn({0.f, 2.f, 0.f});
    double t = 0.0;
    c.Run(
        8.0,
        [&] {
          c.vehicle->accelerate = t < 4.0 || t >= 5.5;
          c.vehicle->left = t >= 1.5 && t < 1.8;
          c.vehicle->brake = t >= 4.0 && t < 5.5;
          t += 1.0 / fps;
        },
        1.0 / fps);
    EXPECT_FALSE(c.vehicle->crash);
    reached.push_back(c.vehicle->body->Position().x);
  }
  const auto [lo, hi] = std::minmax_element(reached.begin(), reached.end());
  EXPECT_GT(*lo, 40.f) << "short of the drop";
  EXPECT_LT(*hi - *lo, 0.02f * *lo) << "30 fps: " << reached[0] << ", 60: " << reached[1] << ", 144: " << reached[2];
}

TEST_P(HandlingTest, RiderAnchorsHoldToTheChassisNotTheWorld) {
  Course c(GetParam());
  c.Ground({{-20.f, 0.f}, {200.f, 0.f}});
  c.Spawn({0.f, 0.f, 0.f});
  ASSERT_FALSE(c.vehicle->_Anchors.empty());
  for (const auto& anchor : c.vehicle->_Anchors) {
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->ConnectedBody(), c.vehicle->body.Get()) << anchor->GetGameObject().Path();
    EXPECT_FALSE(anchor->AnchorToWorld());
  }
  // While the rider rides kinematic the anchors hold nothing: the vehicle rolls away freely.
  c.Run(2.0, [&] { c.vehicle->accelerate = true; });
  EXPECT_GT(c.vehicle->body->Position().x, 5.f);
}

INSTANTIATE_TEST_SUITE_P(Vehicles, HandlingTest, ::testing::Values("Moto", "Quad"));

}  // namespace
}  // namespace ridetest
