#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/content/CheckContentCommand.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/course/Booster.h"
#include "game/course/ConveyorController.h"
#include "game/course/CourseWorld.h"
#include "game/course/FanController.h"
#include "game/course/FlipperController.h"
#include "game/course/MineController.h"
#include "game/course/Splash.h"
#include "game/course/ToggleOnOff.h"
#include "game/vehicle/Motorcycle_Controller.h"
#include "support/RunRidgerun.h"

namespace {

using coursetest::CourseWorld;
using coursetest::kStep;
using engine::Vector3;

class HazardsTest : public CourseWorld {};

// A 1 kg crate resting on a belt of speed 10 is carried 0.2 m along the belt's +x every 0.02 s
// step, and the belt does not change its velocity; the texture scrolls at its own rate.
TEST_F(HazardsTest, ABeltCarriesARestingCrateBySpeedTimesStepAndScrollsItsTexture) {
  engine::GameObject& belt = Box("Belt", {0.f, 0.f, 0.f}, {200.f, 0.3f, 3.f}, 0.f);
  belt.AddComponent<engine::MeshRenderer>().shape = engine::MeshShape::Box;
  auto& conveyor = belt.AddComponent<game::ConveyorController>();
  conveyor.speed = 0.f;
  engine::GameObject& crate = Box("Crate", {0.f, 0.4f, 0.f}, {0.5f, 0.5f, 0.5f}, 1.f);
  auto* body = crate.GetComponent<engine::Rigidbody>();
  Step(50);  // settles on the belt
  ASSERT_NEAR(body->Position().y, 0.4f, 0.02f);
  ASSERT_NEAR(body->Position().x, 0.f, 1e-3f);

  conveyor.speed = 10.f;
  Step();  // the contact of this step asks for the move of the next
  for (int step = 0; step < 10; ++step) {
    const float x = body->Position().x;
    Step();
    EXPECT_NEAR(body->Position().x - x, 0.2f, 0.003f) << "step " << step;
    // The contact with the belt stirs the speed a little; the belt itself adds none.
    EXPECT_NEAR(body->Velocity().x, 0.f, 0.1f) << "the belt moves the crate, not its speed";
  }
  // A crate moving on its own keeps that motion on top of the belt's.
  body->SetVelocity({-2.f, 0.f, 0.f});
  const float x = body->Position().x;
  Step();
  EXPECT_NEAR(body->Position().x - x, 0.2f - 2.f * kStep, 0.005f);
  EXPECT_NEAR(body->Velocity().x, -2.f, 0.1f);

  // 5 s of frames from creation at the default rate (1, 0): offset (5, 0) on the belt's own
  // material.
  Step(250 - 62);
  EXPECT_NEAR(conveyor.UvOffset().x, 5.f, 1e-3f);
  EXPECT_EQ(conveyor.UvOffset().y, 0.f);
  auto* renderer = belt.GetComponent<engine::MeshRenderer>();
  EXPECT_NEAR(renderer->GetMaterial(0)->GetTextureOffset("_MainTex").x, 5.f, 1e-3f);

  // A disabled renderer still carries but no longer scrolls.
  renderer->SetEnabled(false);
  body->SetVelocity({0.f, 0.f, 0.f});
  const float crateX = body->Position().x;
  Step(5);
  EXPECT_NEAR(body->Position().x - crateX, 5 * 0.2f, 0.02f);
  EXPECT_NEAR(renderer->GetMaterial(0)->GetTextureOffset("_MainTex").x, 5.f, 1e-3f);
  EXPECT_NEAR(conveyor.UvOffset().x, 5.1f, 1e-3f) << "the offset keeps counting";
}

// The belt carries along its own +x: turned 90 degrees about y it carries toward -z.
TEST_F(HazardsTest, ATurnedBeltCarriesAlongItsOwnAxis) {
  engine::GameObject& belt = Box("Belt", {0.f, 0.f, 0.f}, {3.f, 0.3f, 200.f}, 0.f);
  belt.GetTransform().SetRotation(engine::Quaternion::Euler({0.f, 90.f, 0.f}));
  belt.GetComponent<engine::BoxCollider>()->SetSize({200.f, 0.3f, 3.f});
  auto& conveyor = belt.AddComponent<game::ConveyorController>();
  conveyor.speed = 5.f;
  auto* body = Box("Crate", {0.f, 0.4f, 0.f}, {0.5f, 0.5f, 0.5f}, 1.f).GetComponent<engine::Rigidbody>();
  Step(30);
  const Vector3 at = body->Position();
  Step();
  const Vector3 moved = body->Position() - at;
  EXPECT_NEAR(moved.z, -0.1f, 0.002f);
  EXPECT_NEAR(moved.x, 0.f, 0.002f);
}

// Inside a fan of strength 10, a tagged 1 kg body gains 0.004 m/s upward per 0.02 s step (10 x
// step x step / mass); an untagged body, or a tagged object without a body of its own, nothing.
TEST_F(HazardsTest, AFanPushesTaggedBodiesByStrengthTimesStepSquaredOverMass) {
  engine::GameObject& fan = Trigger("Fan", {0.f, 0.f, 0.f}, {20.f, 20.f, 20.f});
  fan.AddComponent<game::FanController>();
  struct Case {
    const char* tag;
    float mass;
    float gainPerStep;
  };
  for (const Case c : {Case{"Player", 1.f, 0.004f}, Case{"Player", 2.f, 0.002f}, Case{"Untagged", 1.f, 0.f}}) {
    SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.mass) + " kg");
    engine::GameObject& ball = Box("Ball", {0.f, 0.f, 0.f}, {0.5f, 0.5f, 0.5f}, c.mass, c.tag);
    auto* body = ball.GetComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    Step(2);  // inside
    const float before = body->Velocity().y;
    Step(10);
    EXPECT_NEAR(body->Velocity().y - before, 10 * c.gainPerStep, 1e-4f);
    EXPECT_NEAR(body->Velocity().x, 0.f, 1e-6f);
    scene.DestroyImmediate(ball);
  }
  // The push is along the fan's own up: a fan on its side blows along +x.
  fan.GetTransform().SetRotation(engine::Quaternion::Euler({0.f, 0.f, -90.f}));
  auto* body = Box("Ball", {0.f, 0.f, 0.f}, {0.5f, 0.5f, 0.5f}, 1.f, "Player").GetComponent<engine::Rigidbody>();
  body->SetUseGravity(false);
  Step(11);
  EXPECT_NEAR(body->Velocity().x, 10 * 0.004f, 0.0041f);
  EXPECT_GT(body->Velocity().x, 0.03f);
  EXPECT_NEAR(body->Velocity().y, 0.f, 1e-4f);
}

