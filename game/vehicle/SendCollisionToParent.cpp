/*
 * Turns a wheel's collision events into one of the vehicle's two ground flags. Both callbacks go
 * through Report, which looks the vehicle up in the scene at each event and does nothing if there
 * is none.
 */
#include "game/vehicle/SendCollisionToParent.h"

#include "engine/physics/Collision.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace game {

RIDGERUN_DEFINE_COMPONENT(SendCollisionToParent)

void SendCollisionToParent::Reflect(engine::TypeBuilder<SendCollisionToParent>& t) {
  t.Field("isFront", &SendCollisionToParent::isFront);
}

void SendCollisionToParent::Report(bool touching) const {
  Motorcycle_Controller* vehicle = Motorcycle_Controller::In(GetScene());
  if (!vehicle) return;
  (isFront ? vehicle->frontGround : vehicle->rearGround) = touching;
}

void SendCollisionToParent::OnCollisionEnter(const engine::Collision&) { Report(true); }

void SendCollisionToParent::OnCollisionExit(const engine::Collision&) { Report(false); }

}  // namespace game
