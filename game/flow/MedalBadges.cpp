#include "game/flow/MedalBadges.h"

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/store/Store.h"
#include "game/contract/CourseContract.h"
#include "game/flow/LevelButtonScript.h"
#include "game/flow/MenuManager.h"
#include "game/flow/ProgressKeys.h"
#include "game/progress/ProgressStore.h"

namespace game {

void ShowMedal(engine::Image* disc, Medal medal) {
  if (!disc) return;
  if (medal != Medal::None) disc->color = MedalColour(medal);
  disc->GetGameObject().SetActive(medal != Medal::None);
}

void FinishMedal::Reflect(engine::TypeBuilder<FinishMedal>& t) { t.Field("_Disc", &FinishMedal::_Disc); }

RIDGERUN_DEFINE_COMPONENT(FinishMedal)

void FinishMedal::Update() {
  const MenuManager* flow = MenuManager::In(GetScene());
  if (!flow) return;
  // The run timer stands still while the finish screen is up, so this settles on the first frame.
  // A named course ridden in a level's place (the ride command's) is not that level: no par.
  const bool namedCourse =
      !flow->rideCourse.empty() && flow->rideCourse != CourseContract::LevelTemplate(flow->_LevelNumber);
  m_medal = namedCourse ? Medal::None
                        : MedalFor(flow->_LevelTimer, FindParTime(GetScene(), flow->_GameName, flow->_LevelNumber));
  ShowMedal(_Disc.Get(), m_medal);
}

void LevelButtonMedal::Reflect(engine::TypeBuilder<LevelButtonMedal>& t) { t.Field("_Disc", &LevelButtonMedal::_Disc); }

RIDGERUN_DEFINE_COMPONENT(LevelButtonMedal)

void LevelButtonMedal::Update() {
  const LevelButtonScript* button = GetGameObject().GetComponent<LevelButtonScript>();
  if (!button || button->LevelName == m_level) return;
  m_level = button->LevelName;
  m_medal = Medal::None;
  const MenuManager* flow = MenuManager::In(GetScene());
  const engine::Store& store = ProgressStore(GetScene());
  const std::string best = ProgressKeys::Best(m_level);
  if (flow && !button->LevelLocked && store.Has(best))
    m_medal = MedalFor(store.ReadFloat(best, 0.f), FindParTime(GetScene(), flow->_GameName, m_level));
  ShowMedal(_Disc.Get(), m_medal);
}

}  // namespace game
