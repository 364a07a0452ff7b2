/*
 * Hides the object's active descendants on enabling and shows them on the first tagged entry,
 * using one list for both.
 */
#include "game/course/ActivateOnTrigger.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

namespace game {

void ActivateOnTrigger::Reflect(engine::TypeBuilder<ActivateOnTrigger>& t) {
  t.Field("_ObjectsToEnable", &ActivateOnTrigger::_ObjectsToEnable);
}

RIDGERUN_DEFINE_COMPONENT(ActivateOnTrigger)

void ActivateOnTrigger::OnEnable() {
  _ObjectsToEnable.clear();
  // Collected before anything is hidden, since hidden objects would not be found.
  for (engine::Transform* t : GetGameObject().GetComponentsInChildren<engine::Transform>())
    _ObjectsToEnable.emplace_back(t);
  SetCollectedActive(false);
}

void ActivateOnTrigger::OnTriggerEnter(engine::Collider& other) {
  if (_HasTriggered || !other.GetGameObject().CompareTag("Player")) return;
  _HasTriggered = true;
  SetCollectedActive(true);
}

void ActivateOnTrigger::SetCollectedActive(bool active) {
  // The own object is left out because switching it off would also switch off the trigger.
  engine::GameObject& own = GetGameObject();
  for (const engine::Ref<engine::Transform>& ref : _ObjectsToEnable)
    if (engine::Transform* t = ref.Get(); t && &t->GetGameObject() != &own) t->GetGameObject().SetActive(active);
}

}  // namespace game
