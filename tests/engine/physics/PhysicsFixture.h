#pragma once
// Shared pieces for physics tests: a scene with its physics world stepped one physics step per
// frame, builders for common bodies, and a behaviour that writes every physics callback to a log
// with the step it came in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"

namespace physicstest {

/// One physics callback as a behaviour saw it.
struct Event {
  std::string what;                  ///< "TriggerEnter", "CollisionExit", ...
  std::string self;                  ///< the receiving behaviour's object
  std::string other;                 ///< the other collider's object
  int step = 0;                      ///< the step after which it was delivered (1 = first)
  engine::Vector3 normal;            ///< first contact's normal (collisions with contacts)
  engine::Vector3 relativeVelocity;  ///< collisions
  int contacts = 0;
};

inline std::vector<Event>& Events() {
  static std::vector<Event> events;
  return events;
}
inline int& CurrentStep() {
  static int step = 0;
  return step;
}

/// Logs every trigger and collision callback it receives.
class EventLog : public engine::Behaviour {
  RIDGERUN_COMPONENT(EventLog, engine::Behaviour)

public:
  void OnTriggerEnter(engine::Collider& other) override { Trigger("TriggerEnter", other); }
  void OnTriggerStay(engine::Collider& other) override { Trigger("TriggerStay", other); }
  void OnTriggerExit(engine::Collider& other) override { Trigger("TriggerExit", other); }
  void OnCollisionEnter(const engine::Collision& c) override { Contact("CollisionEnter", c); }
  void OnCollisionStay(const engine::Collision& c) override { Contact("CollisionStay", c); }
  void OnCollisionExit(const engine::Collision& c) override { Contact("CollisionExit", c); }

private:
  void Trigger(const char* what, engine::Collider& other) {
    Events().push_back({what, GetGameObject().Name(), other.GetGameObject().Name(), CurrentStep(), {}, {}, 0});
  }
  void Contact(const char* what, const engine::Collision& c) {
    Event e{what, GetGameObject().Name(), c.gameObject->Name(), CurrentStep(),
            {},   c.relativeVelocity,     c.ContactCount()};
    if (c.ContactCount() > 0) e.normal = c.GetContact(0).normal;
    Events().push_back(e);
  }
};

/// Whether any captured line contains `text`.
inline bool Mentions(const engine::LogCapture& log, const std::string& text) {
  for (const engine::LogLine& line : log.Lines())
    if (line.text.find(text) != std::string::npos) return true;
  return false;
}

class PhysicsTest : public testing::Test {
protected:
  void SetUp() override {
    Events().clear();
    CurrentStep() = 0;
    scene.GetClock().fixedDeltaTime = h;
  }

  /// Runs `n` frames of exactly one physics step each.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      ++CurrentStep();
      scene.RunFrame(h);
    }
  }

  /// A dynamic body with one collider of type C on a new root object.
  template <class C>
  engine::Rigidbody& Body(const std::string& name, engine::Vector3 position, float mass = 1.f) {
    engine::GameObject& o = scene.CreateObject(name);
    o.GetTransform().SetPosition(position);
    o.AddComponent<C>();
    engine::Rigidbody& rb = o.AddComponent<engine::Rigidbody>();
    rb.SetMass(mass);
    return rb;
  }
  engine::Rigidbody& Sphere(const std::string& name, engine::Vector3 position, float radius, float mass = 1.f) {
    engine::Rigidbody& rb = Body<engine::SphereCollider>(name, position, mass);
    rb.GetGameObject().GetComponent<engine::SphereCollider>()->SetRadius(radius);
    return rb;
  }
  engine::Rigidbody& Cube(const std::string& name, engine::Vector3 position, engine::Vector3 size, float mass = 1.f) {
    engine::Rigidbody& rb = Body<engine::BoxCollider>(name, position, mass);
    rb.GetGameObject().GetComponent<engine::BoxCollider>()->SetSize(size);
    return rb;
  }
  /// A static box (no body) centred at `position`.
  engine::BoxCollider& StaticBox(const std::string& name, engine::Vector3 position, engine::Vector3 size) {
    engine::GameObject& o = scene.CreateObject(name);
    o.GetTransform().SetPosition(position);
    engine::BoxCollider& box = o.AddComponent<engine::BoxCollider>();
    box.SetSize(size);
    return box;
  }
  /// A large static floor whose top face is at y = top.
  engine::BoxCollider& Floor(float top = 0.f, const std::string& name = "Floor") {
    return StaticBox(name, {0.f, top - 0.5f, 0.f}, {200.f, 1.f, 200.f});
  }

  static std::vector<Event> EventsOf(const std::string& self, const std::string& prefix = "") {
    std::vector<Event> out;
    for (const Event& e : Events())
      if (e.self == self && e.what.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
  static int Count(const std::string& self, const std::string& what, const std::string& other = "") {
    int n = 0;
    for (const Event& e : Events())
      if (e.self == self && e.what == what && (other.empty() || e.other == other)) ++n;
    return n;
  }
  static int FirstStep(const std::string& self, const std::string& what) {
    for (const Event& e : Events())
      if (e.self == self && e.what == what) return e.step;
    return -1;
  }

  float h = 0.02f;
  engine::Scene scene;
  engine::PhysicsWorld& world = scene.GetOrAddSystem<engine::PhysicsWorld>();
};

}  // namespace physicstest
