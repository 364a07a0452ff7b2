#pragma once
// What the ghost asks of the game around it (the flow controller; nobody in a bare ride). The
// ghost library owns this interface and the flow library implements it, so the dependency runs
// one way: flow -> ghost.

#include "engine/scene/Object.h"

namespace game {

class GhostHost {
public:
  virtual ~GhostHost() = default;

  /// The level being played (1 to 10), or 0 before any level was loaded.
  virtual int LevelNumber() const = 0;
  /// The run timer of the attempt under way, seconds (it starts at a checkpoint's time when the
  /// attempt resumed there).
  virtual float RunSeconds() const = 0;

  /// The current host, or nullptr when there is none or its object was destroyed.
  static GhostHost* Current();
  /// Makes `host` the host while `owner` lives; `owner` is the object that implements it.
  static void Listen(GhostHost& host, engine::Object& owner);
  /// Drops `host` if it is the current one.
  static void StopListening(const GhostHost& host);
};

}  // namespace game