// Two parts of one vehicle entering a mine in the same physics step: two pushes of 5000 N for a
// step, two explosions 1 m above the mine riding with the vehicle, and the mine gone by the
// next frame. A collider without a body sets nothing off.
TEST_F(HazardsTest, TwoPartsEnteringAMineInOneStepGetTwoPushesAndTwoExplosions) {
  engine::GameObject& blastTemplate = scene.CreateObject("Blast");
  blastTemplate.SetActive(false);
  engine::GameObject& mine = Trigger("Mine", {5.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
  auto& controller = mine.AddComponent<game::MineController>();
  controller._Explosion = &blastTemplate;
  EXPECT_EQ(controller._Force, 5000.f);

  engine::GameObject& bodiless = scene.CreateObject("Marker");
  bodiless.GetTransform().SetPosition({5.f, 0.f, 0.f});
  bodiless.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
  Step(2);
  ASSERT_NE(scene.Find("Mine"), nullptr) << "a collider without a rigid body does not set the mine off";
  scene.DestroyImmediate(bodiless);

  engine::GameObject& vehicle = scene.CreateObject("Vehicle");
  engine::GameObject& wheel = Box("Wheel", {3.f, 0.f, 0.f}, {0.4f, 0.4f, 0.4f}, 1.f, "Player", &vehicle.GetTransform());
  engine::GameObject& frame =
      Box("Frame", {3.f, 0.f, 0.8f}, {0.4f, 0.4f, 0.4f}, 2.f, "Player", &vehicle.GetTransform());
  for (engine::GameObject* part : {&wheel, &frame}) {
    auto* body = part->GetComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity({10.f, 0.f, 0.f});
  }
  // Both reach the mine's trigger (x 4.5 .. 5.5, z -0.5 .. 0.5, the frame's edge at 0.6) in the
  // same step.
  frame.GetTransform().SetPosition({3.f, 0.f, 0.5f});
  int steps = 0;
  while (scene.Find("Mine") && steps < 40) {
    Step();
    ++steps;
  }
  ASSERT_EQ(scene.Find("Mine"), nullptr) << "the mine went off and is gone after that frame";
  EXPECT_EQ(vehicle.GetTransform().ChildCount(), 4) << "two explosions rode along with the vehicle";
  int blasts = 0;
  for (engine::Transform* child : vehicle.GetTransform().Children()) {
    if (child->GetGameObject().Name() != "Blast") continue;
    ++blasts;
    EXPECT_NEAR(child->Position().x, 5.f, 1e-4f);
    EXPECT_NEAR(child->Position().y, 1.f, 1e-4f);
  }
  EXPECT_EQ(blasts, 2);
  Step();
  // 5000 N for one 0.02 s step: 100 N·s each, 100 m/s on the 1 kg wheel and 50 m/s on the frame.
  EXPECT_NEAR(wheel.GetComponent<engine::Rigidbody>()->Velocity().y, 100.f, 0.01f);
  EXPECT_NEAR(frame.GetComponent<engine::Rigidbody>()->Velocity().y, 50.f, 0.01f);
}

// Every tagged part of a vehicle that enters a booster calls Boost(1.5) on the vehicle found on
// it or its ancestors, restarting the boost; untagged bodies and tagged ones of no vehicle do
// nothing.
TEST_F(HazardsTest, EachTaggedPartEnteringABoosterBoostsItsVehicleAgain) {
  engine::GameObject& pad = Trigger("Booster", {5.f, 0.f, 0.f}, {1.f, 2.f, 2.f});
  pad.AddComponent<game::Booster>();
  engine::GameObject& vehicle = scene.CreateObject("Vehicle");
  auto& controller = vehicle.AddComponent<game::Motorcycle_Controller>();
  auto part = [&](const char* name, const char* tag, float x, engine::Transform* parent) {
    engine::GameObject& o = Box(name, {x, 0.f, 0.f}, {0.3f, 0.3f, 0.3f}, 1.f, tag, parent);
    auto* body = o.GetComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity({10.f, 0.f, 0.f});
    return body;
  };
  engine::GameObject& chassis = scene.CreateObject("Chassis", &vehicle.GetTransform());
  part("Stray", "Untagged", 3.f, &vehicle.GetTransform());
  part("Loose", "Player", 3.f, nullptr);
  Step(30);
  EXPECT_EQ(LogCount("[course] boost"), 0);
  EXPECT_EQ(controller.SpeedBoostTimer(), 0.f);

  part("FrontWheel", "Player", 3.f, &chassis.GetTransform());
  Step(30);  // through the pad, then 0.4 s on
  EXPECT_EQ(LogCount("[course] boost"), 1);
  EXPECT_EQ(controller.BoostAmount(), 1.5f);
  const float afterFirst = controller.SpeedBoostTimer();
  EXPECT_LT(afterFirst, game::Motorcycle_Controller::kBoostSeconds);
  part("RearWheel", "Player", 3.f, &chassis.GetTransform());
  Step(12);
  EXPECT_EQ(LogCount("[course] boost"), 2);
  EXPECT_GT(controller.SpeedBoostTimer(), afterFirst) << "the second part restarted the boost";
}

// A flame jet with 2 s on and 1 s off burns from the level's creation for 2 s, rests 1 s,
// burns 2 s, ...; its collider follows the particle system. Changes land on frames.
TEST_F(HazardsTest, AFlameJetBurnsTwoSecondsAndRestsOneWithItsCollider) {
  engine::GameObject& jet = scene.CreateObject("FlameJet");
  engine::GameObject& flame = scene.CreateObject("Flame", &jet.GetTransform());
  auto& particles = flame.AddComponent<engine::ParticleSystem>();
  auto& collider = flame.AddComponent<engine::BoxCollider>();
  collider.SetIsTrigger(true);
  auto& toggle = jet.AddComponent<game::ToggleOnOff>();
  toggle._OnTime = 2.f;
  toggle._OffTime = 1.f;
  toggle._ParticleSystem = &particles;
  ASSERT_TRUE(particles.IsPlaying()) << "authored playing";

  // Sampled a quarter second either side of each change (a frame's overshoot is dropped at
  // each change, so the phases may drift by a frame a cycle): B burning, O out.
  std::string phases;
  for (int frame = 1; frame <= 450; ++frame) {
    Step();
    EXPECT_EQ(particles.IsPlaying(), toggle.IsOn()) << "frame " << frame;
    EXPECT_EQ(collider.Enabled(), toggle.IsOn()) << "frame " << frame;
    const int tenths = frame / 5;
    if (frame % 5 == 0 && (tenths % 10 == 2 || tenths % 10 == 8)) phases += toggle.IsOn() ? 'B' : 'O';
  }
  // 0.2 0.8 1.2 1.8 | 2.2 2.8 | 3.2 3.8 4.2 4.8 | 5.2 5.8 | 6.2 6.8 7.2 7.8 | 8.2 8.8
  EXPECT_EQ(phases, "BBBBOOBBBBOOBBBBOO");
}

// Both lengths 0: the jet changes every frame.
TEST_F(HazardsTest, AFlameJetWithZeroLengthsTogglesEveryFrame) {
  engine::GameObject& jet = scene.CreateObject("FlameJet");
  auto& toggle = jet.AddComponent<game::ToggleOnOff>();
  std::string seen;
  for (int frame = 0; frame < 6; ++frame) {
    Step();
    seen += toggle.IsOn() ? '1' : '0';
  }
  EXPECT_EQ(seen, "010101");
}

TEST_F(HazardsTest, TheFlipperAndTheSplashOnlyKeepTheirTimers) {
  engine::GameObject& o = Trigger("Pool", {0.f, 0.f, 0.f}, {4.f, 1.f, 4.f});
  auto& flipper = o.AddComponent<game::FlipperController>();
  flipper._TimerMax = 4.f;
  auto& splash = o.AddComponent<game::Splash>();
  Box("Ball", {0.f, 0.f, 0.f}, {0.3f, 0.3f, 0.3f}, 1.f, "Player");
  Step(10);
  EXPECT_EQ(flipper.Timer(), 4.f);
  EXPECT_EQ(splash.Timer(), 0.f);
}

// check-content refuses a course object with a field its component does not have, naming the
// file, the object and the field.
TEST(CourseContent, CheckContentNamesTheFileObjectAndWrongField) {
  // A folder of its own, so that two runs of the suite at once do not share it.
  const testsupport::TempDir scratch("ridgerun-course-check");
  const std::filesystem::path& dir = scratch.Path();
  std::ofstream(dir / "project.json") << R"({"project": {"layers": ["Default"]}})";
  std::ofstream(dir / "Hazard.json")
      << "{\"template\": {\"name\": \"Hazard\", \"children\": [\n"
         "  {\"name\": \"Fan\", \"components\": [{\"type\": \"FanController\", \"fields\": {\"_Strenght\": 40}}]}]}}";
  std::ostringstream out, err;
  EXPECT_EQ(engine::RunCheckContentCommand(dir.string(), out, err), 1);
  const std::string text = err.str();
  EXPECT_NE(text.find("Hazard.json:2:"), std::string::npos) << text;
  EXPECT_NE(text.find("Hazard/Fan: FanController has no field \"_Strenght\"; did you mean \"_Strength\"?"),
            std::string::npos)
      << text;
}

}  // namespace
