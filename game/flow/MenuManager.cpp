#include "game/flow/MenuManager.h"

#include <string_view>

#include "engine/core/AppLifecycle.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/store/Store.h"
#include "engine/ui/Notice.h"
#include "game/flow/FlowScreens.h"
#include "game/flow/ProgressKeys.h"
#include "game/flow/Settings.h"
#include "game/progress/ProgressStore.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace game {
namespace {

// The store's reason in a few words for the screen; the log has the whole line.
std::string_view StoreNoticeReason(const engine::Store& store) {
  const std::string& p = store.Problem();
  if (p.find("in use by another copy") != std::string::npos) return "another copy of the game is running";
  if (p.find("symbolic link") != std::string::npos) return "the progress file is a link elsewhere";
  if (p.find("disk full") != std::string::npos) return "the disk is full";
  return "the progress file cannot be written (see the log)";
}

}  // namespace

engine::Ref<MenuManager> MenuManager::Instance;
bool MenuManager::_HasAutoLoggedIn = false;

namespace {

using engine::Key;
using flow::FrameStep;
using flow::Hide;
using flow::PlayOnce;
using flow::PrimaryPressBegan;
using flow::Show;

// Writes one input flag of the scene's vehicle; nothing when no vehicle exists (never made, or
// destroyed).
void SetInput(const engine::Scene* scene, bool Motorcycle_Controller::*flag, bool on) {
  if (Motorcycle_Controller* vehicle = Motorcycle_Controller::In(scene)) vehicle->*flag = on;
}

// One lean side's flag, then leftORright to the same value: releasing either side clears it
// even while the other is held, until that side's next start.
void SetLean(const engine::Scene* scene, bool Motorcycle_Controller::*side, bool on) {
  SetInput(scene, side, on);
  SetInput(scene, &Motorcycle_Controller::leftORright, on);
}

// One row of the keyboard mapping: a vehicle input driven by an action's two keys, its fixed one
// (an arrow, which the game controller drives too) and the one the player chose (W A S D unless
// remapped in the settings).
struct KeyPair {
  Action action;
  void (MenuManager::*start)();
  void (MenuManager::*stop)();
};

constexpr KeyPair kKeyPairs[] = {
    {Action::Throttle, &MenuManager::AccelerateStart, &MenuManager::AccelerateStop},
    {Action::Brake, &MenuManager::BrakeStart, &MenuManager::BrakeStop},
    {Action::LeanBack, &MenuManager::LeftStart, &MenuManager::LeftStop},
    {Action::LeanForward, &MenuManager::RightStart, &MenuManager::RightStop},
};

// The action's key, or its fixed one, went down this frame.
bool ActionPressed(Action action) {
  return engine::Input::GetKeyDown(FixedKey(action)) || engine::Input::GetKeyDown(Settings::Current().KeyOf(action));
}

}  // namespace

