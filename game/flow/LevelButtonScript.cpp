/*
 * Turns a level number into a lock flag, a caption and a colour read from the progress store, and
 * passes a press on to the flow controller. SetLevelNumber has to run before the button is of use,
 * since it starts out locked, and again whenever stored progress should show.
 */
#include "game/flow/LevelButtonScript.h"

#include "engine/scene/GameObject.h"
#include "engine/store/Store.h"
#include "game/flow/MenuManager.h"
#include "game/flow/ProgressKeys.h"
#include "game/flow/Readouts.h"
#include "game/progress/ProgressStore.h"

namespace game {

void LevelButtonScript::Reflect(engine::TypeBuilder<LevelButtonScript>& t) {
  t.Field("LevelName", &LevelButtonScript::LevelName);
  t.Field("LevelLocked", &LevelButtonScript::LevelLocked);
  t.Field("_Text", &LevelButtonScript::_Text);
  t.Operation("SetLevelNumber", &LevelButtonScript::SetLevelNumber);
  t.Operation("LoadLevel", &LevelButtonScript::LoadLevel);
}

RIDGERUN_DEFINE_COMPONENT(LevelButtonScript)

void LevelButtonScript::SetLevelNumber(int levelNumber) {
  _Text = GetGameObject().GetComponentInChildren<engine::TextLabel>(true);
  LevelName = levelNumber;
  LevelLocked = true;
  const engine::Store& store = ProgressStore(GetScene());
  const std::string n = std::to_string(levelNumber);
  std::string caption;
  engine::Color colour = kOpenColour;
  // The highest open level is included: with a stored maximum of 3, level 3 is open and level 4 is
  // locked.
  if (ProgressKeys::ReadLevelMax(store) < levelNumber) {
    caption = "Level " + n + " - Locked";
    colour = kLockedColour;
  } else {
    LevelLocked = false;
    caption = "Level " + n;
    const std::string best = ProgressKeys::Best(levelNumber);
    // Tested before reading, so that a missing best time is not shown as a time of zero.
    if (!store.Has(best)) {
      caption += " - No Score";
    } else {
      caption += " - " + TimeReadout(store.ReadFloat(best, 0.f));
      colour = kBestTimeColour;
    }
  }
  if (engine::TextLabel* label = _Text.Get()) {
    label->SetText(caption);
    label->color = colour;
  }
}

void LevelButtonScript::LoadLevel() {
  MenuManager* flow = MenuManager::In(GetScene());
  if (!flow) return;
  // Played before the lock is checked, so a locked button clicks too.
  flow->PlayButtonSound();
  if (!LevelLocked) flow->LoadLevel(LevelName);
}

void LevelButtonScript::GetBestScoreCallback(const std::string& /*exception*/) {}

}  // namespace game
