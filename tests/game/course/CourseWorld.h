#pragma once
// A small world for the course objects: a scene with real physics at a 0.02 s step and one
// physics step per frame, silent audio, the log captured, and builders for the bodies and
// triggers the tests put in it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace coursetest {

inline constexpr float kStep = 0.02f;

class CourseWorld : public ::testing::Test {
protected:
  CourseWorld() {
    engine::Log::SetStderr(false);
    engine::AudioDevice::OpenSilent();
    scene.GetOrAddSystem<engine::PhysicsWorld>().SetStepLength(kStep);
    m_sink = engine::Log::AddSink([this](const engine::LogLine& line) { log.push_back(line.text); });
  }
  ~CourseWorld() override {
    engine::Log::RemoveSink(m_sink);
    engine::AudioDevice::Close();
    engine::Layers::Reset();
    engine::Log::SetStderr(true);
  }

  /// One frame of one physics step.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) scene.RunFrame(kStep);
  }
  /// A box-shaped object at `position`; a dynamic body of `mass` kg unless mass is 0 (static).
  engine::GameObject& Box(const std::string& name, engine::Vector3 position, engine::Vector3 size, float mass,
                          const std::string& tag = "Untagged", engine::Transform* parent = nullptr) {
    engine::GameObject& o = scene.CreateObject(name, parent);
    o.SetTag(tag);
    o.GetTransform().SetPosition(position);
    o.AddComponent<engine::BoxCollider>().SetSize(size);
    if (mass > 0.f) o.AddComponent<engine::Rigidbody>().SetMass(mass);
    return o;
  }
  /// A trigger box at `position`.
  engine::GameObject& Trigger(const std::string& name, engine::Vector3 position, engine::Vector3 size) {
    engine::GameObject& o = scene.CreateObject(name);
    o.GetTransform().SetPosition(position);
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.SetSize(size);
    box.SetIsTrigger(true);
    return o;
  }
  int LogCount(const std::string& text) const {
    int n = 0;
    for (const std::string& line : log) n += line == text ? 1 : 0;
    return n;
  }

  engine::Scene scene;
  std::vector<std::string> log;

private:
  engine::Log::SinkId m_sink = 0;
};

}  // namespace coursetest