void MenuManager::Reflect(engine::TypeBuilder<MenuManager>& t) {
  t.Field("_LevelButtonTemplate", &MenuManager::_LevelButtonTemplate);
  t.Field("_LevelButtonsContainer", &MenuManager::_LevelButtonsContainer);
  t.Field("_BikeTitle", &MenuManager::_BikeTitle);
  t.Field("_QuadTitle", &MenuManager::_QuadTitle);
  t.Field("_MainMenu", &MenuManager::_MainMenu);
  t.Field("_LevelSelect", &MenuManager::_LevelSelect);
  t.Field("_LoadScreen", &MenuManager::_LoadScreen);
  t.Field("_PausedScreen", &MenuManager::_PausedScreen);
  t.Field("_WinScreen", &MenuManager::_WinScreen);
  t.Field("_CrashedScreen", &MenuManager::_CrashedScreen);
  t.Field("_GameScreen1", &MenuManager::_GameScreen1);
  t.Field("_GameScreen2", &MenuManager::_GameScreen2);
  t.Field("_CrashedSubScreen", &MenuManager::_CrashedSubScreen);
  t.Field("_SkipLevel", &MenuManager::_SkipLevel);
  t.Field("_TwoImage", &MenuManager::_TwoImage);
  t.Field("_LoadingImage", &MenuManager::_LoadingImage);
  t.Field("_LoginPanel", &MenuManager::_LoginPanel);
  t.Field("_CreditsPanel", &MenuManager::_CreditsPanel);
  t.Field("_LogOutButton", &MenuManager::_LogOutButton);
  t.Field("_HighScoresButton", &MenuManager::_HighScoresButton);
  t.Field("_FBButton", &MenuManager::_FBButton);
  t.Field("_FBButton2", &MenuManager::_FBButton2);
  t.Field("_PleaseWaitText", &MenuManager::_PleaseWaitText);
  t.Field("_LevelNumber", &MenuManager::_LevelNumber);
  t.Field("_LevelMax", &MenuManager::_LevelMax);
  t.Field("_MotorCycleTemplate", &MenuManager::_MotorCycleTemplate);
  t.Field("_MotoTemplate", &MenuManager::_MotoTemplate);
  t.Field("_QuadTemplate", &MenuManager::_QuadTemplate);
  t.Field("_MotoGhostTemplate", &MenuManager::_MotoGhostTemplate);
  t.Field("_QuadGhostTemplate", &MenuManager::_QuadGhostTemplate);
  t.Field("_Crashed", &MenuManager::_Crashed);
  t.Field("_IsOnGround", &MenuManager::_IsOnGround);
  t.Field("_LevelTimer", &MenuManager::_LevelTimer);
  t.Field("_SubTitleText", &MenuManager::_SubTitleText);
  t.Field("_TimeLabel", &MenuManager::_TimeLabel);
  t.Field("_DistanceLabel", &MenuManager::_DistanceLabel);
  t.Field("_LevelLabel", &MenuManager::_LevelLabel);
  t.Field("_WinLabel", &MenuManager::_WinLabel);
  t.Field("_SoundLabel", &MenuManager::_SoundLabel);
  t.Field("_CrashedLabel", &MenuManager::_CrashedLabel);
  t.Field("_TapToStartLabel", &MenuManager::_TapToStartLabel);
  t.Field("_PauseInfoLabel", &MenuManager::_PauseInfoLabel);
  t.Field("_UserText", &MenuManager::_UserText);
  t.Field("_UserText2", &MenuManager::_UserText2);
  t.Field("_Overlay", &MenuManager::_Overlay);
  t.Field("_LoadingLabel", &MenuManager::_LoadingLabel);
  t.Field("_ScrollRect", &MenuManager::_ScrollRect);
  t.Field("_CameraShake", &MenuManager::_CameraShake);
  t.Field("_SFXSource", &MenuManager::_SFXSource);
  t.Field("_MusicAudioSource", &MenuManager::_MusicAudioSource);
  t.Field("_CountDownClip", &MenuManager::_CountDownClip);
  t.Field("_CrashedClip", &MenuManager::_CrashedClip);
  t.Field("_WinClip", &MenuManager::_WinClip);
  t.Field("_ButtonClip", &MenuManager::_ButtonClip);
  t.Field("_BoostClip", &MenuManager::_BoostClip);
  t.Field("_BannerAdIds", &MenuManager::_BannerAdIds);
  t.Field("_InterstitialAdIds", &MenuManager::_InterstitialAdIds);
  t.Field("_RewardAdIds", &MenuManager::_RewardAdIds);
  t.Field("_VideoAdIds", &MenuManager::_VideoAdIds);
  t.Field("_GameName", &MenuManager::_GameName);
  t.Field("_GCNames", &MenuManager::_GCNames);
  t.Field("_SubTitles", &MenuManager::_SubTitles);
  t.Field("_PortalIds", &MenuManager::_PortalIds);
  t.Field("_MoreGamesBundleID", &MenuManager::_MoreGamesBundleID);
  t.Field("_MoreGamesStorePage", &MenuManager::_MoreGamesStorePage);
  t.Field("_GooglePlayPage", &MenuManager::_GooglePlayPage);
  t.Field("_FBPage", &MenuManager::_FBPage);
  t.Field("_GameVersions", &MenuManager::_GameVersions);
  t.Field("_PlayButton", &MenuManager::_PlayButton);
  t.Field("_PortalButton1", &MenuManager::_PortalButton1);
  t.Field("_PortalButton2", &MenuManager::_PortalButton2);
  t.Field("_SoundOn", &MenuManager::_SoundOn);

  t.Operation("AccelerateStart", &MenuManager::AccelerateStart);
  t.Operation("AccelerateStop", &MenuManager::AccelerateStop);
  t.Operation("BrakeStart", &MenuManager::BrakeStart);
  t.Operation("BrakeStop", &MenuManager::BrakeStop);
  t.Operation("LeftStart", &MenuManager::LeftStart);
  t.Operation("LeftStop", &MenuManager::LeftStop);
  t.Operation("RightStart", &MenuManager::RightStart);
  t.Operation("RightStop", &MenuManager::RightStop);
  t.Operation("PausePressed", &MenuManager::PausePressed);
  t.Operation("OnGround", &MenuManager::OnGround);
  t.Operation("OffGround", &MenuManager::OffGround);
  t.Operation("PlayBoostSound", &MenuManager::PlayBoostSound);
  t.Operation("PlayButtonSound", &MenuManager::PlayButtonSound);
  t.Operation("LoadLevel", &MenuManager::LoadLevel);
  t.Operation("Crashed", &MenuManager::Crashed);
  t.Operation("Finished", &MenuManager::Finished);
  t.Operation("Restart", &MenuManager::Restart);
  t.Operation("RestartButtonStart", &MenuManager::RestartButtonStart);
  t.Operation("RestartButtonEnd", &MenuManager::RestartButtonEnd);
  t.Operation("RestartCourse", &MenuManager::RestartCourse);
  t.Operation("PlayAgain", &MenuManager::PlayAgain);
  t.Operation("SkipLevel", &MenuManager::SkipLevel);
  t.Operation("LoadNextLevelButtonPress", &MenuManager::LoadNextLevelButtonPress);
  t.Operation("LoadNextLevel", &MenuManager::LoadNextLevel);
  t.Operation("LoadMainMenu", &MenuManager::LoadMainMenu);
  t.Operation("LoadLevelSelect", &MenuManager::LoadLevelSelect);
  t.Operation("SoundButton", &MenuManager::SoundButton);
  t.Operation("MoreGamesButton1", &MenuManager::MoreGamesButton1);
  t.Operation("GooglePlayButton", &MenuManager::GooglePlayButton);
  t.Operation("FBButton", &MenuManager::FBButton);
  t.Operation("CreditsButton", &MenuManager::CreditsButton);
  t.Operation("BackFromCredits", &MenuManager::BackFromCredits);
  t.Operation("OnlineSavesButton", &MenuManager::OnlineSavesButton);
  t.Operation("LocalSavesButton", &MenuManager::LocalSavesButton);
  t.Operation("LogOutButton", &MenuManager::LogOutButton);
  t.Operation("HighscoresButton", &MenuManager::HighscoresButton);
}

