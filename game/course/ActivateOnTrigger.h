#pragma once
// Reveals hidden objects (a bridge, a ramp) the first time a vehicle part (an object tagged
// "Player") enters this object's trigger. Each time the component is enabled (so when the level
// is made) it collects every active transform of its object's hierarchy, its own included, and
// hides each of those objects but its own; the first tagged entry shows them all again, each by
// itself, so deeply nested ones come back too. Objects already inactive when it was enabled are
// not collected and stay hidden. Once spent it stays spent: enabled again, it hides the objects
// for good.

#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Transform.h"

namespace game {

class ActivateOnTrigger : public engine::Behaviour {
  RIDGERUN_COMPONENT(ActivateOnTrigger, engine::Behaviour)

public:
  /// The objects to reveal: replaced by the collected hierarchy whenever the component is enabled.
  std::vector<engine::Ref<engine::Transform>> _ObjectsToEnable;

  bool HasTriggered() const { return _HasTriggered; }

  static void Reflect(engine::TypeBuilder<ActivateOnTrigger>& t);

protected:
  void OnEnable() override;
  void OnTriggerEnter(engine::Collider& other) override;

private:
  void SetCollectedActive(bool active);

  bool _HasTriggered = false;
};

}  // namespace game
