#include "game/course/MineController.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace game {

void MineController::Reflect(engine::TypeBuilder<MineController>& t) {
  t.Field("_Explosion", &MineController::_Explosion);
  t.Field("_Force", &MineController::_Force);
}

RIDGERUN_DEFINE_COMPONENT(MineController)

void MineController::OnTriggerEnter(engine::Collider& other) {
  auto* body = other.GetGameObject().GetComponent<engine::Rigidbody>();
  engine::Scene* scene = GetScene();
  if (!body || !scene) return;
  body->AddForce(engine::Vector3::Up() * _Force);
  if (_Explosion) {
    engine::GameObject& blast = scene->Instantiate(*_Explosion, GetTransform().Position() + engine::Vector3::Up(),
                                                   engine::Quaternion::Identity());
    blast.GetTransform().SetParent(other.GetTransform().Root(), true);
  }
  // Removed at the end of this frame, as the destruction is asked for in the frame's updates:
  // until then every further body entering (in this step or a later step of the frame) gets
  // its push and explosion too. Destroying at once would silence the mine's callbacks.
  m_setOff = true;
}

void MineController::Update() {
  if (m_setOff)
    if (engine::Scene* scene = GetScene()) scene->Destroy(GetGameObject());
}

}  // namespace game
