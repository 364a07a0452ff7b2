#pragma once
// Releases held bodies (planks, rocks, platforms) the first time a vehicle part (an object
// tagged "Player") enters this object's trigger: each body of `_ObjectsToEnable`, in order,
// turns dynamic, gets `_ForceToAdd` as a continuous force for the step, and the log gets
// "RigidbodyMoveOnTrigger <body's object> with force (x, y, z)" with one decimal each. Entries
// after the first do nothing; a level load makes the trigger anew, armed.

#include <vector>

#include "engine/core/Vector.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"

namespace game {

class RigidbodyMoveOnTrigger : public engine::Behaviour {
  RIDGERUN_COMPONENT(RigidbodyMoveOnTrigger, engine::Behaviour)

public:
  /// The bodies to release, held kinematic until then. Empty entries are skipped.
  std::vector<engine::Ref<engine::Rigidbody>> _ObjectsToEnable;
  /// World-space continuous force given to each released body in the release step, newtons.
  engine::Vector3 _ForceToAdd{0.f, -0.1f, 0.f};

  bool HasTriggered() const { return _HasTriggered; }

  static void Reflect(engine::TypeBuilder<RigidbodyMoveOnTrigger>& t);

protected:
  void OnTriggerEnter(engine::Collider& other) override;

private:
  bool _HasTriggered = false;
};

}  // namespace game