RIDGERUN_DEFINE_COMPONENT(MenuManager)

// ---- creation and the first frame ----

MenuManager* MenuManager::In(const engine::Scene* scene) { return engine::FindService<MenuManager>(scene); }

void MenuManager::Awake() {
  Instance = this;
  if (engine::Scene* scene = GetScene()) scene->Services().Publish<MenuManager>(*this, *this);
  VehicleEvents::Listen(*this, *this);
  GhostHost::Listen(*this, *this);
  AdsHost::Serve(*this, *this);
  Hide(_PortalButton1);
  Hide(_PortalButton2);
  Hide(_LogOutButton);
  Hide(_HighScoresButton);
  // The music plays at the player's music volume; every other sound at the effects volume.
  if (_MusicAudioSource) _MusicAudioSource->SetChannel(engine::AudioChannel::Music);
  m_lifecycleListener = engine::AppLifecycle::AddListener(engine::AppLifecycle::kOrderGame, [this](engine::AppEvent e) {
    if (e == engine::AppEvent::EnterBackground || e == engine::AppEvent::EnterForeground)
      OnApplicationPause(e == engine::AppEvent::EnterBackground);
  });
}

void MenuManager::OnDestroy() { engine::AppLifecycle::RemoveListener(m_lifecycleListener); }

void MenuManager::Start() {
  engine::Store& store = ProgressStore(GetScene());
  if (!store.Has(ProgressKeys::kLevelMax)) {
    store.WriteInt(ProgressKeys::kLevelMax, 1);
    store.Save();
  }
  // A store that lost its file (in use by another copy, unwritable) plays on in memory: the
  // player is told on the screen as well as in the log.
  if (!store.IsPersistent() && !store.Problem().empty())
    engine::Notice::Show("YOUR PROGRESS WILL NOT BE SAVED THIS TIME\n" + std::string(StoreNoticeReason(store)), 8.f);
  StartRoutine(FadeMusic(true));
  _PlayButton = GetGameObject().GetComponent<PlayButton>();
  SetUpEdition();
}

