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
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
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

/// A fresh scene with the project's settings, the content store and silent audio.
class ContentWorld {
public:
  ContentWorld() {
    engine::Log::SetStderr(false);
    engine::AudioDevice::OpenSilent();
    std::string error;
    store = game::OpenContent(kContent, &scene, error);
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
  void ReportContentErrors() const {
    for (const auto& e : store->Errors()) ADD_FAILURE() << e.file << ":" << e.position.line << ": " << e.message;
  }

  std::unique_ptr<engine::Store> progress = engine::Store::OpenInMemory();
  engine::Scene scene;
  std::unique_ptr<engine::ResourceStore> store;
};

/// One ride of a level of an edition through LoadLevel, driven by an input script.
class Ride : public ContentWorld {
public:
  explicit Ride(game::GameName edition, int level = 1) {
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
