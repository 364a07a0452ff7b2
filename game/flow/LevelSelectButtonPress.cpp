/*
 * Carries presses of in-game buttons to the flow controller, looking up its targets at each press
 * and skipping those that are absent.
 */
#include "game/flow/LevelSelectButtonPress.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/flow/MenuManager.h"

namespace game {

void LevelSelectButtonPress::Reflect(engine::TypeBuilder<LevelSelectButtonPress>& t) {
  t.Operation("ButtonPress", &LevelSelectButtonPress::ButtonPress);
  t.Operation("RestartPress", &LevelSelectButtonPress::RestartPress);
}

RIDGERUN_DEFINE_COMPONENT(LevelSelectButtonPress)

void LevelSelectButtonPress::ButtonPress() {
  if (engine::Scene* scene = GetScene()) {
    if (engine::GameObject* gui = scene->Find("InGameGUI")) gui->SetActive(false);
    if (engine::GameObject* vehicle = scene->Find("Motorcycle")) scene->Destroy(*vehicle);
  }
  // Runs whether or not the two objects were found.
  if (MenuManager* flow = MenuManager::In(GetScene())) flow->PausePressed();
}

void LevelSelectButtonPress::RestartPress() {
  // The flow's restart picks the quick or the full loading from the player's setting.
  if (MenuManager* flow = MenuManager::In(GetScene())) flow->RestartLevel();
}

}  // namespace game
