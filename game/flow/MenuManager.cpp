#include "game/flow/MenuManager.h"

#include <string_view>

#include "engine/content/ResourceStore.h"
#include "engine/core/AppLifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ObjectStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/spline/SplinePath.h"
#include "engine/store/Store.h"
#include "engine/ui/CanvasGroup.h"
#include "game/camera/CameraController.h"
#include "game/contract/CourseContract.h"
#include "game/flow/FlowScreens.h"
#include "game/flow/ProgressKeys.h"
#include "game/flow/Readouts.h"
#include "game/flow/Settings.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace game {

engine::Ref<MenuManager> MenuManager::Instance;
bool MenuManager::_HasAutoLoggedIn = false;

namespace {

using engine::Key;
using flow::FrameStep;
using flow::Hide;
using flow::IsShown;
using flow::PlayOnce;
using flow::Show;

// Writes one input flag of the current vehicle; nothing when no vehicle exists (never made, or
// destroyed).
void SetInput(bool Motorcycle_Controller::*flag, bool on) {
  if (Motorcycle_Controller* vehicle = Motorcycle_Controller::Instance.Get()) vehicle->*flag = on;
}

// One lean side's flag, then leftORright to the same value: releasing either side clears it
// even while the other is held, until that side's next start.
void SetLean(bool Motorcycle_Controller::*side, bool on) {
  SetInput(side, on);
  SetInput(&Motorcycle_Controller::leftORright, on);
}

void SetText(const engine::Ref<engine::TextLabel>& label, const std::string& text) {
  if (label) label->SetText(text);
}

// A primary press: the left mouse button or a finger went down this frame.
bool PrimaryPressBegan() {
  if (engine::Input::GetPointerDown()) return true;
  for (const engine::Touch& touch : engine::Input::Touches())
    if (touch.phase == engine::TouchPhase::Began) return true;
  return false;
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

void MenuManager::Awake() {
  Instance = this;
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
  engine::Store& store = engine::Store::Current();
  if (!store.Has(ProgressKeys::kLevelMax)) {
    store.WriteInt(ProgressKeys::kLevelMax, 1);
    store.Save();
  }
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
  if (IsShown(_MainMenu)) {
    // Return or Space (a game controller's A) too, for players without a pointer.
    if (PrimaryPressBegan() || engine::Input::GetKeyDown(Key::Return) || engine::Input::GetKeyDown(Key::Space))
      LoadLevelSelect();
    return;
  }
  // Escape on the pause screen resumes; that press is spent, so it does not pause again below.
  bool escapeSpent = false;
  if (IsShown(_PausedScreen) && ActionPressed(Action::Pause)) {
    PausePressed();
    escapeSpent = true;
  }
  if (!IsShown(_LoadScreen) && IsShown(_GameScreen2)) RunPlayFrame(escapeSpent);
  TickRestartTimer();
}

void MenuManager::RunPlayFrame(bool escapeSpent) {
  _LevelTimer += engine::Time::DeltaTime();
  if (_TimeLabel) _TimeLabel->SetText(TimeReadout(_LevelTimer));
  if (_FinishTransform && _PlayerTransform && _DistanceLabel)
    _DistanceLabel->SetText(DistanceReadout(_FinishTransform->Position(), _PlayerTransform->Position()));
  ApplyKeyboardMapping();
  if (ActionPressed(Action::RestartCheckpoint)) {
    LoadLevel(_LevelNumber);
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
      const Motorcycle_Controller* vehicle = Motorcycle_Controller::Instance.Get();
      held = vehicle && !vehicle->brake;
      released = !held;
    }
    if (released) {
      (this->*pair.stop)();
    } else if (held) {
      (this->*pair.start)();
    } else if (m_keyPairHeld[i]) {
      (this->*pair.stop)();
    }
    m_keyPairHeld[i] = held;
  }
}

void MenuManager::TickRestartTimer() {
  if (_RestartTimer < 0.f) return;
  _RestartTimer += engine::Time::DeltaTime();
  if (_RestartTimer > 1.f) {
    _RestartTimer = -1.f;
    DeleteCheckpoint();
    LoadLevel(_LevelNumber);
  }
}

// ---- on-screen controls ----

void MenuManager::AccelerateStart() { SetInput(&Motorcycle_Controller::accelerate, true); }
void MenuManager::AccelerateStop() { SetInput(&Motorcycle_Controller::accelerate, false); }
void MenuManager::BrakeStart() { SetInput(&Motorcycle_Controller::brake, true); }
void MenuManager::BrakeStop() { SetInput(&Motorcycle_Controller::brake, false); }
void MenuManager::LeftStart() { SetLean(&Motorcycle_Controller::left, true); }
void MenuManager::LeftStop() { SetLean(&Motorcycle_Controller::left, false); }
void MenuManager::RightStart() { SetLean(&Motorcycle_Controller::right, true); }
void MenuManager::RightStop() { SetLean(&Motorcycle_Controller::right, false); }

// ---- pause, ground, sounds ----

void MenuManager::PausePressed() {
  if (engine::Time::TimeScale() != 1.f) {
    Hide(_PausedScreen);
    Show(_GameScreen2);
    engine::Time::SetTimeScale(1.f);
    Show(_GameScreen1);
  } else {
    Show(_PausedScreen);
    Hide(_GameScreen1);
    Hide(_GameScreen2);
    engine::Time::SetTimeScale(0.f);
  }
}

void MenuManager::OnApplicationPause(bool paused) {
  const bool playRunning = !IsShown(_LoadScreen) && IsShown(_GameScreen2);
  if (paused && playRunning && engine::Time::TimeScale() == 1.f) PausePressed();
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

// ---- progress ----

void MenuManager::DeleteCheckpoint() {
  _DeathCount = 0;
  engine::Store& store = engine::Store::Current();
  store.Delete(ProgressKeys::kRecordingDistance);
  store.Delete(ProgressKeys::kRecording);
  store.Delete(ProgressKeys::kCurrentTime);
  store.Delete(ProgressKeys::CheckPoint(_LevelNumber));
  store.Delete(ProgressKeys::CheckPointTime(_LevelNumber));
  store.Save();
}

// ---- level loading ----

void MenuManager::LoadLevel(int levelNumber) {
  StopAllRoutines();
  // A ghost still playing from the previous level would stay frozen in the new one (StartPlay
  // at "GO" would only pause it): it goes with the old level.
  if (_PlayButton) _PlayButton->RemoveGhost();
  StartRoutine(LoadLevelRoutine(levelNumber));
}

engine::Routine MenuManager::LoadLevelRoutine(int levelNumber) {
  // Step 1.
  if (_UserText) _UserText->GetGameObject().SetActive(false);
  Hide(_LogOutButton);
  co_await engine::WaitEndOfFrame();

  // Step 2: cover the view at once and take the previous vehicle away.
  engine::Scene& scene = *GetGameObject().GetScene();
  engine::Time::SetTimeScale(1.f);
  if (_Overlay) {
    _Overlay->GetGameObject().SetActive(true);
    _Overlay->SetAlpha(0.01f);
    _Overlay->CrossFadeAlpha(1.f, 0.f, false);
  }
  Show(_LoadingImage);
  SetText(_LoadingLabel, "LOADING");
  Show(_LoadScreen);
  Hide(_PausedScreen);
  Hide(_LevelSelect);
  Hide(_CrashedScreen);
  Hide(_GameScreen1);
  Hide(_GameScreen2);
  Hide(_WinScreen);
  // Clears the checkpoint of the level played until now, before the number changes.
  if (_LevelNumber != levelNumber) DeleteCheckpoint();
  _LevelNumber = levelNumber;
  if (engine::GameObject* previous = scene.FindWithTag("Player")) {
    // The tag marks every part of a vehicle; the copy as a whole goes.
    engine::Transform* root = previous->GetTransform().Root();
    scene.Destroy(root ? root->GetGameObject() : *previous, 0.1f);
  }
  co_await engine::WaitSeconds(1.f);

  // Step 3: the old level goes; the new one's template is fetched.
  for (engine::GameObject* level : scene.FindGameObjectsWithTag(CourseContract::kLevelTag)) scene.Destroy(*level, 0.1f);
  const std::string templateName = rideCourse.empty() ? CourseContract::LevelTemplate(levelNumber) : rideCourse;
  engine::ResourceStore* resources = engine::ResourceStore::Current();
  engine::Template* levelTemplate = resources ? resources->GetTemplate(templateName) : nullptr;
  if (resources) ReportSharedCourses(*resources);
  co_await engine::WaitSeconds(1.f);

  // Step 4.
  if (!BuildLevel(levelTemplate ? &levelTemplate->Root() : nullptr, levelNumber)) co_return;
  co_await engine::WaitEndOfFrame();

  // Steps 5 and 6: the tap prompt, then a press that begins in a frame in which the check runs.
  // Return (a game controller's A) starts too, for players without a pointer.
  SetText(_LoadingLabel, "Tap To Start");
  while (true) {
    if (PrimaryPressBegan() || engine::Input::GetKeyDown(Key::Return)) {
      SetText(_LoadingLabel, "3");
      break;
    }
    co_await engine::WaitPhysicsStep();
  }
  co_await engine::WaitEndOfFrame();

  // Steps 7 to 9: the countdown.
  PlayOnce(_SFXSource, _ButtonClip);
  co_await engine::WaitSeconds(0.5f);
  SetText(_LoadingLabel, "2");
  PlayOnce(_SFXSource, _ButtonClip);
  co_await engine::WaitSeconds(0.5f);
  SetText(_LoadingLabel, "1");
  PlayOnce(_SFXSource, _ButtonClip);
  Show(_GameScreen1);
  co_await engine::WaitSeconds(0.5f);

  // Step 10, "GO": play runs from the next frame.
  PlayOnce(_SFXSource, _CountDownClip);
  SetText(_LoadingLabel, "GO");
  if (_Overlay) _Overlay->GetGameObject().SetActive(false);
  if (Motorcycle_Controller* vehicle = Motorcycle_Controller::Instance.Get()) vehicle->UnFreezeWheels();
  Show(_GameScreen2);
  Hide(_LoadScreen);
  if (_PlayButton) {
    _PlayButton->StartRecording();
    _PlayButton->StartPlay();
  }

  // Steps 10.7 and 11: the first in-game screen dims from 1 to the first value above 0.3.
  engine::CanvasGroup* group = _GameScreen1 ? _GameScreen1->GetComponent<engine::CanvasGroup>() : nullptr;
  float fade = 1.f;
  do {
    if (group) group->alpha = fade;
    fade -= FrameStep();
    co_await engine::WaitEndOfFrame();
  } while (fade > 0.3f);
}

void MenuManager::ReportSharedCourses(const engine::ResourceStore& resources) const {
  static bool told = false;
  if (told) return;
  told = true;
  const std::string setting = SettingName(_GameName);
  for (const std::filesystem::path& folder : resources.SearchPaths())
    if (folder.filename() == setting && folder.parent_path().filename() == "settings") return;
  engine::Log::Info("flow", "the " + setting + " setting has no courses of its own yet: riding the shipped courses");
}

bool MenuManager::BuildLevel(engine::GameObject* levelTemplate, int levelNumber) {
  engine::Scene& scene = *GetGameObject().GetScene();
  const std::string level = CourseContract::LevelTemplate(levelNumber);
  if (!levelTemplate) {
    engine::Log::Warning("flow", "no level template \"" + level + "\": back to the level select");
    Hide(_LoadScreen);
    Hide(_LoadingImage);
    if (_Overlay) _Overlay->GetGameObject().SetActive(false);
    LoadLevelSelect();
    return false;
  }
  scene.Instantiate(*levelTemplate, {}, engine::Quaternion::Identity());
  const engine::GameObject* start = scene.Find(CourseContract::kStartPosition);

  engine::Store& store = engine::Store::Current();
  const std::string checkpointKey = ProgressKeys::CheckPoint(_LevelNumber);
  engine::GameObject* checkpoint = nullptr;
  if (store.Has(checkpointKey)) {
    const std::string name = store.ReadText(checkpointKey);
    checkpoint = name.empty() ? nullptr : scene.Find(name);
    if (!checkpoint)
      engine::Log::Warning(
          "flow", "the stored checkpoint \"" + name + "\" is not in " + level + ": starting at the level's start");
  }

  // Where the vehicle goes when there is no checkpoint: the start, or 2 m above the level's
  // origin when the level has no start position.
  engine::Vector3 startAt{0.f, 2.f, 0.f};
  if (start) {
    startAt = start->GetTransform().Position();
  } else {
    engine::Log::Warning("flow", level + " has no object named \"StartPosition\": starting 2 m above its origin");
  }

  const engine::GameObject* vehicleTemplate = _MotorCycleTemplate.Get();
  if (!vehicleTemplate) engine::Log::Warning("flow", "no vehicle template for this edition: the level has no vehicle");
  auto createVehicle = [&](engine::Vector3 at) {
    if (vehicleTemplate) scene.Instantiate(*vehicleTemplate, at, engine::Quaternion::Identity());
  };
  if (checkpoint) {
    // A restart at the checkpoint: it is shown as reached and cannot fire again.
    if (auto* collider = checkpoint->GetComponent<engine::Collider>()) collider->SetEnabled(false);
    if (const engine::TypeInfo* type = engine::TypeRegistry::Find("CheckPointController"))
      if (engine::Component* controller = checkpoint->GetComponent(*type))
        if (const engine::OperationInfo* activate = type->FindOperation("Activate"))
          activate->invoke(*controller, 0, false, {});
    const engine::Vector3 at = checkpoint->GetTransform().Position();
    engine::Transform* root = checkpoint->GetTransform().Root();
    engine::Log::Info("flow", "(" + engine::FormatFloat(at.x) + ", " + engine::FormatFloat(at.y) + ", " +
                                  engine::FormatFloat(at.z) + ")");
    engine::Log::Info("flow", "Name: " + (root ? root->GetGameObject().Name() : checkpoint->Name()));
    engine::Log::Info("flow", "Name: " + checkpoint->Name() + " id: " + std::to_string(checkpoint->Handle().slot));
    createVehicle(at + engine::Vector3{0.f, 2.f, 0.f});
    _LevelTimer = store.ReadFloat(ProgressKeys::CheckPointTime(_LevelNumber));
    store.WriteText(ProgressKeys::kCurrentCheckpoint, store.ReadText(checkpointKey));
    store.Save();
  } else {
    createVehicle(startAt);
    _LevelTimer = 0.f;
    store.Delete(ProgressKeys::kCurrentCheckpoint);
  }

  engine::GameObject* finish = scene.FindWithTag(CourseContract::kFinishTag);
  if (!finish) engine::Log::Warning("flow", level + " has no object tagged \"Finish\": no distance read-out");
  _FinishTransform = finish ? &finish->GetTransform() : nullptr;
  _PlayerTransform = nullptr;
  if (Motorcycle_Controller* vehicle = Motorcycle_Controller::Instance.Get())
    if (engine::Rigidbody* body = vehicle->body.Get()) _PlayerTransform = &body->GetTransform();
  if (_FinishTransform && _PlayerTransform && _DistanceLabel)
    _DistanceLabel->SetText(DistanceReadout(_FinishTransform->Position(), _PlayerTransform->Position()));
  SetText(_LevelLabel, "Level " + std::to_string(_LevelNumber));
  SetText(_TimeLabel, TimeReadout(_LevelTimer));
  _Crashed = false;

  const engine::GameObject* path = scene.Find(CourseContract::kCameraSpline);
  engine::SplinePath* spline = path ? path->GetComponent<engine::SplinePath>() : nullptr;
  if (!spline) engine::Log::Warning("flow", level + " has no \"CameraSpline\" with a path: the camera keeps its place");
  if (CameraController* chase = CameraController::Instance.Get()) chase->_CameraSpline = spline;

  if (_Overlay) _Overlay->CrossFadeAlpha(0.01f, 3.f, false);
  if (engine::CanvasGroup* group = _GameScreen1 ? _GameScreen1->GetComponent<engine::CanvasGroup>() : nullptr)
    group->alpha = 1.f;
  Hide(_PortalButton1);
  Hide(_PortalButton2);
  StartRoutine(FadeMusic(false));
  Hide(_LoadingImage);
  return true;
}

}  // namespace game