void MenuManager::SetUpEdition() {
  const bool quad = IsQuadEdition(_GameName);
  if (quad) {
    Hide(_BikeTitle);
    Show(_QuadTitle);
    _MotorCycleTemplate = _QuadTemplate;
  } else {
    Show(_BikeTitle);
    Hide(_QuadTitle);
    _MotorCycleTemplate = _MotoTemplate;
  }
  // An edition with no entry in a table keeps the scene's text and shows no second-version mark.
  const auto index = static_cast<size_t>(_GameName);
  if (_SubTitleText && index < _SubTitles.size()) _SubTitleText->SetText(_SubTitles[index]);
  if (index < _GameVersions.size() && _GameVersions[index] != 1) {
    Show(_TwoImage);
  } else {
    Hide(_TwoImage);
  }
  // Every ghost is a copy of the edition's ghost template: the one matching its vehicle kind.
  const engine::Ref<engine::GameObject>& ghostTemplate = quad ? _QuadGhostTemplate : _MotoGhostTemplate;
  if (_PlayButton && ghostTemplate) _PlayButton->playbackCharacterTemplate = ghostTemplate->GetComponent<Recorder>();
}

// ---- the per-frame loop ----

void MenuManager::Update() {
  if (m_states.Current() == FlowState::Title) {
    // Return or Space (a game controller's A) too, for players without a pointer.
    if (PrimaryPressBegan() || engine::Input::GetKeyDown(Key::Return) || engine::Input::GetKeyDown(Key::Space))
      LoadLevelSelect();
    return;
  }
  // Escape on the pause screen resumes; that press is spent, so it does not pause again below.
  bool escapeSpent = false;
  if (m_states.PauseShown() && ActionPressed(Action::Pause)) {
    PausePressed();
    escapeSpent = true;
  }
  if (m_states.PlayRunning()) RunPlayFrame(escapeSpent);
  m_run.TickRestartTimer();
}

void MenuManager::EarlyUpdate() {
  m_loader.NoteFrameInput();
  if (m_states.Current() != FlowState::Title && m_states.PlayRunning()) ApplyKeyboardMapping();
}

void MenuManager::RunPlayFrame(bool escapeSpent) {
  m_run.AdvanceTimer();
  if (ActionPressed(Action::RestartCheckpoint)) {
    RestartLevel();
  } else if (ActionPressed(Action::RestartCourse)) {
    RestartCourse();
  }
  if (!escapeSpent && ActionPressed(Action::Pause)) PausePressed();
}

void MenuManager::ApplyKeyboardMapping() {
  // A release stops the input that frame even while the pair's other key is held (which starts
  // it again the next). A key let go while play was not running (paused) has no release frame
  // here, so a pair held at the last play frame and no longer held stops too. A pair the keyboard
  // did not hold is left alone, for the on-screen buttons.
  static_assert(std::size(kKeyPairs) == std::tuple_size_v<decltype(m_keyPairHeld)>);
  for (size_t i = 0; i < std::size(kKeyPairs); ++i) {
    const KeyPair& pair = kKeyPairs[i];
    const Key first = FixedKey(pair.action), second = Settings::Current().KeyOf(pair.action);
    bool held = engine::Input::GetKey(first) || engine::Input::GetKey(second);
    bool released = engine::Input::GetKeyUp(first) || engine::Input::GetKeyUp(second);
    // Auto-throttle (for touch players): the throttle is held whenever the brake is not.
    if (pair.action == Action::Throttle && Settings::Current().autoThrottle) {
      const Motorcycle_Controller* vehicle = Motorcycle_Controller::In(GetScene());
      held = vehicle && !vehicle->brake;
      released = !held;
    }
    if (released || (!held && m_keyPairHeld[i])) {
      (this->*pair.stop)();
    } else if (held) {
      (this->*pair.start)();
    }
    m_keyPairHeld[i] = held;
  }
}

// ---- on-screen controls ----

void MenuManager::AccelerateStart() { SetInput(GetScene(), &Motorcycle_Controller::accelerate, true); }
void MenuManager::AccelerateStop() { SetInput(GetScene(), &Motorcycle_Controller::accelerate, false); }
void MenuManager::BrakeStart() { SetInput(GetScene(), &Motorcycle_Controller::brake, true); }
void MenuManager::BrakeStop() { SetInput(GetScene(), &Motorcycle_Controller::brake, false); }
void MenuManager::LeftStart() { SetLean(GetScene(), &Motorcycle_Controller::left, true); }
void MenuManager::LeftStop() { SetLean(GetScene(), &Motorcycle_Controller::left, false); }
void MenuManager::RightStart() { SetLean(GetScene(), &Motorcycle_Controller::right, true); }
void MenuManager::RightStop() { SetLean(GetScene(), &Motorcycle_Controller::right, false); }

