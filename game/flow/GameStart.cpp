/*
 * Brings the game scene up, hands a ride to its flow controller and finds where the course ends.
 * StartRide needs the controller that LoadGameScene returns, and the level itself is built some
 * frames later by the loading routine, so FinishX depends on that copy being in the scene.
 */
#include "game/flow/GameStart.h"

#include <limits>

#include "engine/content/ResourceStore.h"
#include "engine/scene/Scene.h"
#include "game/contract/CourseContract.h"
#include "game/flow/MenuManager.h"

namespace game {

MenuManager* LoadGameScene(engine::Scene& scene, engine::ResourceStore& resources, GameName edition,
                           std::string& error) {
  if (!resources.LoadScene("Game", scene)) {
    error = "the game scene does not load (run ridgerun check-content to see why)";
    return nullptr;
  }
  MenuManager* flow = MenuManager::In(&scene);
  if (!flow) {
    error = "the game scene has no flow controller (MenuManager)";
    return nullptr;
  }
  flow->_GameName = edition;
  return flow;
}

void StartRide(MenuManager& flow, int level) {
  if (flow._MainMenu) flow._MainMenu->SetActive(false);
  flow.LoadLevel(level);
}

float FinishX(const engine::Scene& scene) {
  const engine::GameObject* finish = scene.FindWithTag(CourseContract::kFinishTag);
  // NaN equals nothing, itself included, so callers must test for it with std::isnan.
  return finish ? finish->GetTransform().Position().x : std::numeric_limits<float>::quiet_NaN();
}

}  // namespace game
