#pragma once
// A ride on real content as `ridgerun --edition E --ride N` rides it: the project settings, a
// resource store over the content folder, the game scene with the flow controller of the edition,
// LoadLevel(N) with its whole routine, and an input script fed frame by frame (its tap starts the
// countdown).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/spline/SplinePath.h"
#include "engine/store/Store.h"
#include "game/camera/CameraController.h"
#include "game/content/GameContent.h"
#include "game/flow/GameStart.h"
#include "game/flow/MenuManager.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace ridetest {

inline const std::filesystem::path kContent = std::filesystem::path(RIDGERUN_SOURCE_DIR) / "content";
inline const std::filesystem::path kRides = std::filesystem::path(RIDGERUN_SOURCE_DIR) / "tests/game/rides";
inline constexpr double kFrame = 1.0 / 60.0;

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// The vehicles are tuned at a physics step of 1/100 s.
inline constexpr float kRideStep = 0.01f;

/// A fresh scene with the project's settings, the content store and silent audio. `setting`
/// ("works", ...) puts that setting's own folder first, as its editions do.
class ContentWorld {
public:
  explicit ContentWorld(const std::string& setting = "") {
    engine::Log::SetStderr(false);
    engine::AudioDevice::OpenSilent();
    std::string error;
    store = game::OpenContent(kContent, &scene, error, setting);
    if (!store) {
      ADD_FAILURE() << "content: " << error;
      return;
    }
    scene.GetOrAddSystem<engine::PhysicsWorld>().SetStepLength(kRideStep);
  }
  ~ContentWorld() {
    engine::AudioDevice::Close();
    engine::Layers::Reset();
    engine::Log::SetStderr(true);
  }
  ContentWorld(const ContentWorld&) = delete;
  ContentWorld& operator=(const ContentWorld&) = delete;

  game::Motorcycle_Controller* Vehicle() const { return game::Motorcycle_Controller::Instance.Get(); }
  engine::Rigidbody* Chassis() const { return Vehicle() ? Vehicle()->body.Get() : nullptr; }
  uint64_t Hash() const { return scene.GetSystem<engine::PhysicsWorld>()->StateHash(); }
  /// The chassis's pitch in degrees, in (-180, 180]: positive nose up.
  float Pitch() const {
    const float z = Chassis()->Rotation().EulerAngles().z;
    return z > 180.f ? z - 360.f : z;
  }
  /// A ball rolling through the course along +x at 10 m/s from x = -3, gravity off, tagged `tag`
  /// and under `parent` when given; it crosses x = 0 after about 0.3 s.
  engine::Rigidbody& RollingBall(const std::string& tag, engine::Transform* parent = nullptr) {
    engine::GameObject& o = scene.CreateObject("Ball", parent);
    o.SetTag(tag);
    o.GetTransform().SetPosition({-3.f, 1.f, 0.f});
    o.AddComponent<engine::SphereCollider>().SetRadius(0.3f);
    auto& body = o.AddComponent<engine::Rigidbody>();
    body.SetUseGravity(false);
    body.SetVelocity({10.f, 0.f, 0.f});
    return body;
  }
  void ReportContentErrors() const {
    for (const auto& e : store->Errors()) ADD_FAILURE() << e.file << ":" << e.position.line << ": " << e.message;
  }

  std::unique_ptr<engine::Store> progress = engine::Store::OpenInMemory();
  engine::Scene scene;
  std::unique_ptr<engine::ResourceStore> store;
};

/// A course and a vehicle on real content without the flow controller: the course template at
/// the origin, the vehicle template at its "StartPosition" and a main camera with the chase
/// camera on the course's path. The wheels stay locked until the test releases them.
class CourseWorld : public ContentWorld {
public:
  explicit CourseWorld(const std::string& vehicle, const std::string& course = "Level1") {
    if (!store) return;
    engine::Template* level = store->GetTemplate(course);
    engine::Template* bike = store->GetTemplate(vehicle);
    ReportContentErrors();
    if (!level || !bike) {
      ADD_FAILURE() << "no template " << (level ? vehicle : course);
      return;
    }
    engine::GameObject& copy = scene.Instantiate(level->Root(), {}, engine::Quaternion::Identity());
    engine::Transform* start = copy.GetTransform().Find("StartPosition");
    engine::Transform* path = copy.GetTransform().Find("CameraSpline");
    if (!start || !path) {
      ADD_FAILURE() << course << " has no StartPosition or CameraSpline";
      return;
    }
    engine::GameObject& camera = scene.CreateObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<engine::Camera>();
    camera.AddComponent<game::CameraController>()._CameraSpline =
        path->GetGameObject().GetComponent<engine::SplinePath>();
    scene.Instantiate(bike->Root(), start->Position(), engine::Quaternion::Identity());
    built = true;
  }
  void Frame() { scene.RunFrame(kFrame); }

  bool built = false;
};

/// One ride of a level of an edition through LoadLevel, driven by an input script. `setting`
/// ("works", ...) reads that setting's own courses first, as its editions do.
class Ride : public ContentWorld {
public:
  explicit Ride(game::GameName edition, int level = 1, const std::string& setting = "") : ContentWorld(setting) {
    if (!store) return;
    std::string error;
    flow = game::LoadGameScene(scene, *store, edition, error);
    built = flow != nullptr;
    EXPECT_TRUE(built) << error;
    ReportContentErrors();
    if (flow) game::StartRide(*flow, level);
  }

  /// Loads an input script; false (with a failure) when it does not parse.
  bool LoadScript(const std::filesystem::path& file) {
    std::string error;
    auto parsed = engine::InputScript::Parse(ReadText(file), error);
    if (!parsed) {
      ADD_FAILURE() << file << ": " << error;
      return false;
    }
    script = std::move(*parsed);
    return true;
  }
  /// One frame with the script's events due at its start.
  void Frame() {
    script.Feed(scene.Input(), scene.GetClock().unscaledTime);
    scene.RunFrame(kFrame);
  }

  engine::InputScript script;
  game::MenuManager* flow = nullptr;
  bool built = false;
};

}  // namespace ridetest
