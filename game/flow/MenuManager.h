#pragma once
// The flow controller: the one component that owns the game's flow. It lives on one object of
// the game scene (beside the ghost component) and publishes itself in `Instance` when created.
// It holds the screens, labels, sounds and templates the flow needs (content sets them by
// name); every frame it advances the run timer and the read-outs and turns keys into the
// vehicle's input flags; on-screen buttons bind to its operations by name.
//
// It is a facade: each concern is an object of its own that it owns, and its operations forward
// to them (docs/architecture.md, "The flow", draws who calls whom):
//   FlowStates   the flow's states and every transition (the only writer of the screens)
//   LevelLoader  the loading routine
//   RunSession   one attempt: timer, read-outs, crash, restarts, finish, next level, progress
//   FlowMenus    the title, the level select, credits, sound, pages, the account panel
//   FlowAdverts  what the flow asks of the ad manager
// The controls, the pause and the sounds stay here.
//
// Screens are "shown" when their object's own active flag is set. Play counts as running
// exactly while `_LoadScreen` is hidden and `_GameScreen2` is shown; only then do the run
// timer, the read-outs and the keys act. The engine's time scale is part of the flow's state:
// 1 in play and menus, 0 while paused.
//
// Missing references are tolerated: a step that needs an unset screen, label, source or clip
// does nothing.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextLabel.h"
#include "game/ads/AdsHost.h"
#include "game/camera/CameraShake.h"
#include "game/flow/Edition.h"
#include "game/flow/FlowAdverts.h"
#include "game/flow/FlowMenus.h"
#include "game/flow/FlowStates.h"
#include "game/flow/GameName.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/RunSession.h"
#include "game/ghost/GhostHost.h"
#include "game/ghost/PlayButton.h"
#include "game/vehicle/VehicleEvents.h"

namespace engine {
class ResourceStore;
}

namespace game {

struct MenuManagerTestAccess;

class MenuManager : public engine::Behaviour, public VehicleEvents, public GhostHost, public AdsHost {
  RIDGERUN_COMPONENT(MenuManager, engine::Behaviour)

public:
  /// The flow controller: set when one is created; absent once it is destroyed.
  static engine::Ref<MenuManager> Instance;
  /// The flow controller of `scene`, or nullptr: what game code uses, so that each scene has its
  /// own (Instance is the one made last, anywhere).
  static MenuManager* In(const engine::Scene* scene);

