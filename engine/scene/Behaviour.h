#pragma once
// Behaviours are components the scene updates: Start once before their first update of any
// kind, FixedUpdate every physics step, Update every frame, LateUpdate after every Update, and
// the physics callbacks after each step. They run in creation order, only while enabled on an
// active object. Behaviours also own routines (see Routine.h).

#include <string>
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace engine {

class Collider;
struct Collision;

class Behaviour : public Component {
  RIDGERUN_COMPONENT(Behaviour, Component)

public:
  ~Behaviour() override;

  /// Starts a routine; it runs at once until its first wait. Returns a handle to stop or await
  /// it. A behaviour that is not active and enabled logs and returns an empty handle.
  RoutineHandle StartRoutine(Routine routine);
  /// Starts a routine under a name, for StopRoutine(name).
  RoutineHandle StartRoutine(std::string_view name, Routine routine);
  /// Starts the routine registered under `name` with TypeBuilder::NamedRoutine; logs and returns
  /// an empty handle when there is none.
  RoutineHandle StartRoutine(std::string_view name);
  /// Stops every routine this behaviour started.
  void StopAllRoutines();
  /// Stops the routines started under `name`.
  void StopRoutine(std::string_view name);
  void StopRoutine(RoutineHandle handle);
  /// Whether the routine is still running (started and neither finished nor stopped).
  bool IsRunning(RoutineHandle handle) const;

  bool HasStarted() const { return m_started; }

  // Callbacks. Physics ones are fed by engine/physics.
  virtual void Start() {}
  /// Every frame once its input is read, before the frame's physics steps: where input becomes
  /// what the steps of the same frame act on.
  virtual void EarlyUpdate() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}

protected:
  Behaviour() = default;

private:
  friend class Scene;
  friend class RoutineScheduler;
  bool m_started = false;
  int m_routineCount = 0;  // live routines owned, to skip the scheduler walk when none
};

}  // namespace engine
