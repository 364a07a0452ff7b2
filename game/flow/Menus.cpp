// The flow controller's menus: the title, the level select and its buttons, credits, the sound
// toggle, the outside pages and the account panel.

#include "engine/audio/AudioListener.h"
#include "engine/scene/Scene.h"
#include "engine/services/UrlOpener.h"
#include "engine/store/Store.h"
#include "game/flow/FlowScreens.h"
#include "game/flow/LevelButtonScript.h"
#include "game/flow/MenuManager.h"
#include "game/flow/ProgressKeys.h"

namespace game {
namespace {

using flow::Hide;
using flow::Show;

// The vehicle goes with the menus: the object tagged "Player" (a part of the vehicle) and the
// copy it belongs to.
void DestroyVehicle(engine::Scene& scene) {
  if (engine::GameObject* part = scene.FindWithTag("Player")) {
    engine::Transform* root = part->GetTransform().Root();
    scene.Destroy(root ? root->GetGameObject() : *part);
  }
}

void OpenPage(const std::string& address) {
  // An edition without the address configured opens nothing.
  if (!address.empty()) engine::UrlOpener::Open(address);
}

}  // namespace

void MenuManager::LoadMainMenu() {
  if (_PlayButton) _PlayButton->StopRecording(false);
  Show(_MainMenu);
  Hide(_PausedScreen);
  // The title stands alone: the screen the player came from (the level select's BACK, the crash
  // screen's MAIN MENU) goes, or it would stay drawn over the title and take its presses.
  HideMenusAndPlay();
  if (_Overlay) {
    _Overlay->GetGameObject().SetActive(true);
    _Overlay->SetAlpha(0.01f);
    _Overlay->CrossFadeAlpha(1.f, 0.f, false);
  }
  if (engine::Scene* scene = GetScene()) DestroyVehicle(*scene);
  engine::Time::SetTimeScale(1.f);
  StartRoutine(FadeMusic(true));
}

void MenuManager::HideMenusAndPlay() {
  Hide(_LevelSelect);
  Hide(_CreditsPanel);
  Hide(_CrashedScreen);
  Hide(_WinScreen);
  Hide(_GameScreen1);
  Hide(_GameScreen2);
}

void MenuManager::LoadLevelSelect() {
  // A visit within the buttons' delay replaces the previous visit's rebuild: two rebuilds waiting
  // side by side would each add ten buttons.
  StopRoutine(kLevelButtonsRoutine);
  StartRoutine(kLevelButtonsRoutine, LevelButtonsRoutine());
  StartRoutine(LevelSelectRoutine());
}

engine::Routine MenuManager::LevelButtonsRoutine() {
  Hide(_PleaseWaitText);
  engine::Scene* scene = GetScene();
  if (scene && _LevelButtonsContainer)
    for (engine::Transform* child : std::vector<engine::Transform*>(_LevelButtonsContainer->GetTransform().Children()))
      scene->Destroy(child->GetGameObject());
  co_await engine::WaitSeconds(kLevelButtonsDelay);
  if (!scene || !_LevelButtonTemplate || !_LevelButtonsContainer) co_return;
  for (int n = 1; n <= kLastLevel; ++n) {
    engine::GameObject& button = scene->Instantiate(*_LevelButtonTemplate, &_LevelButtonsContainer->GetTransform());
    // Each copy has a path of its own ("LevelButton3"), for the trace's labels and scripted clicks.
    button.SetName(_LevelButtonTemplate->Name() + std::to_string(n));
    button.SetActive(true);
    if (LevelButtonScript* script = button.GetComponent<LevelButtonScript>()) script->SetLevelNumber(n);
  }
}

engine::Routine MenuManager::LevelSelectRoutine() {
  engine::Time::SetTimeScale(1.f);
  StartRoutine(FadeMusic(true));
  if (engine::Scene* scene = GetScene()) DestroyVehicle(*scene);
  Hide(_WinScreen);
  Hide(_PausedScreen);
  Hide(_GameScreen1);
  Hide(_GameScreen2);
  Hide(_LoginPanel);
  Hide(_MainMenu);
  // LEVELS on the crash screen comes here too: the crash screen goes with the run.
  Hide(_CrashedScreen);
  Show(_LevelSelect);
  co_await engine::WaitNextFrame();
}

void MenuManager::SoundButton() {
  if (engine::AudioListener::Volume() != 1.f) {
    engine::AudioListener::SetVolume(1.f);
    if (_SoundLabel) _SoundLabel->SetText("Sound: On");
    _SoundOn = true;
  } else {
    engine::AudioListener::SetVolume(0.f);
    if (_SoundLabel) _SoundLabel->SetText("Sound: Off");
    _SoundOn = false;
  }
}

void MenuManager::MoreGamesButton1() {
  const auto index = static_cast<size_t>(_GameName);
  if (_MoreGamesStorePage.empty() || index >= _MoreGamesBundleID.size() || _MoreGamesBundleID[index].empty()) return;
  OpenPage(_MoreGamesStorePage + _MoreGamesBundleID[index]);
}

void MenuManager::GooglePlayButton() { OpenPage(_GooglePlayPage); }
void MenuManager::FBButton() { OpenPage(_FBPage); }

void MenuManager::CreditsButton() {
  Show(_CreditsPanel);
  Hide(_LevelSelect);
}

void MenuManager::BackFromCredits() {
  Hide(_CreditsPanel);
  Show(_LevelSelect);
}

void MenuManager::OnlineSavesButton() { Hide(_LoginPanel); }

void MenuManager::LocalSavesButton() {
  Hide(_LogOutButton);
  engine::Store& store = engine::Store::Current();
  store.WriteText(ProgressKeys::kCurrentMode, "LocalSave");
  store.Save();
  if (store.Has(ProgressKeys::kLevelMax)) {
    _LevelMax = store.ReadInt(ProgressKeys::kLevelMax, 0);
  } else {
    store.WriteInt(ProgressKeys::kLevelMax, 1);
    store.Save();
    _LevelMax = 1;
  }
  LoadLevelSelect();
  Hide(_HighScoresButton);
}

void MenuManager::LogOutButton() {}
void MenuManager::HighscoresButton() {}
void MenuManager::LoggedIn() {}

void MenuManager::AutoLoginGUIWindowCode() {
  if (!_HasAutoLoggedIn) _HasAutoLoggedIn = true;
}

}  // namespace game