  // ---- fields, in declaration order (public ones are set by the scene content) ----
  engine::Ref<engine::GameObject> _LevelButtonTemplate;    ///< level-select button template
  engine::Ref<engine::GameObject> _LevelButtonsContainer;  ///< parent of the level-select buttons
  engine::Ref<engine::GameObject> _BikeTitle;              ///< title image of motorbike editions
  engine::Ref<engine::GameObject> _QuadTitle;              ///< title image of quad-bike editions
  engine::Ref<engine::GameObject> _MainMenu;
  engine::Ref<engine::GameObject> _LevelSelect;
  engine::Ref<engine::GameObject> _LoadScreen;  ///< shown from a level load until "GO"
  engine::Ref<engine::GameObject> _PausedScreen;
  engine::Ref<engine::GameObject> _WinScreen;
  engine::Ref<engine::GameObject> _CrashedScreen;
  engine::Ref<engine::GameObject> _GameScreen1;  ///< first in-game screen (with a CanvasGroup)
  engine::Ref<engine::GameObject> _GameScreen2;  ///< second in-game screen; play runs while shown
  engine::Ref<engine::GameObject> _CrashedSubScreen;
  engine::Ref<engine::GameObject> _SkipLevel;
  engine::Ref<engine::GameObject> _TwoImage;  ///< second-version mark on the title
  engine::Ref<engine::GameObject> _LoadingImage;
  engine::Ref<engine::GameObject> _LoginPanel;
  engine::Ref<engine::GameObject> _CreditsPanel;
  engine::Ref<engine::GameObject> _LogOutButton;      ///< only ever hidden
  engine::Ref<engine::GameObject> _HighScoresButton;  ///< only ever hidden
  engine::Ref<engine::GameObject> _FBButton;
  engine::Ref<engine::GameObject> _FBButton2;
  engine::Ref<engine::GameObject> _PleaseWaitText;
  int _LevelNumber = 0;                                 ///< current level, 1 to 10 once a level has been loaded
  int _LevelMax = 0;                                    ///< copy of the stored "levelMax" taken by LocalSavesButton
  engine::Ref<engine::GameObject> _MotorCycleTemplate;  ///< this edition's vehicle template
  engine::Ref<engine::GameObject> _MotoTemplate;
  engine::Ref<engine::GameObject> _QuadTemplate;
  engine::Ref<engine::GameObject> _MotoGhostTemplate;
  engine::Ref<engine::GameObject> _QuadGhostTemplate;
  bool _Crashed = false;    ///< a crash has been reported since the last level load
  bool _IsOnGround = true;  ///< written by the vehicle and by OnGround/OffGround
  float _LevelTimer = 0.f;  ///< run time of the current attempt, seconds
  engine::Ref<engine::TextLabel> _SubTitleText;
  engine::Ref<engine::TextLabel> _TimeLabel;      ///< time read-out
  engine::Ref<engine::TextLabel> _DistanceLabel;  ///< distance read-out
  engine::Ref<engine::TextLabel> _LevelLabel;
  engine::Ref<engine::TextLabel> _WinLabel;
  engine::Ref<engine::TextLabel> _SoundLabel;
  engine::Ref<engine::TextLabel> _CrashedLabel;
  engine::Ref<engine::TextLabel> _TapToStartLabel;
  engine::Ref<engine::TextLabel> _PauseInfoLabel;
  engine::Ref<engine::TextLabel> _UserText;
  engine::Ref<engine::TextLabel> _UserText2;
  engine::Ref<engine::Image> _Overlay;  ///< full-screen overlay over the game view
  engine::Ref<engine::TextLabel> _LoadingLabel;
  engine::Ref<engine::ScrollView> _ScrollRect;

  /// The camera shake on the camera the chase camera moves.
  engine::Ref<CameraShake> _CameraShake;
  engine::Ref<engine::AudioSource> _SFXSource;         ///< one-shot sound effects
  engine::Ref<engine::AudioSource> _MusicAudioSource;  ///< music; its volume is faded
  std::shared_ptr<engine::AudioClip> _CountDownClip;
  std::shared_ptr<engine::AudioClip> _CrashedClip;
  std::shared_ptr<engine::AudioClip> _WinClip;
  std::shared_ptr<engine::AudioClip> _ButtonClip;
  std::shared_ptr<engine::AudioClip> _BoostClip;

private:
  [[maybe_unused]] bool _ShowVideoAd = true;
  [[maybe_unused]] int _moreGamesBadgeCount = -1;
  [[maybe_unused]] std::string _WorldBestTime;

public:
  std::vector<std::string> _BannerAdIds;        ///< per edition
  std::vector<std::string> _InterstitialAdIds;  ///< per edition
  std::vector<std::string> _RewardAdIds;        ///< per edition
  std::vector<std::string> _VideoAdIds;         ///< per edition
  GameName _GameName = BuildEdition();          ///< the edition this build is
  std::vector<std::string> _GCNames;            ///< per edition
  std::vector<std::string> _SubTitles;          ///< per edition
  std::vector<std::string> _PortalIds;          ///< per edition
  std::vector<std::string> _MoreGamesBundleID;  ///< per edition
  /// The store-page address that a more-games identifier is appended to.
  std::string _MoreGamesStorePage;
  std::string _GooglePlayPage;     ///< a store page of another of the maker's titles
  std::string _FBPage;             ///< the maker's page on a social network
  std::vector<int> _GameVersions;  ///< per edition
  /// The ghost component on this object, found before the first frame.
  engine::Ref<PlayButton> _PlayButton;

private:
  [[maybe_unused]] int _DeathCountMax = 1;

public:
  engine::Ref<engine::GameObject> _PortalButton1;  ///< only ever hidden
  engine::Ref<engine::GameObject> _PortalButton2;  ///< only ever hidden

private:
  static bool _HasAutoLoggedIn;
  int m_lifecycleListener = 0;

public:
  bool _SoundOn = true;  ///< state of the sound toggle; read by the ad manager

  MenuManager() = default;

