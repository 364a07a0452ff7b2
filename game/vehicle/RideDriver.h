#pragma once
// Drives a ride without the flow controller: turns the arrow keys and W, A, S, D into the
// current vehicle's input flags every frame (held key = flag set), and releases the vehicle's
// wheels a set time after the ride starts, as the countdown's "GO" does in the game, starting
// the ghost component's recording and playback there too when a flow controller exists. Used by
// the headless ride (scripted input) until level loading and its countdown drive the vehicle.

#include "engine/scene/Behaviour.h"

namespace game {

class RideDriver : public engine::Behaviour {
  RIDGERUN_COMPONENT(RideDriver, engine::Behaviour)

public:
  /// Seconds of game time from the driver's first frame to the release of the wheels.
  float releaseAfterSeconds = 0.5f;
  /// Whether keys set the vehicle's flags (off when a flow controller maps them).
  bool mapKeys = true;

  RideDriver() = default;

  /// True once the wheels have been released.
  bool Released() const { return m_released; }

  static void Reflect(engine::TypeBuilder<RideDriver>& t);

protected:
  void Start() override;
  void Update() override;

private:
  double m_releaseAt = 0.0;
  bool m_released = false;
};

}  // namespace game