// ---- pause, ground, sounds ----

void MenuManager::PausePressed() {
  if (engine::Time::TimeScale() != 1.f) {
    m_states.Resume();
  } else {
    m_states.Pause();
    engine::Notice::Hide();  // the pause screen lists the keys itself, and its buttons stay clear
  }
}

void MenuManager::OnApplicationPause(bool paused) {
  if (paused && m_states.PlayRunning() && engine::Time::TimeScale() == 1.f) PausePressed();
}

void MenuManager::OnGround() { _IsOnGround = true; }
void MenuManager::OffGround() { _IsOnGround = false; }

void MenuManager::PlayBoostSound() { PlayOnce(_SFXSource, _BoostClip); }

void MenuManager::GroundStateChanged(bool onGround) { _IsOnGround = onGround; }
void MenuManager::BoostStarted() { PlayBoostSound(); }
std::string MenuManager::VehicleTemplate() const { return VehicleTemplateFor(_GameName); }
int MenuManager::LevelNumber() const { return _LevelNumber; }
void MenuManager::PlayButtonSound() { PlayOnce(_SFXSource, _ButtonClip); }

engine::Routine MenuManager::FadeMusic(bool fadeIn) {
  // The source is read again at every step: it may be gone by then.
  if (fadeIn) {
    while (_MusicAudioSource && _MusicAudioSource->Volume() < 0.5f) {
      _MusicAudioSource->SetVolume(_MusicAudioSource->Volume() + FrameStep());
      co_await engine::WaitEndOfFrame();
    }
  } else {
    while (_MusicAudioSource && _MusicAudioSource->Volume() > 0.f) {
      _MusicAudioSource->SetVolume(_MusicAudioSource->Volume() - FrameStep());
      co_await engine::WaitEndOfFrame();
    }
  }
  co_await engine::WaitNextFrame();
}

// ---- forwarded to the concerns ----

void MenuManager::LoadLevel(int levelNumber) { m_loader.Load(levelNumber); }
void MenuManager::RestartLevel() { m_loader.Restart(); }

void MenuManager::Crashed() { m_run.Crashed(); }
void MenuManager::Finished() { m_run.Finished(); }
void MenuManager::Restart() { m_run.Restart(); }
void MenuManager::PlayAgain() { m_run.Restart(); }
void MenuManager::RestartCourse() { m_run.RestartCourse(); }
void MenuManager::RestartButtonStart() { m_run.RestartButtonStart(); }
void MenuManager::RestartButtonEnd() { m_run.RestartButtonEnd(); }
void MenuManager::LoadNextLevelButtonPress() { m_run.LoadNextLevel(true); }
void MenuManager::LoadNextLevel(bool finished) { m_run.LoadNextLevel(finished); }
void MenuManager::SkipLevel() { m_adverts.WatchRewardAd(); }
void MenuManager::ScorePostedCallback(long long /*l*/, const std::string& /*e*/) {}

void MenuManager::LoadMainMenu() { m_menus.LoadMainMenu(); }
void MenuManager::LoadLevelSelect() { m_menus.LoadLevelSelect(); }
void MenuManager::SoundButton() { m_menus.SoundButton(); }
void MenuManager::MoreGamesButton1() { m_menus.MoreGamesButton1(); }
void MenuManager::GooglePlayButton() { m_menus.GooglePlayButton(); }
void MenuManager::FBButton() { m_menus.FBButton(); }
void MenuManager::CreditsButton() { m_menus.CreditsButton(); }
void MenuManager::BackFromCredits() { m_menus.BackFromCredits(); }
void MenuManager::OnlineSavesButton() { m_menus.OnlineSavesButton(); }
void MenuManager::LocalSavesButton() { m_menus.LocalSavesButton(); }
void MenuManager::LogOutButton() {}
void MenuManager::HighscoresButton() {}
void MenuManager::LoggedIn() {}
void MenuManager::AutoLoginGUIWindowCode() { m_menus.AutoLoginGUIWindowCode(); }

}  // namespace game
