#pragma once
// A mine: the first rigid body to enter its trigger (any body: a vehicle part, a rider's limb, a
// loose crate; no tag test) sets it off. That body gets the continuous force (0, `_Force`, 0)
// for one physics step (an upward impulse of `_Force` x step length), a copy of `_Explosion`
// appears 1 m above the mine, made a child of the topmost object of the entering collider's
// hierarchy so that it travels with the vehicle, and the mine object is destroyed at the end of
// the frame. Every further body entering before then (the parts of a vehicle arriving in the
// same step) gets its own push and explosion. The mine does not crash the vehicle itself.

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

namespace game {

class MineController : public engine::Behaviour {
  RIDGERUN_COMPONENT(MineController, engine::Behaviour)

public:
  /// The explosion effect's template; none makes no explosion (the push still happens).
  engine::Ref<engine::GameObject> _Explosion;
  float _Force = 5000.f;

  static void Reflect(engine::TypeBuilder<MineController>& t);

protected:
  void OnTriggerEnter(engine::Collider& other) override;
  void Update() override;

private:
  bool m_setOff = false;
};

}  // namespace game
