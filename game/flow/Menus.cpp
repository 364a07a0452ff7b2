// The flow controller's menus: the title, the level select and its buttons, credits, the sound
// toggle, the outside pages and the account panel.

#include "engine/audio/AudioListener.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/flow/FlowMenus.h"
#include "game/flow/FlowScreens.h"
#include "game/flow/LevelButtonScript.h"
#include "game/flow/MenuManager.h"
#include "game/flow/ProgressKeys.h"
#include "game/frontend/PageOpener.h"
#include "game/progress/ProgressStore.h"

namespace game {
namespace {

using flow::Hide;

// The vehicle goes with the menus: the object tagged "Player" (a part of the vehicle) and the
// copy it belongs to.
void DestroyVehicle(engine::Scene& scene) {
  if (engine::GameObject* part = scene.FindWithTag("Player")) {
    engine::Transform* root = part->GetTransform().Root();
    scene.Destroy(root ? root->GetGameObject() : *part);
  }
}

}  // namespace

void FlowMenus::LoadMainMenu() {
  MenuManager& f = m_flow;
  if (f._PlayButton) f._PlayButton->StopRecording(false);
  f.m_states.ShowTitle();
  if (engine::Scene* scene = f.GetScene()) DestroyVehicle(*scene);
  f.StartRoutine(f.FadeMusic(true));
}

void FlowMenus::LoadLevelSelect() {
  // A visit within the buttons' delay replaces the previous visit's rebuild: two rebuilds waiting
  // side by side would each add ten buttons.
  m_flow.StopRoutine(MenuManager::kLevelButtonsRoutine);
  m_flow.StartRoutine(MenuManager::kLevelButtonsRoutine, LevelButtonsRoutine());
  m_flow.StartRoutine(LevelSelectRoutine());
}

engine::Routine FlowMenus::LevelButtonsRoutine() {
  MenuManager& f = m_flow;
  Hide(f._PleaseWaitText);
  engine::Scene* scene = f.GetScene();
  if (scene && f._LevelButtonsContainer)
    for (engine::Transform* child :
         std::vector<engine::Transform*>(f._LevelButtonsContainer->GetTransform().Children()))
      scene->Destroy(child->GetGameObject());
  co_await engine::WaitSeconds(MenuManager::kLevelButtonsDelay);
  if (!scene || !f._LevelButtonTemplate || !f._LevelButtonsContainer) co_return;
  for (int n = 1; n <= MenuManager::kLastLevel; ++n) {
    engine::GameObject& button = scene->Instantiate(*f._LevelButtonTemplate, &f._LevelButtonsContainer->GetTransform());
    // Each copy has a path of its own ("LevelButton3"), for the trace's labels and scripted clicks.
    button.SetName(f._LevelButtonTemplate->Name() + std::to_string(n));
    button.SetActive(true);
    if (LevelButtonScript* script = button.GetComponent<LevelButtonScript>()) script->SetLevelNumber(n);
  }
}

engine::Routine FlowMenus::LevelSelectRoutine() {
  MenuManager& f = m_flow;
  f.m_states.ShowLevelSelect();
  f.StartRoutine(f.FadeMusic(true));
  if (engine::Scene* scene = f.GetScene()) DestroyVehicle(*scene);
  co_await engine::WaitNextFrame();
}

void FlowMenus::SoundButton() {
  MenuManager& f = m_flow;
  if (engine::AudioListener::Volume() != 1.f) {
    engine::AudioListener::SetVolume(1.f);
    if (f._SoundLabel) f._SoundLabel->SetText("Sound: On");
    f._SoundOn = true;
  } else {
    engine::AudioListener::SetVolume(0.f);
    if (f._SoundLabel) f._SoundLabel->SetText("Sound: Off");
    f._SoundOn = false;
  }
}

void FlowMenus::MoreGamesButton1() {
  const MenuManager& f = m_flow;
  const auto index = static_cast<size_t>(f._GameName);
  if (f._MoreGamesStorePage.empty() || index >= f._MoreGamesBundleID.size() || f._MoreGamesBundleID[index].empty())
    return;
  OpenPage(f._MoreGamesStorePage + f._MoreGamesBundleID[index]);
}

void FlowMenus::GooglePlayButton() { OpenPage(m_flow._GooglePlayPage); }
void FlowMenus::FBButton() { OpenPage(m_flow._FBPage); }

void FlowMenus::CreditsButton() { m_flow.m_states.ShowCredits(); }

void FlowMenus::BackFromCredits() { m_flow.m_states.HideCredits(); }

void FlowMenus::OnlineSavesButton() { m_flow.m_states.HideLoginPanel(); }

void FlowMenus::LocalSavesButton() {
  MenuManager& f = m_flow;
  Hide(f._LogOutButton);
  engine::Store& store = ProgressStore(f.GetScene());
  store.WriteText(ProgressKeys::kCurrentMode, "LocalSave");
  store.Save();
  if (store.Has(ProgressKeys::kLevelMax)) {
    f._LevelMax = ProgressKeys::ReadLevelMax(store);
  } else {
    store.WriteInt(ProgressKeys::kLevelMax, 1);
    store.Save();
    f._LevelMax = 1;
  }
  f.LoadLevelSelect();
  Hide(f._HighScoresButton);
}

void FlowMenus::AutoLoginGUIWindowCode() {
  if (!MenuManager::_HasAutoLoggedIn) MenuManager::_HasAutoLoggedIn = true;
}

}  // namespace game
