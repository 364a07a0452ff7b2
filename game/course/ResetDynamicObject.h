#pragma once
// Puts a loose body back where it started, on a fixed period: every `_ResetTimer` seconds of
// game time from the object's creation (whatever it or the rider does in between) its rigid
// body is stopped (velocity and spin 0) and the object returns to the world position and
// rotation it had when created. A start at the world origin (squared length under 1e-10) counts
// as none recorded: the object is then only stopped. The kinematic flag is left alone, so a
// released body falls again after each reset. The frame's overshoot is dropped at each reset.

#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"
#include "engine/scene/Behaviour.h"

namespace game {

class ResetDynamicObject : public engine::Behaviour {
  RIDGERUN_COMPONENT(ResetDynamicObject, engine::Behaviour)

public:
  /// Reset period, seconds.
  float _ResetTimer = 5.f;

  float TimeToReset() const { return _ResetTimerValue; }
  engine::Vector3 OriginalPosition() const { return _OriginalPosition; }

  static void Reflect(engine::TypeBuilder<ResetDynamicObject>& t);

protected:
  void Awake() override;
  void Update() override;

private:
  float _ResetTimerValue = 5.f;
  engine::Vector3 _OriginalPosition;
  engine::Quaternion _OriginalRotation;
};

}  // namespace game