  // ---- on-screen controls: each writes the vehicle's input flags, if a vehicle exists ----
  void AccelerateStart();
  void AccelerateStop();
  void BrakeStart();
  void BrakeStop();
  /// Sets `left`, then `leftORright`.
  void LeftStart();
  /// Clears `left`, then `leftORright` (even while the right side is still held).
  void LeftStop();
  void RightStart();
  void RightStop();

  /// Pauses when the time scale is 1 (pause screen shown, in-game screens hidden, scale 0);
  /// otherwise resumes (pause screen hidden, in-game screens shown, scale 1).
  void PausePressed();
  /// The app went to the background (a phone's home button, a call): running play pauses as the
  /// pause button does. Coming back leaves it paused until the player resumes.
  void OnApplicationPause(bool paused);
  void OnGround();
  void OffGround();
  /// Plays `_BoostClip` once on `_SFXSource`.
  void PlayBoostSound();
  /// Plays `_ButtonClip` once on `_SFXSource`.
  void PlayButtonSound();

  // ---- the vehicle's reports (VehicleEvents); Crashed and Finished are below ----
  /// Keeps `_IsOnGround` as the vehicle reports it.
  void GroundStateChanged(bool onGround) override;
  /// Plays the boost sound.
  void BoostStarted() override;
  /// The vehicle template of `_GameName`.
  std::string VehicleTemplate() const override;

  // ---- what the ghost asks (GhostHost) ----
  /// `_LevelNumber`.
  int LevelNumber() const override;
  float RunSeconds() const override { return _LevelTimer; }

  // ---- level loading ----
  /// Loads level `levelNumber` (1 to 10): stops every routine of the flow controller (a load
  /// under way, music fades, the crash and level-select routines), then starts the loading
  /// routine: cover the view, replace the vehicle and the level, place the new vehicle at the
  /// start or 2 m above the stored checkpoint, wait for a tap, count down "3", "2", "1", "GO",
  /// release the vehicle and start the ghost. Returns at once.
  void LoadLevel(int levelNumber);
  /// A restart of the current level (R, T, the restart buttons, the crash screen's automatic
  /// restart): LoadLevel(_LevelNumber), quick when the player's quickRestart setting is on.
  void RestartLevel();
  /// The quick restart's pace: its countdown "3", "2", "1" steps, and how long the crash screen
  /// counts down before the automatic restart, in seconds.
  static constexpr float kQuickCountdownStep = 0.15f;
  static constexpr float kQuickCrashCountdownSeconds = 1.f;
  /// Restarts within this many seconds of real time that make the game tell, once, that the
  /// quick restart exists.
  static constexpr int kRestartsBeforeTip = 3;
  static constexpr double kRestartTipWindow = 60.0;
  /// A course template that level loading builds in place of "Level" + N (the ride command's
  /// named course, ridden in that level's place); empty in the game.
  std::string rideCourse;
  /// The two pauses of level loading (the old vehicle going, then the old level), seconds; short
  /// for a course that --watch rebuilt, so that the new one is there at once.
  float loadPauseSeconds = 1.f;

  // ---- crash, restart and finish ----
  /// Slow motion from 0.8 to 0.3 of the time scale, then the crash screen with a 3 s countdown
  /// in real time to a restart at the last checkpoint; a key or touch held during the countdown,
  /// or a skip offer (rewarded video ready), stops it and shows the crash sub-screen instead.
  /// Ignored while paused or after a crash already reported since the last level load.
  static constexpr float kCrashTimeScale = 0.8f;
  static constexpr float kSlowMotionFloor = 0.3f;
  static constexpr float kSlowMotionRate = 0.5f;
  static constexpr float kCrashCountdownSeconds = 3.f;
  static constexpr float kCrashRestartAt = 0.5f;
  static constexpr float kCrashShake = 0.1f;
  static constexpr int kLastLevel = 10;
  void Crashed() override;
  /// The finish: next level unlocked, checkpoint cleared, a strictly lower time stored as the
  /// level's best, the finish screen with the run's time and the best time stored before it.
  void Finished() override;
  /// Restarts the level at its last checkpoint.
  void Restart();
  /// Press of a long-press restart button: starts the restart timer.
  void RestartButtonStart();
  /// Release of that button: restarts, from the beginning when the timer reached 1 s.
  void RestartButtonEnd();
  /// Clears the checkpoint and restarts the level from its beginning.
  void RestartCourse();
  void PlayAgain();
  void SkipLevel();
  void LoadNextLevelButtonPress();
  /// Clears the checkpoint, unlocks the next level if needed and loads it (the level select
  /// after the last level); an interstitial follows unless `finished`.
  void LoadNextLevel(bool finished) override;

