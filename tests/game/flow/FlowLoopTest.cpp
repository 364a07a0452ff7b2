/*
 * Plays the flow controller frame by frame and checks what comes of it: screens, the vehicle's
 * control flags, timers, stored progress and music volume. The fixture sets up running play, and
 * most tests run one frame first so that the Start callbacks are done before they change state.
 * They then queue input or call the flow directly, run more frames and compare. Pausing works
 * through the engine's global time scale, so a scale of 0 must hold the run timer, the restart
 * timer and the fades still. The closing tests load levels without content, where the checkpoint
 * rule and the way back to the level select still have to work.
 */
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "engine/scene/Time.h"
#include "game/flow/ProgressKeys.h"
#include "game/flow/Readouts.h"

namespace {

using engine::Key;
using flowtest::FlowFixture;
using game::MenuManager;
using game::MenuManagerTestAccess;

// ---- creation and the first frame ----

TEST_F(FlowFixture, CreationPublishesTheFlowAndHidesPortalAndAccountButtons) {
  // A second flow built with the four buttons shown: they are hidden by its creation callback.
  engine::Ref<engine::GameObject> portal1, portal2, logOut, highScores;
  // SetUp has already built a flow. This call points `flow` at a second one, so the check on
  // Instance also shows that the newest flow takes it over.
  BuildFlow([&](MenuManager& m) {
    portal1 = m._PortalButton1 = Screen("Portal1", true);
    portal2 = m._PortalButton2 = Screen("Portal2", true);
    logOut = m._LogOutButton = Screen("LogOut", true);
    highScores = m._HighScoresButton = Screen("HighScores", true);
  });
  EXPECT_EQ(MenuManager::Instance.Get(), flow);
  EXPECT_FALSE(portal1->ActiveSelf());
  EXPECT_FALSE(portal2->ActiveSelf());
  EXPECT_FALSE(logOut->ActiveSelf());
  EXPECT_FALSE(highScores->ActiveSelf());
}

TEST_F(FlowFixture, FirstFrameCreatesLevelMaxAsOneAndSavesIt) {
  Frame();
  // The fallback of -1 tells a key that was never written from one stored as 1.
  EXPECT_EQ(store->ReadInt(game::ProgressKeys::kLevelMax, -1), 1);
  EXPECT_FALSE(store->HasUnsavedChanges());
  // The first frame may write nothing besides this key.
  EXPECT_EQ(store->Size(), 1u);
}

TEST_F(FlowFixture, FirstFrameKeepsAStoredLevelMax) {
  // Written before the first frame, since that is when Start looks for the key and creates it if
  // absent.
  store->WriteInt(game::ProgressKeys::kLevelMax, 7);
  Frame();
  EXPECT_EQ(store->ReadInt(game::ProgressKeys::kLevelMax), 7);
}

// ---- the run timer and the read-outs ----

TEST_F(FlowFixture, RunningPlayAdvancesTheTimerAndShowsTheTimeReadout) {
  Frame();
  // Set after the first frame so that frame's time does not count: 65.42 + 0.25 = 65.67, shown as
  // minutes, seconds and hundredths.
  flow->_LevelTimer = 65.42f;
  Frame(0.25);
  EXPECT_FLOAT_EQ(flow->_LevelTimer, 65.67f);
  EXPECT_EQ(flow->_TimeLabel->GetText(), "01:05:67");
}

TEST_F(FlowFixture, DistanceReadoutFollowsTheBodyOnceBothTargetsAreSet) {
  flow->_DistanceLabel->SetText("as authored");
  Frame();
  EXPECT_EQ(flow->_DistanceLabel->GetText(), "as authored");  // no targets: no read-out

  engine::GameObject& finish = scene.CreateObject("Finish");
  finish.GetTransform().SetPosition({130.f, 12.f, 0.f});
  engine::GameObject& body = scene.CreateObject("Body");
  body.GetTransform().SetPosition({4.5f, 0.f, 0.f});
  MenuManagerTestAccess::SetReadoutTargets(*flow, &finish.GetTransform(), &body.GetTransform());
  Frame();
  EXPECT_EQ(flow->_DistanceLabel->GetText(), "Distance To Finish: 126m");  // 125.5 goes to 126
  // The body also moves down, 15 m below the finish. A straight line would then be 125.4 m, so 124
  // shows that only x counts. Halves go to the even number: 125.5 up to 126, 124.5 down to 124.
  body.GetTransform().SetPosition({5.5f, -3.f, 0.f});
  Frame();
  EXPECT_EQ(flow->_DistanceLabel->GetText(), "Distance To Finish: 124m");  // 124.5 goes to 124

  scene.Destroy(body);
  Frames(2);
  EXPECT_EQ(flow->_DistanceLabel->GetText(), "Distance To Finish: 124m");  // body gone: kept
}

// ---- keyboard mapping ----

struct PairCase {
  const char* name;
  Key arrow;
  Key letter;
  // A pointer to member lets one loop read a different flag of the vehicle for each row.
  bool game::Motorcycle_Controller::*flag;
};

const PairCase kPairs[] = {
    {"throttle", Key::Up, Key::W, &game::Motorcycle_Controller::accelerate},
    {"brake", Key::Down, Key::S, &game::Motorcycle_Controller::brake},
    {"lean left", Key::Left, Key::A, &game::Motorcycle_Controller::left},
    {"lean right", Key::Right, Key::D, &game::Motorcycle_Controller::right},
};

// In the frame of a release, the release outranks the other key of the pair even though that key
// is held. The next frame has no release, so the held key sets the flag again. Once both keys are
// up, the extra frame shows that nothing restarts the input.
TEST_F(FlowFixture, ReleasingOneKeyOfAPairStopsTheInputForOneFrameWhileTheOtherIsHeld) {
  Frame();
  for (const PairCase& c : kPairs) {
    SCOPED_TRACE(c.name);
    KeyDown(c.arrow);
    KeyDown(c.letter);
    Frame();
    EXPECT_TRUE(vehicle->*c.flag);
    KeyUp(c.arrow);  // the letter stays held
    Frame();
    EXPECT_FALSE(vehicle->*c.flag) << "the release stops the input that frame";
    Frame();
    EXPECT_TRUE(vehicle->*c.flag) << "the held key starts it again the next frame";
    KeyUp(c.letter);
    Frame();
    EXPECT_FALSE(vehicle->*c.flag);
    Frame();
    EXPECT_FALSE(vehicle->*c.flag);
  }
}

// Both lean sides write the one leftORright flag. In the frame D is released, the left row sets it
// because A is held, then the right row's stop clears it. The next frame has only the left row
// acting, so it is set again. Swapping the rows would change the middle result.
TEST_F(FlowFixture, ReleasingOneLeanSideClearsLeftOrRightUntilTheOtherSideStartsAgain) {
  Frame();
  KeyDown(Key::A);
  KeyDown(Key::D);
  Frame();
  EXPECT_TRUE(vehicle->left);
  EXPECT_TRUE(vehicle->right);
  EXPECT_TRUE(vehicle->leftORright);
  KeyUp(Key::D);
  Frame();
  EXPECT_TRUE(vehicle->left);
  EXPECT_FALSE(vehicle->right);
  EXPECT_FALSE(vehicle->leftORright) << "the right row runs after the left row";
  Frame();
  EXPECT_TRUE(vehicle->leftORright);
}

// Keys and on-screen buttons share the same flags. The mapping must write a flag only when a key
// of that pair is held or released; clearing flags for idle keys would cancel a touch on the
// button in the next frame.
TEST_F(FlowFixture, AFlagSetByAnOnScreenControlIsLeftAloneWhileNoKeyOfItsPairActs) {
  Frame();
  flow->AccelerateStart();  // as the throttle button's press does
  flow->LeftStart();
  KeyDown(Key::S);  // another pair's key is held meanwhile
  Frames(3);
  EXPECT_TRUE(vehicle->accelerate);
  EXPECT_TRUE(vehicle->left);
  EXPECT_TRUE(vehicle->leftORright);
  EXPECT_TRUE(vehicle->brake);
  // A key of the pair does act on it: its release stops the input.
  KeyDown(Key::W);
  // W finds the flag already set by the button, and its release clears it all the same: the flag
  // does not record who set it.
  Frame();
  KeyUp(Key::W);
  Frame();
  EXPECT_FALSE(vehicle->accelerate);
}

TEST_F(FlowFixture, ControlOperationsDoNothingWithoutAVehicle) {
  Frame();
  scene.Destroy(vehicle->GetGameObject());
  Frame();
  ASSERT_FALSE(game::Motorcycle_Controller::Instance);
  KeyDown(Key::W);
  Frame();  // the mapping calls AccelerateStart with no vehicle
  // There is nothing to compare here; the calls pass by returning without a vehicle to act on.
  for (void (MenuManager::*op)() :
       {&MenuManager::AccelerateStart, &MenuManager::AccelerateStop, &MenuManager::BrakeStart, &MenuManager::BrakeStop,
        &MenuManager::LeftStart, &MenuManager::LeftStop, &MenuManager::RightStart, &MenuManager::RightStop})
    (flow->*op)();
  // The next vehicle created is the one the flow drives.
  BuildVehicle();
  // W has been held since before this vehicle existed, so the flag can only turn on if the flow
  // looks up the current vehicle rather than holding on to the destroyed one.
  Frame();
  Frame();
  EXPECT_TRUE(vehicle->accelerate);
}

// ---- pause ----

TEST_F(FlowFixture, EscapePausesAndEscapeOnThePauseScreenResumesWithoutPausingAgain) {
  Frame();
  Tap(Key::Escape);
  Frame();
  EXPECT_EQ(engine::Time::TimeScale(), 0.f);
  EXPECT_TRUE(Shown(flow->_PausedScreen));
  EXPECT_FALSE(Shown(flow->_GameScreen1));
  EXPECT_FALSE(Shown(flow->_GameScreen2));

  // Paused: the timer stands still.
  const float timer = flow->_LevelTimer;
  Frames(5);
  EXPECT_EQ(flow->_LevelTimer, timer);

  Tap(Key::Escape);
  Frame();
  // Resuming makes play run again within the same frame. If the pause check then saw the same
  // press, the scale would drop straight back to 0.
  EXPECT_EQ(engine::Time::TimeScale(), 1.f) << "the press resumes and is spent";
  EXPECT_FALSE(Shown(flow->_PausedScreen));
  EXPECT_TRUE(Shown(flow->_GameScreen1));
  EXPECT_TRUE(Shown(flow->_GameScreen2));
  EXPECT_EQ(flow->_LevelTimer, timer) << "the frame that resumes was scaled by 0";
  Frame();
  EXPECT_GT(flow->_LevelTimer, timer);
}

// The app's lifecycle reaches the flow as a phone sends it, through the frame's input.
void SendApp(engine::Scene& scene, engine::AppEvent a) {
  engine::InputEvent e{engine::InputEvent::Type::App, Key::None, 0, {}};
  e.app = a;
  scene.Input().Queue(e);
}

TEST_F(FlowFixture, GoingToTheBackgroundPausesPlayAndSavesAndComingBackKeepsItPaused) {
  Frame();
  // Leaves the store with a pending change, so that finding none after the background event proves
  // a save.
  store->WriteInt("unsaved", 1);
  // Held on purpose: the key's release may never arrive while the app is in the background, so the
  // input has to drop it by itself.
  KeyDown(Key::Up);
  Frame();
  ASSERT_TRUE(vehicle->accelerate);
  SendApp(scene, engine::AppEvent::EnterBackground);
  Frame();
  EXPECT_EQ(engine::Time::TimeScale(), 0.f);
  EXPECT_TRUE(Shown(flow->_PausedScreen));
  EXPECT_FALSE(Shown(flow->_GameScreen2));
  EXPECT_FALSE(store->HasUnsavedChanges());
  const float timer = flow->_LevelTimer;
  Frames(3);
  SendApp(scene, engine::AppEvent::EnterForeground);
  Frames(3);
  EXPECT_EQ(engine::Time::TimeScale(), 0.f) << "back in front, still paused";
  EXPECT_TRUE(Shown(flow->_PausedScreen));
  EXPECT_EQ(flow->_LevelTimer, timer);
  EXPECT_FALSE(scene.Input().GetKey(Key::Up)) << "the held key was let go of in the background";
  Tap(Key::Escape);  // the player resumes
  Frame();
  EXPECT_EQ(engine::Time::TimeScale(), 1.f);
  EXPECT_TRUE(Shown(flow->_GameScreen2));
}

TEST_F(FlowFixture, TheBackgroundLeavesAPausedGameAndTheMenusAsTheyAre) {
  struct Case {
    const char* name;
    void (*setUp)(game::MenuManager&);
  };
  const Case cases[] = {
      {"paused already", [](game::MenuManager& m) { m.PausePressed(); }},
      {"main menu",
       [](game::MenuManager& m) {
         m._GameScreen1->SetActive(false);
         m._GameScreen2->SetActive(false);
         m._MainMenu->SetActive(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one flow, and the first leaves the game paused with a scale of 0. Play is
    // therefore put back by hand before each case sets its own state.
    Frame();
    engine::Time::SetTimeScale(1.f);
    flow->_MainMenu->SetActive(false);  // play running
    flow->_PausedScreen->SetActive(false);
    flow->_GameScreen1->SetActive(true);
    flow->_GameScreen2->SetActive(true);
    c.setUp(*flow);
    // The cases start from different scales, 0 when paused and 1 on the menu, so each is compared
    // with its own earlier values.
    const bool pausedBefore = Shown(flow->_PausedScreen), menuBefore = Shown(flow->_MainMenu);
    const float scaleBefore = engine::Time::TimeScale();
    SendApp(scene, engine::AppEvent::EnterBackground);
    Frame();
    EXPECT_EQ(Shown(flow->_PausedScreen), pausedBefore);
    EXPECT_EQ(Shown(flow->_MainMenu), menuBefore);
    EXPECT_EQ(engine::Time::TimeScale(), scaleBefore);
    // Brings the app back to the front so the next case does not begin in the background.
    SendApp(scene, engine::AppEvent::EnterForeground);
    Frame();
  }
}

// PausePressed is a toggle. A scale of 0.3 takes the resuming side: the scale becomes 1 and the
// game screens show. The 0.3 is not remembered.
TEST_F(FlowFixture, PausePressedFromSlowMotionResumesAtFullSpeed) {
  Frame();
  engine::Time::SetTimeScale(0.3f);
  flow->PausePressed();
  EXPECT_EQ(engine::Time::TimeScale(), 1.f);
  EXPECT_TRUE(Shown(flow->_GameScreen1));
  EXPECT_TRUE(Shown(flow->_GameScreen2));
}

// Writes both keys that make up a level's checkpoint but does not save. A test that later finds no
// unsaved changes has therefore seen the flow save.
void StoreCheckpoint(engine::Store& store, int level) {
  store.WriteText(game::ProgressKeys::CheckPoint(level), "CheckPoint (2)");
  store.WriteFloat(game::ProgressKeys::CheckPointTime(level), 21.5f);
}

// ---- keys and timer outside running play ----

struct StoppedCase {
  const char* name;
  bool loadScreen;
  bool gameScreen2;
};

class FlowStoppedTest : public FlowFixture, public ::testing::WithParamInterface<StoppedCase> {};

TEST_P(FlowStoppedTest, KeysAndTimerDoNothingWhilePlayIsNotRunning) {
  Frame();
  flow->_LoadScreen->SetActive(GetParam().loadScreen);
  flow->_GameScreen2->SetActive(GetParam().gameScreen2);
  flow->_TimeLabel->SetText("01:02:03");
  // A marker text: a reload would replace it with "LOADING".
  flow->_LoadingLabel->SetText("2");
  flow->_LevelTimer = 62.03f;

  KeyDown(Key::W);
  Tap(Key::R);
  Tap(Key::Escape);
  Frames(3);
  EXPECT_FALSE(vehicle->accelerate);
  EXPECT_EQ(flow->_LevelTimer, 62.03f);
  EXPECT_EQ(flow->_TimeLabel->GetText(), "01:02:03");
  EXPECT_EQ(engine::Time::TimeScale(), 1.f) << "Escape does not pause";
  EXPECT_EQ(flow->_LoadingLabel->GetText(), "2") << "R does not reload";
}

// Play runs only with the load screen hidden and the second game screen shown. These are the other
// three combinations. The names become part of the test names, where GoogleTest does not accept
// spaces.
INSTANTIATE_TEST_SUITE_P(States, FlowStoppedTest,
                         ::testing::Values(StoppedCase{"Countdown", true, true},
                                           StoppedCase{"CrashOrFinish", false, false},
                                           StoppedCase{"LoadingBeforeScreens", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlowFixture, RKeyReloadsTheCurrentLevelDuringPlay) {
  Frame();
  // Level 3 is the fixture's current level, so the reload asks for the level already in play.
  StoreCheckpoint(*store, 3);
  Tap(Key::R);
  Frame();
  EXPECT_TRUE(LoadingShown());
  EXPECT_FALSE(Shown(flow->_GameScreen2));
  EXPECT_EQ(flow->_LevelNumber, 3);
  EXPECT_TRUE(store->Has(game::ProgressKeys::CheckPoint(3))) << "the same level keeps its checkpoint";
}

TEST_F(FlowFixture, MainMenuPressLeavesTheTitleForTheLevelSelectAndNothingElseRuns) {
  Frame();
  // The game screens stay shown underneath, so by those alone play would count as running; the
  // main menu has to take precedence.
  flow->_MainMenu->SetActive(true);
  flow->RestartButtonStart();
  const float timer = flow->_LevelTimer;
  KeyDown(Key::W);
  // 1.5 s in all, enough for the restart timer to pass its limit if it were ticking.
  Frames(3, 0.5);
  EXPECT_TRUE(Shown(flow->_MainMenu)) << "no press, no change";
  EXPECT_EQ(MenuManagerTestAccess::RestartTimer(*flow), 0.f) << "the restart timer stands still on the main menu";
  scene.Input().Queue({engine::InputEvent::Type::PointerDown, Key::None, 0, {10.f, 10.f}});
  Frame(0.5);
  EXPECT_FALSE(Shown(flow->_MainMenu));
  EXPECT_TRUE(Shown(flow->_LevelSelect));
  EXPECT_FALSE(Shown(flow->_LoadScreen)) << "no level loads from the title";
  EXPECT_EQ(flow->_LevelNumber, 3);
  EXPECT_EQ(flow->_LevelTimer, timer);
  EXPECT_FALSE(vehicle->accelerate);
  EXPECT_EQ(MenuManagerTestAccess::RestartTimer(*flow), 0.f) << "the restart timer stands still on the main menu";
}

// ---- restart timer ----

TEST_F(FlowFixture, RestartTimerPastOneSecondRestartsTheLevelFromItsBeginning) {
  Frame();
  StoreCheckpoint(*store, 3);
  flow->RestartButtonStart();
  // 0.25 is exact in binary, so four frames add up to exactly 1. The automatic restart needs more
  // than 1, and the fifth frame gives 1.25.
  Frames(4, 0.25);  // exactly 1 s: not yet past it
  EXPECT_EQ(MenuManagerTestAccess::RestartTimer(*flow), 1.f);
  EXPECT_TRUE(store->Has(game::ProgressKeys::CheckPoint(3)));
  EXPECT_FALSE(LoadingShown());
  Frame(0.25);
  EXPECT_EQ(MenuManagerTestAccess::RestartTimer(*flow), -1.f);
  EXPECT_FALSE(store->Has(game::ProgressKeys::CheckPoint(3)));
  EXPECT_FALSE(store->Has(game::ProgressKeys::CheckPointTime(3)));
  EXPECT_FALSE(store->HasUnsavedChanges());
  EXPECT_TRUE(LoadingShown());
  EXPECT_EQ(flow->_LevelNumber, 3);
  // Two more seconds pass, so a timer still ticking from the restart would show.
  Frames(8, 0.25);
  EXPECT_EQ(MenuManagerTestAccess::RestartTimer(*flow), -1.f) << "the timer is idle again";
}

// The timer runs on scaled time but does not ask whether play is running: 2 * 0.25 = 0.5 behind
// the load screen, and nothing more at scale 0.
TEST_F(FlowFixture, RestartTimerTicksOutsidePlayButStandsStillWhilePaused) {
  Frame();
  flow->_LoadScreen->SetActive(true);  // play is not running
  flow->RestartButtonStart();
  Frames(2, 0.25);
  EXPECT_EQ(MenuManagerTestAccess::RestartTimer(*flow), 0.5f);
  engine::Time::SetTimeScale(0.f);
  Frames(10, 0.25);
  EXPECT_EQ(MenuManagerTestAccess::RestartTimer(*flow), 0.5f);
}

// At exactly 1 s the timer has not fired by itself, and the release decides. It counts 1 s as a
// long press, so the checkpoint goes. Together with the test of the fifth frame, this leaves no
// length of press without an outcome.
TEST_F(FlowFixture, ReleaseAtExactlyOneSecondRestartsFromTheBeginning) {
  Frame();
  StoreCheckpoint(*store, 3);
  flow->RestartButtonStart();
  Frames(4, 0.25);
  flow->RestartButtonEnd();
  Frame();
  EXPECT_FALSE(store->Has(game::ProgressKeys::CheckPoint(3)));
  EXPECT_TRUE(LoadingShown());
  EXPECT_EQ(MenuManagerTestAccess::RestartTimer(*flow), -1.f);
}

TEST_F(FlowFixture, ShortPressRestartsAtTheCheckpoint) {
  Frame();
  StoreCheckpoint(*store, 3);
  flow->RestartButtonStart();
  // 0.75 s is under the limit, so the release is a short press and the checkpoint stays. The timer
  // is idle as soon as the call returns, with no frame in between.
  Frames(3, 0.25);
  flow->RestartButtonEnd();
  EXPECT_TRUE(store->Has(game::ProgressKeys::CheckPoint(3)));
  EXPECT_EQ(MenuManagerTestAccess::RestartTimer(*flow), -1.f);
}

// ---- checkpoint clearing ----

TEST_F(FlowFixture, DeleteCheckpointClearsOnlyTheCurrentLevelAndTheUnfinishedRun) {
  Frame();
  namespace K = game::ProgressKeys;
  StoreCheckpoint(*store, 3);
  StoreCheckpoint(*store, 4);
  // Level 13 ends in the digit of level 3, and "recording length" resembles the keys of the
  // unfinished run. Both must survive, so keys have to be removed by their full name, not by a
  // partial match.
  StoreCheckpoint(*store, 13);
  store->WriteText(K::kRecording, "{}");
  store->WriteFloat(K::kRecordingDistance, 120.f);
  store->WriteFloat(K::kCurrentTime, 20.f);
  store->WriteFloat("recording length", 30.f);
  store->WriteFloat(K::Best(3), 80.f);
  // Saved here so that the last check speaks only of the changes RestartCourse makes.
  store->Save();
  MenuManagerTestAccess::SetDeathCount(*flow, 4);

  flow->RestartCourse();

  EXPECT_EQ(MenuManagerTestAccess::DeathCount(*flow), 0);
  for (const std::string& key : {K::CheckPoint(3), K::CheckPointTime(3), std::string(K::kRecording),
                                 std::string(K::kRecordingDistance), std::string(K::kCurrentTime)}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(store->Has(key));
  }
  // kLevelMax is in this list although the test does not write it: the first frame did.
  for (const std::string& key : {K::CheckPoint(4), K::CheckPointTime(4), K::CheckPoint(13),
                                 std::string("recording length"), K::Best(3), std::string(K::kLevelMax)}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(store->Has(key));
  }
  EXPECT_FALSE(store->HasUnsavedChanges());
}

// ForLevel joins the number to the prefix exactly as given, including a trailing space. Stored
// progress is found by these names, so a changed format would no longer find values written under
// the old one.
TEST(ProgressKeys, LevelNumbersFollowThePrefixWithoutPadding) {
  EXPECT_EQ(game::ProgressKeys::Best(7), "best7");
  EXPECT_EQ(game::ProgressKeys::CheckPoint(10), "CheckPoint10");
  EXPECT_EQ(game::ProgressKeys::CheckPointTime(1), "CheckPointTime1");
  EXPECT_EQ(game::ProgressKeys::ForLevel("recording ", 10), "recording 10");
}

// ---- music fade ----

class FlowMusicTest : public FlowFixture {
protected:
  engine::AudioSource& Music() { return *flow->_MusicAudioSource; }
  // Stops the fade-in of the first frame so that each test starts its own.
  void Reset(float volume) {
    flow->StopAllRoutines();
    Music().SetVolume(volume);
  }
};

TEST_F(FlowMusicTest, FirstFrameFadesTheMusicInToHalfVolumeAndStops) {
  // Steps of 0.15: 0.15, 0.3, 0.45, then 0.6, one step above 0.5, where it stops.
  float last = 0.f;
  for (int i = 0; i < 12; ++i) {
    Frame(0.15);
    EXPECT_GE(Music().Volume(), last);
    last = Music().Volume();
  }
  // The volume rises by 1 per second of game time, and the fade stops at the first step to reach
  // 0.5. The overshoot is therefore at most one frame's step, here 0.15.
  EXPECT_GE(last, 0.5f);
  EXPECT_LE(last, 0.5f + 0.15f + 1e-6f);
  EXPECT_NEAR(last, 0.6f, 1e-5f);
}

TEST_F(FlowMusicTest, FadeBounds) {
  struct Case {
    const char* name;
    bool fadeIn;
    float from;
    float lowest, highest;  // where the volume ends
  };
  // With steps of 0.15, the fade in from 0.45 makes one step to 0.6. The fade out from half goes
  // 0.35, 0.2, 0.05 and then ends at 0, not below it. The longest, out from full, takes seven
  // steps, well within the 20 frames.
  const Case cases[] = {
      {"in from silence", true, 0.f, 0.5f, 0.5f + 0.15f},
      {"in from 0.45", true, 0.45f, 0.5f, 0.5f + 0.15f},
      {"in from half ends at once", true, 0.5f, 0.5f, 0.5f},
      {"in from above half", true, 0.8f, 0.8f, 0.8f},
      {"out from half", false, 0.5f, 0.f, 0.f},
      {"out from full", false, 1.f, 0.f, 0.f},
      {"out from silence", false, 0.f, 0.f, 0.f},
  };
  Frame(0.15);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset(c.from);
    const engine::RoutineHandle fade = MenuManagerTestAccess::StartFade(*flow, c.fadeIn);
    Frames(20, 0.15);
    EXPECT_FALSE(flow->IsRunning(fade));
    EXPECT_GE(Music().Volume(), c.lowest);
    EXPECT_LE(Music().Volume(), c.highest + 1e-6f);
  }
}

// Even with the volume already at its target, the routine is still running when the call returns
// and ends with the next frame. Code that waits on the handle must allow for that frame.
TEST_F(FlowMusicTest, FadeThatHasNothingToDoEndsAfterOneFrame) {
  Frame();
  Reset(0.5f);
  const engine::RoutineHandle fade = MenuManagerTestAccess::StartFade(*flow, true);
  EXPECT_TRUE(flow->IsRunning(fade));
  Frame();
  EXPECT_FALSE(flow->IsRunning(fade));
  EXPECT_EQ(Music().Volume(), 0.5f);
}

TEST_F(FlowMusicTest, FadesStandStillWhilePaused) {
  Frame();
  Reset(0.2f);
  Tap(Key::Escape);
  Frame();
  ASSERT_EQ(engine::Time::TimeScale(), 0.f);
  // Started while paused: the fade exists and counts as running, but frames scaled by 0 add
  // nothing to the volume.
  const engine::RoutineHandle fade = MenuManagerTestAccess::StartFade(*flow, true);
  const float before = Music().Volume();
  Frames(30);
  EXPECT_EQ(Music().Volume(), before);
  EXPECT_TRUE(flow->IsRunning(fade));
  flow->PausePressed();
  // 60 frames make 1 s, and the way from 0.2 to 0.5 needs about 0.3 s.
  Frames(60);
  EXPECT_FALSE(flow->IsRunning(fade));
  EXPECT_GE(Music().Volume(), 0.5f);
}

TEST_F(FlowMusicTest, LoadLevelStopsEveryFade) {
  Frame();
  Reset(0.f);
  const engine::RoutineHandle fade = MenuManagerTestAccess::StartFade(*flow, true);
  flow->LoadLevel(4);
  // Checked before another frame runs, so the fade is stopped inside LoadLevel. The load itself
  // must survive that stop, as the level number reaches 4 one frame later.
  EXPECT_FALSE(flow->IsRunning(fade));
  Frame();
  EXPECT_EQ(flow->_LevelNumber, 4) << "the load takes the number at the end of its first frame";
}

}  // namespace

namespace {

// ---- level loading without content: the checkpoint rule and the missing template ----

TEST_F(FlowFixture, LoadingAnotherLevelClearsThePreviousLevelsCheckpointNotTheRequestedOnes) {
  Frame();
  StoreCheckpoint(*store, 3);
  StoreCheckpoint(*store, 5);
  // The current level is 3, so this leaves it for another. The rule clears the checkpoint of the
  // level being left; reloading the same level, as the R key does, keeps it.
  flow->LoadLevel(5);
  Frame();
  EXPECT_FALSE(store->Has(game::ProgressKeys::CheckPoint(3)));
  EXPECT_FALSE(store->Has(game::ProgressKeys::CheckPointTime(3)));
  EXPECT_TRUE(store->Has(game::ProgressKeys::CheckPoint(5))) << "the requested level keeps its checkpoint";
  EXPECT_EQ(flow->_LevelNumber, 5);
}

TEST_F(FlowFixture, AMissingLevelTemplateLogsOnceAndGoesBackToTheLevelSelect) {
  Frame();
  // Capture starts after the first frame, so lines from start-up are not in it.
  engine::LogCapture log;
  flow->LoadLevel(7);
  // Three seconds of frames, enough to show that the message is not repeated while the flow goes
  // on running.
  Frames(3 * 60);
  int lines = 0;
  for (const engine::LogLine& line : log.Lines())
    lines += line.text.find("no level template \"Level7\"") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(Shown(flow->_LevelSelect));
  EXPECT_FALSE(Shown(flow->_LoadScreen));
  EXPECT_FALSE(PlayRunning());
}

}  // namespace
