#pragma once
// Tells the vehicle's sound when one of its bodies (a part of the rider, the chassis, a wheel)
// hits something after a crash, and how hard (the speed at which the two surfaces met, along the
// contact's normal), and how fast it slides along what it touches; and, on a wheel, whenever
// the wheel touches anything. The vehicle adds one to each of its bodies; it has
// no content fields, and while the ride goes on (before a crash) it stays quiet.

#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"
#include "game/vehicle/VehicleAudio.h"

namespace game {

class Motorcycle_Controller;

class ImpactSound : public engine::Behaviour {
  RIDGERUN_COMPONENT(ImpactSound, engine::Behaviour)

public:
  ImpactSound() = default;

  /// Reports to `vehicle`'s sound as a body of kind `kind`; a wheel also reports, every physics
  /// step, that it touches something.
  void Listen(Motorcycle_Controller& vehicle, VehicleAudio::Impact kind, bool wheel = false);

  static void Reflect(engine::TypeBuilder<ImpactSound>& t);

protected:
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) override;

private:
  engine::Ref<Motorcycle_Controller> m_vehicle;
  VehicleAudio::Impact m_kind = VehicleAudio::Impact::Rider;
  bool m_wheel = false;
};

}  // namespace game
