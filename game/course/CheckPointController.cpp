/*
 * Shows a checkpoint as passed and stores the progress made there. Awake finds the sign that
 * Activate later rewrites, and a trigger entry calls Activate before it saves. The level number
 * and clock come from the scene's MenuManager, so without one an entry changes nothing.
 */
#include "game/course/CheckPointController.h"

#include "engine/physics/BoxCollider.h"
#include "engine/store/Store.h"
#include "game/flow/MenuManager.h"
#include "game/flow/ProgressKeys.h"
#include "game/ghost/PlayButton.h"
#include "game/progress/ProgressStore.h"

namespace game {

namespace {
// The trigger is tall and wide enough that nothing riding the course passes beside or above it.
constexpr engine::Vector3 kTriggerSize{1.f, 100.f, 10.f};
}  // namespace

void CheckPointController::Reflect(engine::TypeBuilder<CheckPointController>& t) {
  t.Field("_Flame", &CheckPointController::_Flame);
  t.Field("_Unreached", &CheckPointController::_Unreached);
  t.Operation("Activate", &CheckPointController::Activate);
}

RIDGERUN_DEFINE_COMPONENT(CheckPointController)

void CheckPointController::Awake() {
  if (auto* box = GetGameObject().GetComponent<engine::BoxCollider>()) box->SetSize(kTriggerSize);
  m_sign = GetGameObject().GetComponentInChildren<engine::MessageSign>();
  if (m_sign) m_sign->SetText(kFreshText);
}

// Needs Awake to have run: before that m_sign is empty, and Awake would then put the fresh text
// up.
void CheckPointController::Activate() {
  if (m_sign) m_sign->SetText(kActiveText);
  if (_Flame) _Flame->SetActive(true);
  if (_Unreached) _Unreached->SetActive(false);
}

void CheckPointController::OnTriggerEnter(engine::Collider& other) {
  MenuManager* flow = MenuManager::In(GetScene());
  // There is no once-only test, so each tagged part that enters overwrites the stored time with
  // the current clock.
  if (!flow || flow->_Crashed || !other.GetGameObject().CompareTag("Player")) return;
  Activate();
  engine::Store& store = ProgressStore(GetScene());
  engine::Store::Transaction save(store);  // the checkpoint and the recorder's time there, as one
  store.WriteText(ProgressKeys::CheckPoint(flow->_LevelNumber), GetGameObject().Name());
  store.WriteFloat(ProgressKeys::CheckPointTime(flow->_LevelNumber), flow->_LevelTimer);
  store.Save();
  // The transaction object lives until the function returns, so this call still runs inside it.
  if (PlayButton* ghost = flow->_PlayButton.Get()) ghost->SavePlayTime();
}

}  // namespace game
