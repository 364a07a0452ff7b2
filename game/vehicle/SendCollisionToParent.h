#pragma once
// The wheel contact reporter: sits on a wheel's object and tells the current player vehicle
// (Motorcycle_Controller::Instance) when the wheel's collider begins or ends a collision. There
// is no filter on what was touched and no count of contacts: the latest event decides the flag.

#include "engine/scene/Behaviour.h"

namespace game {

class SendCollisionToParent : public engine::Behaviour {
  RIDGERUN_COMPONENT(SendCollisionToParent, engine::Behaviour)

public:
  /// True on the front wheel (writes frontGround), false on the rear one (rearGround).
  bool isFront = false;

  SendCollisionToParent() = default;

  static void Reflect(engine::TypeBuilder<SendCollisionToParent>& t);

protected:
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;

private:
  void Report(bool touching) const;
};

}  // namespace game
