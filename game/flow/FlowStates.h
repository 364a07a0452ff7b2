#pragma once
// The flow's states and every transition between them, in one place.
//
// The screens are the flow's visible state, and they are the stored form of it: a screen is
// shown while its object's own active flag is set, an operation shows and hides exactly the
// screens its step names, and a screen a step does not name keeps its state (the screens are
// not exclusive: the first in-game screen shows under the load screen during the countdown, and
// the pause screen over whatever else is up). So the state is read back from the screens (Current), and only the
// transitions below write them. The engine's time scale belongs to the state too: 1 in play and
// menus, 0 while paused, falling from 0.8 to 0.3 during a crash's slow motion.
//
//   Title -> LevelSelect               a press on the title, the local-saves button
//   LevelSelect <-> Credits             the credits button and its back button
//   any -> Loading                      LoadLevel: level buttons, R, restarts, next level
//   Loading -> Playing                  "GO" after the countdown
//   Loading -> LevelSelect              the level has no course
//   Playing <-> Paused                  the pause button, Escape, the app going to the background
//   Playing -> Crashing -> CrashScreen  the rider thrown off; slow motion, then the crash screen
//   CrashScreen -> Loading              its countdown ran out, or a restart button
//   Playing -> Finished                 the body trigger met the finish
//   Finished, CrashScreen -> Loading    next level, play again, skip (after a rewarded video)
//   any -> Title, any -> LevelSelect    the menu buttons
//
// docs/architecture.md draws the same, with who may call each transition.

#include <string_view>

namespace game {

class MenuManager;

enum class FlowState {
  None,         ///< no screen of the flow is shown (before the first frame's screens are set)
  Title,        ///< the main menu
  LevelSelect,  ///< the level select
  Credits,      ///< the credits panel in place of the level select
  Loading,      ///< a level loading: cover, build, tap prompt, countdown until "GO"
  Playing,      ///< play runs: the run timer, the read-outs and the keys act
  Paused,       ///< the pause screen; time stands still
  Crashing,     ///< a crash's slow motion, before the crash screen
  CrashScreen,  ///< the crash screen: countdown to the restart, or its choices
  Finished,     ///< the finish screen
};

/// The state's name as the documentation writes it ("Playing").
std::string_view FlowStateName(FlowState state);

/// The transitions of one flow controller's screens. Each is one step of the flow and shows and
/// hides the screens that step names, in the order given; a missing screen is skipped.
class FlowStates {
public:
  explicit FlowStates(MenuManager& flow) : m_flow(flow) {}

  /// The state the screens show now, the first that matches of: Title, Paused, Loading,
  /// Playing, CrashScreen, Finished, Credits, LevelSelect, Crashing (a crash reported with no
  /// screen up yet), None.
  FlowState Current() const;
  /// Play runs exactly while the load screen is hidden and the second in-game screen shown.
  bool PlayRunning() const;
  /// The pause screen is shown (whatever else is).
  bool PauseShown() const;

  // ---- play and pause ----
  /// Playing -> Paused: the pause screen, the in-game screens hidden, time scale 0.
  void Pause();
  /// Paused -> Playing: the pause screen hidden, the in-game screens back, time scale 1.
  void Resume();

  // ---- level loading ----
  /// Any -> Loading: the view covered, the loading picture and the load screen up, every play,
  /// pause, crash and finish screen and the level select hidden, time scale 1.
  void BeginLoading();
  /// The level could not be built: the load screen, the picture and the cover go (the level
  /// select follows).
  void AbandonLoading();
  /// The countdown's "1": the first in-game screen shows under the load screen.
  void ShowFirstGameScreen();
  /// Loading -> Playing at "GO": the cover goes, the second in-game screen shows, the load screen
  /// hides.
  void Go();
  /// The loading picture hides once the level is built.
  void HideLoadingImage();

  // ---- the end of a run ----
  /// Playing -> Crashing: the crash screen's parts reset, the in-game screens hidden.
  void BeginCrash();
  /// Crashing -> CrashScreen, with the skip button when a rewarded video is ready.
  void ShowCrashScreen(bool offerSkip);
  /// The countdown stopped (a key, a touch, a skip offer): the crash sub-screen shows.
  void ShowCrashChoices();
  /// True while the crash screen offers the skip.
  bool SkipOffered() const;
  /// Playing -> Finished: the in-game screens hidden, the finish screen up.
  void Finish();
  /// CrashScreen or Finished -> on to the next level: both screens go.
  void LeaveRunEnd();

  // ---- menus ----
  /// -> Title: the main menu up; the pause screen, the level select, the credits and every play
  /// screen hidden; the view covered; time scale 1.
  void ShowTitle();
  /// -> LevelSelect: time scale 1; every play screen, the crash screen, the title and the login
  /// panel hidden.
  void ShowLevelSelect();
  /// LevelSelect -> Credits and back.
  void ShowCredits();
  void HideCredits();
  /// The account panel goes (online saves chosen).
  void HideLoginPanel();
  /// Covers the game view with the overlay at once (it fades from there).
  void CoverView();

private:
  MenuManager& m_flow;
};

}  // namespace game