  // ---- what the ad manager reads (AdsHost) ----
  int EditionIndex() const override { return static_cast<int>(_GameName); }
  const std::vector<std::string>& BannerAdIds() const override { return _BannerAdIds; }
  const std::vector<std::string>& InterstitialAdIds() const override { return _InterstitialAdIds; }
  const std::vector<std::string>& RewardAdIds() const override { return _RewardAdIds; }
  const std::vector<std::string>& VideoAdIds() const override { return _VideoAdIds; }
  /// `_SubTitles` without this edition's own.
  std::vector<std::string> OtherEditionTitles() const override { return m_adverts.OtherEditionTitles(); }
  bool SoundOn() const override { return _SoundOn; }
  /// Result of posting a score online; no score service exists, so it does nothing.
  void ScorePostedCallback(long long l, const std::string& e);

  // ---- menus ----
  /// Back to the title: the ghost's recording stops (not as a best), the view is covered, the
  /// vehicle goes, time runs at 1 and the music fades in.
  void LoadMainMenu();
  /// Shows the level select (every play and menu screen else hidden, the vehicle gone, the
  /// music fading in) and rebuilds its ten level buttons 0.1 s later from the progress store.
  void LoadLevelSelect();
  /// Toggles the master volume between 1 ("Sound: On") and 0 ("Sound: Off").
  void SoundButton();
  /// Opens the store page of this edition's more-games identifier.
  void MoreGamesButton1();
  void GooglePlayButton();
  void FBButton();
  void CreditsButton();
  void BackFromCredits();
  void OnlineSavesButton();
  /// Local progress: "CurrentMode" becomes "LocalSave", "levelMax" is made 1 if absent (and
  /// copied into `_LevelMax`), then the level select.
  void LocalSavesButton();
  void LogOutButton();
  void HighscoresButton();
  /// Seconds of scaled time between showing the level select and building its buttons.
  static constexpr float kLevelButtonsDelay = 0.1f;
  static constexpr const char* kLevelButtonsRoutine = "LevelButtons";

  static void Reflect(engine::TypeBuilder<MenuManager>& t);

  /// The flow's state as its screens show it.
  FlowState State() const { return m_states.Current(); }

protected:
  void Awake() override;
  void OnDestroy() override;
  void Start() override;
  /// Before the frame's physics steps: the keys become the vehicle's input, so that a key that
  /// goes down in a frame acts in that frame's steps; a press at the tap prompt is noted.
  void EarlyUpdate() override;
  void Update() override;

private:
  friend struct MenuManagerTestAccess;
  // The concerns reach the fields and each other through the flow controller.
  friend class FlowStates;
  friend class LevelLoader;
  friend class RunSession;
  friend class FlowMenus;
  friend class FlowAdverts;

  /// Fades `_MusicAudioSource` toward 0.5 (in) or 0 (out) at 1 per second of scaled time.
  engine::Routine FadeMusic(bool fadeIn);
  /// The edition set-up done once before the first frame: title image, vehicle and ghost
  /// templates, subtitle and second-version mark.
  void SetUpEdition();
  void LoggedIn();
  void AutoLoginGUIWindowCode();

  /// Runs only while play is running: timer, read-outs, keys.
  void RunPlayFrame(bool escapeSpent);
  void ApplyKeyboardMapping();

  FlowStates m_states{*this};
  LevelLoader m_loader{*this};
  RunSession m_run{*this};
  FlowMenus m_menus{*this};
  FlowAdverts m_adverts{*this};

  // Which of the four key pairs (throttle, brake, left, right) the keyboard held at the last play
  // frame: a key let go while play was not running (paused) is then still let go on resume.
  std::array<bool, 4> m_keyPairHeld{};
};

}  // namespace game
