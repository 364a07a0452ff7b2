#pragma once
// A booster pad: each vehicle part (tagged "Player") that enters its trigger finds the vehicle
// controller on its object or an ancestor and calls Boost(`_Amount`) on it, which starts (or
// restarts) the vehicle's boost period and sound; the log gets "boost". There is no once-only
// guard: every tagged part that enters boosts again.

#include "engine/scene/Behaviour.h"

namespace game {

class Booster : public engine::Behaviour {
  RIDGERUN_COMPONENT(Booster, engine::Behaviour)

public:
  /// The boost factor handed to the vehicle.
  float _Amount = 1.5f;

  static void Reflect(engine::TypeBuilder<Booster>& t);

protected:
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
