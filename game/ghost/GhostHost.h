#pragma once
// What the ghost asks of the game around it (the flow controller; nobody in a bare ride). The
// ghost library owns this interface and the flow library implements it, so the dependency runs
// one way: flow -> ghost.

#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"

namespace game {

class GhostHost {
public:
  virtual ~GhostHost() = default;

  /// The level being played (1 to 10), or 0 before any level was loaded.
  virtual int LevelNumber() const = 0;
  /// The run timer of the attempt under way, seconds (it starts at a checkpoint's time when the
  /// attempt resumed there).
  virtual float RunSeconds() const = 0;

  /// The host in `scene` (by default the scene that runs), or nullptr when there is none or its
  /// object was destroyed. Each scene has its own.
  static GhostHost* Current(const engine::Scene* scene = engine::Scene::Current());
  /// Makes `host` the host of `owner`'s scene while `owner` lives; `owner` is the component
  /// that implements it.
  static void Listen(GhostHost& host, engine::Component& owner);
};

}  // namespace game
