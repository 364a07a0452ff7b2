#pragma once
// A vehicle built in code from bodies of known mass and shape, so that the impulses and torques
// of one physics step can be checked against values worked out by hand on the real physics
// engine. With gravity off and nothing around, the parts float free: nothing but the controller
// changes their motion.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/store/Store.h"
#include "game/camera/CameraController.h"
#include "game/flow/MenuManager.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace vehicletest {

inline constexpr float kStep = 0.01f;  // h, seconds
inline constexpr int kVehicleLayer = 8;
inline constexpr int kRiderLayer = 9;

// Bodies of the test rig.
inline constexpr float kChassisMass = 2.f;
inline constexpr engine::Vector3 kChassisSize{1.f, 0.2f, 0.24f};
inline constexpr float kWheelMass = 0.5f;
inline constexpr float kWheelRadius = 0.5f;
// Worked by hand: a solid sphere's moment of inertia 2/5 m r², a box's about z m (x² + y²) / 12.
inline constexpr float kWheelInertia = 0.4f * kWheelMass * kWheelRadius * kWheelRadius;  // 0.05 kg m²
inline constexpr float kChassisInertiaZ = kChassisMass * (1.f + 0.04f) / 12.f;           // 0.17333 kg m²

class VehicleTest : public ::testing::Test {
protected:
  VehicleTest() {
    engine::Log::SetStderr(false);
    engine::Layers::SetName(kVehicleLayer, "Motorcycle");
    engine::Layers::SetName(kRiderLayer, "Ragdoll");
    physics = &scene.GetOrAddSystem<engine::PhysicsWorld>();
    physics->SetStepLength(kStep);
  }
  ~VehicleTest() override {
    engine::Layers::Reset();
    engine::Log::SetStderr(true);
  }

  engine::Rigidbody& Body(engine::GameObject& o, float mass) {
    auto& rb = o.AddComponent<engine::Rigidbody>();
    rb.SetMass(mass);
    rb.SetAngularDrag(0.f);
    return rb;
  }

  // The floating rig: a chassis at `at` and two sphere wheels 0.65 m ahead and behind, 0.12 m
  // below it, no joints, gravity off.
  void BuildFloatingRig(engine::Vector3 at = {0.f, 5.f, 0.f}) {
    physics->SetGravity({0.f, 0.f, 0.f});
    engine::GameObject& root = scene.CreateObject("Motorcycle");
    root.SetTag("Player");
    vehicle = &root.AddComponent<game::Motorcycle_Controller>();

    engine::GameObject& chassisObject = scene.CreateObject("Chassis", &root.GetTransform());
    chassisObject.SetLayer(kVehicleLayer);
    chassisObject.GetTransform().SetPosition(at);
    chassisObject.AddComponent<engine::BoxCollider>().SetSize(kChassisSize);
    chassis = &Body(chassisObject, kChassisMass);

    front = &Wheel(root, "FrontWheel", at + engine::Vector3{0.65f, -0.12f, 0.f});
    rear = &Wheel(root, "RearWheel", at + engine::Vector3{-0.65f, -0.12f, 0.f});

    vehicle->body = chassis;
    vehicle->frontWheel = front;
    vehicle->rearWheel = rear;
  }

  engine::Rigidbody& Wheel(engine::GameObject& root, const char* name, engine::Vector3 at) {
    engine::GameObject& o = scene.CreateObject(name, &root.GetTransform());
    o.SetLayer(kVehicleLayer);
    o.GetTransform().SetPosition(at);
    o.AddComponent<engine::SphereCollider>().SetRadius(kWheelRadius);
    return Body(o, kWheelMass);
  }

  // A flow controller to receive the ground state and the boost sound.
  void BuildFlow() {
    engine::GameObject& o = scene.CreateObject("GameFlow");
    flow = &o.AddComponent<game::MenuManager>();
  }

  // The main camera with the chase camera on it.
  void BuildCamera() {
    engine::GameObject& o = scene.CreateObject("Main Camera");
    o.SetTag("MainCamera");
    o.AddComponent<engine::Camera>();
    chase = &o.AddComponent<game::CameraController>();
  }

  // Runs the first frame (the start sequence) and frees the wheels, as "GO" does.
  void StartRiding() {
    Step();
    vehicle->UnFreezeWheels();
  }

  // One frame of exactly one physics step.
  void Step() { scene.RunFrame(kStep); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  // A frame too short for a physics step: only the per-frame updates run.
  void FrameWithoutStep(double seconds) {
    scene.GetClock().accumulator = 0.0;
    ASSERT_LT(seconds, kStep);
    scene.RunFrame(seconds);
  }

  float SpinZ(const engine::Rigidbody& rb) const { return rb.AngularVelocity().z; }

  std::unique_ptr<engine::Store> store = engine::Store::OpenInMemory();
  engine::Scene scene;
  engine::PhysicsWorld* physics = nullptr;
  game::Motorcycle_Controller* vehicle = nullptr;
  engine::Rigidbody* chassis = nullptr;
  engine::Rigidbody* front = nullptr;
  engine::Rigidbody* rear = nullptr;
  game::MenuManager* flow = nullptr;
  game::CameraController* chase = nullptr;
};

}  // namespace vehicletest
