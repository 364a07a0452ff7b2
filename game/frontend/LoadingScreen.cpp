#include "game/frontend/LoadingScreen.h"

#include <cmath>

#include "engine/scene/SceneLoading.h"
#include "game/frontend/PageOpener.h"

namespace game {

void LoadingScreen::Reflect(engine::TypeBuilder<LoadingScreen>& t) {
  t.Field("_LevelIndex", &LoadingScreen::_LevelIndex);
  t.Field("_LoadingLabel", &LoadingScreen::_LoadingLabel);
  t.Field("_QorvPage", &LoadingScreen::_QorvPage);
  t.Field("_AppStorePage", &LoadingScreen::_AppStorePage);
  t.Field("_GooglePlayPage", &LoadingScreen::_GooglePlayPage);
  t.Operation("QorvButton", &LoadingScreen::QorvButton);
  t.Operation("AppStoreButton", &LoadingScreen::AppStoreButton);
  t.Operation("GooglePlayButton", &LoadingScreen::GooglePlayButton);
}

RIDGERUN_DEFINE_COMPONENT(LoadingScreen)

std::string LoadingScreen::LoadingText(float progress) {
  // nearbyint rounds halves to the even neighbour in the default rounding mode: 12.5 gives 12.
  const double percent = std::nearbyint(static_cast<double>(progress) * 100.0);
  return "LOADING\n" + std::to_string(static_cast<long long>(percent)) + " %";
}

void LoadingScreen::Start() { StartRoutine(LoadRoutine()); }

engine::Routine LoadingScreen::LoadRoutine() {
  engine::AsyncSceneLoad* load = engine::SceneList::LoadAsync(_LevelIndex);
  if (!load) co_return;
  while (true) {
    // The load lives until the engine has switched to its scene; this object goes with the
    // scene it belongs to, so the load is read again each frame, never kept across a switch.
    load = engine::SceneList::Pending();
    if (!load || load->IsDone()) co_return;
    if (_LoadingLabel) _LoadingLabel->SetText(LoadingText(load->Progress()));
    co_await engine::WaitEndOfFrame();
  }
}

void LoadingScreen::QorvButton() { OpenPage(_QorvPage); }
void LoadingScreen::AppStoreButton() { OpenPage(_AppStorePage); }
void LoadingScreen::GooglePlayButton() { OpenPage(_GooglePlayPage); }

}  // namespace game
