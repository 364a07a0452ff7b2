#pragma once
// What the vehicle reports to whoever runs the game around it (the flow controller in the game
// scene; nobody in a bare ride). The vehicle library owns this interface and the flow library
// implements it, so the dependency runs one way: flow -> vehicle. A report the vehicle makes
// while nobody listens is dropped.
//
// To add a report: a pure virtual function here, the call at the vehicle's side through
// VehicleEvents::Listener(GetScene()), and the implementation in the listener (MenuManager).

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"

namespace game {

class VehicleEvents {
public:
  virtual ~VehicleEvents() = default;

  /// The vehicle's wheels touched the ground (true) or all left it (false).
  virtual void GroundStateChanged(bool onGround) = 0;
  /// A speed boost began.
  virtual void BoostStarted() = 0;
  /// The rider came off: the vehicle crashed.
  virtual void Crashed() = 0;
  /// The vehicle crossed the finish.
  virtual void Finished() = 0;
  /// The vehicle template of the edition being played ("Moto", "Quad").
  virtual std::string VehicleTemplate() const = 0;

  /// The listener in `scene` (by default the scene that runs), or nullptr when there is none or
  /// its object was destroyed. Each scene has its own.
  static VehicleEvents* Listener(const engine::Scene* scene = engine::Scene::Current());
  /// Makes `events` the listener of `owner`'s scene while `owner` lives; `owner` is the
  /// component that implements it.
  static void Listen(VehicleEvents& events, engine::Component& owner);
};

}  // namespace game
