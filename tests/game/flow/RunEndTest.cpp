// The end of a run on the flow's side: the crash sequence (slow motion, crash screen, countdown
// in real time, automatic restart, or the crash sub-screen when the player touches anything),
// the finish with its best time, and moving on to the next level.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlowFixture.h"
#include "engine/scene/Time.h"
#include "engine/ui/Image.h"
#include "game/camera/CameraShake.h"
#include "game/flow/ProgressKeys.h"

namespace {

using engine::Key;
using game::MenuManager;
using game::MenuManagerTestAccess;
namespace K = game::ProgressKeys;

// Each test starts with a flow controller that has its crash, win and overlay objects attached,
// and with a vehicle in the scene. The level under test is 3 unless a test sets another.
class RunEndTest : public flowtest::FlowFixture {
protected:
  void SetUp() override {
    BuildFlow([this](MenuManager& m) {
      m._CrashedScreen = Screen("CrashedScreen", false);
      // This screen and the skip button start out shown, so that the crash test can prove that
      // Crashed hides them.
      m._CrashedSubScreen = Screen("CrashedSubScreen", true);
      m._SkipLevel = Screen("SkipLevel", true);
      m._CrashedLabel = Label("CrashedLabel", *m._CrashedScreen);
      m._WinScreen = Screen("WinScreen", false);
      m._WinLabel = Label("WinLabel", *m._WinScreen);
      engine::GameObject& overlay = scene.CreateObject("Overlay");
      overlay.AddComponent<engine::RectTransform>();
      m._Overlay = &overlay.AddComponent<engine::Image>();
      // The overlay starts inactive, so finding it active later means that the flow turned it on.
      overlay.SetActive(false);
      engine::GameObject& camera = scene.CreateObject("Main Camera");
      m._CameraShake = &camera.AddComponent<game::CameraShake>();
    });
    BuildVehicle();
    Frame();
  }

  std::string CrashText() const { return flow->_CrashedLabel->GetText(); }
  // Looks at the label's own flag, not its screen's, because the label can be hidden while the
  // crash screen stays up.
  bool LabelShown() const { return flow->_CrashedLabel->GetGameObject().ActiveSelf(); }
};

TEST_F(RunEndTest, CrashSlowsTimeThenCountsDownInRealTimeAndRestarts) {
  engine::LogCapture log;
  flow->Crashed();
  EXPECT_TRUE(flow->_Crashed);
  EXPECT_EQ(MenuManagerTestAccess::DeathCount(*flow), 1);
  EXPECT_FALSE(Shown(flow->_GameScreen1) || Shown(flow->_GameScreen2));
  EXPECT_FALSE(Shown(flow->_CrashedSubScreen) || Shown(flow->_SkipLevel));
  EXPECT_FALSE(LabelShown());
  EXPECT_TRUE(flow->_CameraShake->Shaking);
  // The scale drops to 0.8 at once. The band down to 0.79 leaves room for a first small step of
  // the slow motion.
  EXPECT_LE(engine::Time::TimeScale(), 0.8f);
  EXPECT_GT(engine::Time::TimeScale(), 0.79f);

  // Slow motion until the scale reaches 0.3, about 2 s of real time.
  int frames = 0;
  // The cap of 600 frames turns a sequence that never ends into a failed check instead of a hang.
  while (!Shown(flow->_CrashedScreen) && frames < 600) {
    Frame();
    ++frames;
  }
  // Frames are counted at their unscaled length, so this measures real time although game time is
  // slowed.
  EXPECT_NEAR(frames * flowtest::kFrame, 1.96, 0.1);
  // The crash screen appears at the first step that reaches 0.3 or less, and a step is smaller
  // than 0.01, so the scale lies just under 0.3.
  EXPECT_LE(engine::Time::TimeScale(), 0.3f);
  EXPECT_GT(engine::Time::TimeScale(), 0.29f);
  EXPECT_TRUE(LabelShown());
  EXPECT_FALSE(Shown(flow->_SkipLevel)) << "no advert is ready";

  // The countdown: 3, 2, 1, then the restart 2.5 s of real time after the crash screen.
  std::vector<std::string> shownNumbers;
  int countdownFrames = 0;
  while (!LoadingShown() && countdownFrames < 600) {
    const std::string text = CrashText();
    // The words before the number, "Restarting from last checkpoint in ", are 35 characters long,
    // so the number starts at index 35 and ends before the next space: "3 seconds" gives "3". A
    // changed wording needs a new offset, and a text shorter than 35 characters makes substr
    // throw.
    const std::string number = text.substr(35, text.find(' ', 35) - 35);
    // Only changes are kept, so the many frames that show the same number count once.
    if (shownNumbers.empty() || shownNumbers.back() != number) shownNumbers.push_back(number);
    Frame();
    ++countdownFrames;
  }
  EXPECT_EQ(shownNumbers, (std::vector<std::string>{"3", "2", "1"}));
  // The text still says 1 when the load starts; the countdown never shows a 0.
  EXPECT_EQ(CrashText(), "Restarting from last checkpoint in 1 seconds\nTap For More");
  // The restart can only happen on a whole frame, so the tolerance is one and a half frames.
  EXPECT_NEAR(countdownFrames * flowtest::kFrame, 2.5, 1.5 * flowtest::kFrame);
  EXPECT_TRUE(LoadingShown()) << "the level reloads";
  EXPECT_EQ(flow->_LevelNumber, 3);
  EXPECT_FALSE(Shown(flow->_CrashedSubScreen));
}

TEST_F(RunEndTest, ATouchDuringTheCountdownShowsTheSubScreenAndNothingRestarts) {
  engine::LogCapture log;
  flow->Crashed();
  while (!Shown(flow->_CrashedScreen)) Frame();
  // The touch arrives while the countdown is already running, unlike the held key in the next
  // test.
  Frames(30);
  scene.Input().Queue({engine::InputEvent::Type::TouchDown, Key::None, 1, {640.f, 360.f}});
  Frame();
  EXPECT_TRUE(Shown(flow->_CrashedSubScreen));
  EXPECT_FALSE(LabelShown());
  scene.Input().Queue({engine::InputEvent::Type::TouchUp, Key::None, 1, {640.f, 360.f}});
  // Waits well past the end of the countdown, so that a restart still pending would be seen.
  Frames(5 * 60);
  EXPECT_FALSE(Shown(flow->_LoadScreen)) << "nothing restarts";
  EXPECT_TRUE(Shown(flow->_CrashedScreen));
}

TEST_F(RunEndTest, KeyHeldWhenTheCrashScreenAppearsStopsTheCountdownAtOnce) {
  engine::LogCapture log;
  // The key goes down before the crash and is never released, so it is the held state that stops
  // the countdown, not a new press.
  KeyDown(Key::Up);
  flow->Crashed();
  while (!Shown(flow->_CrashedScreen)) Frame();
  EXPECT_TRUE(Shown(flow->_CrashedSubScreen));
  Frames(4 * 60);
  EXPECT_FALSE(Shown(flow->_LoadScreen)) << "nothing restarts";
}

TEST_F(RunEndTest, CrashWhilePausedOrTwiceIsHandledOnce) {
  flow->PausePressed();
  flow->Crashed();
  EXPECT_FALSE(flow->_Crashed);
  // A crash that arrives while paused is ignored: time stays at 0 and no slow motion begins.
  EXPECT_EQ(engine::Time::TimeScale(), 0.f);
  // The second press resumes play, so the next crash counts.
  flow->PausePressed();
  flow->Crashed();
  flow->Crashed();
  Frame();
  // Two calls in one frame and a third one frame later still make a single death.
  flow->Crashed();
  EXPECT_EQ(MenuManagerTestAccess::DeathCount(*flow), 1);
}

// ---- finish ----

TEST_F(RunEndTest, FinishKeepsTheBestStrictlyLowerTimeAndShowsTheOneBeforeThisRun) {
  struct Run {
    float time;
    const char* text;
    float bestAfter;
  };
  // The runs build on each other: each starts from the best time the one before left in the store.
  // The first finds none, so its text has no BEST line. The fourth, 61.5 s, beats 65.43 s but
  // still shows 01:05:43, because the text uses the record from before the run; the fifth then
  // shows 01:01:50.
  const Run runs[] = {
      {65.43f, "YOUR TIME: 01:05:43", 65.43f},
      {65.43f, "YOUR TIME: 01:05:43\nBEST Time: 01:05:43", 65.43f},  // a tie keeps the first
      {70.f, "YOUR TIME: 01:10:00\nBEST Time: 01:05:43", 65.43f},
      {61.5f, "YOUR TIME: 01:01:50\nBEST Time: 01:05:43", 61.5f},  // shows the record just beaten
      {62.f, "YOUR TIME: 01:02:00\nBEST Time: 01:01:50", 61.5f},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.text);
    // Puts the screens back as they are during play, so each pass proves that Finished switches
    // them.
    flow->_GameScreen1->SetActive(true);
    flow->_GameScreen2->SetActive(true);
    flow->_WinScreen->SetActive(false);
    flow->_LevelTimer = run.time;
    // A frame of zero length refreshes the label without adding to the timer set above.
    Frame(0.0);  // the time label shows the run's time
    // Written anew on each pass, because finishing removes it.
    store->WriteText(K::CheckPoint(3), "CheckPoint (1)");
    flow->Finished();
    EXPECT_EQ(flow->_WinLabel->GetText(), run.text);
    EXPECT_FLOAT_EQ(store->ReadFloat(K::Best(3)), run.bestAfter);
    EXPECT_TRUE(Shown(flow->_WinScreen));
    EXPECT_FALSE(Shown(flow->_GameScreen1) || Shown(flow->_GameScreen2));
    EXPECT_FALSE(store->Has(K::CheckPoint(3)));
    // The result is saved by Finished itself and does not wait for a later save.
    EXPECT_FALSE(store->HasUnsavedChanges());
  }
  // Level 3 was finished five times, yet the highest level is 4: it is derived from the level
  // number, not counted up per finish.
  EXPECT_EQ(store->ReadInt(K::kLevelMax), 4);
}

TEST_F(RunEndTest, FinishUnlocksOnlyPastTheHighestLevel) {
  // Finishing level 3 would open level 4, which is below the stored 7 and must not replace it.
  store->WriteInt(K::kLevelMax, 7);
  flow->Finished();
  EXPECT_EQ(store->ReadInt(K::kLevelMax), 7);
}

// ---- next level ----

TEST_F(RunEndTest, NextLevelUnlocksClearsTheOldCheckpointAndLoadsTheNextOne) {
  store->WriteText(K::CheckPoint(3), "CheckPoint (1)");
  // Two checkpoints are stored to tell the cases apart: the level being left loses its own, the
  // level being entered keeps it.
  store->WriteText(K::CheckPoint(4), "CheckPoint (2)");
  flow->_CrashedScreen->SetActive(true);
  engine::LogCapture log;
  flow->LoadNextLevelButtonPress();
  Frame();
  EXPECT_EQ(flow->_LevelNumber, 4);
  EXPECT_EQ(store->ReadInt(K::kLevelMax), 4);
  EXPECT_FALSE(store->Has(K::CheckPoint(3)));
  EXPECT_TRUE(store->Has(K::CheckPoint(4)));
  EXPECT_FALSE(Shown(flow->_CrashedScreen));
  EXPECT_TRUE(LoadingShown());
}

TEST_F(RunEndTest, NextLevelAfterTheLastGoesToTheLevelSelect) {
  flow->_LevelNumber = 10;
  store->WriteInt(K::kLevelMax, 10);
  engine::LogCapture log;
  flow->LoadNextLevel(true);
  // Level 10 is the last, so the current number stays while the stored highest level still rises
  // to 11.
  EXPECT_EQ(flow->_LevelNumber, 10);
  EXPECT_EQ(store->ReadInt(K::kLevelMax), 11);
  EXPECT_FALSE(LoadingShown());
  EXPECT_TRUE(Shown(flow->_LevelSelect));
  EXPECT_TRUE(flow->_Overlay->GetGameObject().ActiveSelf());
  Frame();
  EXPECT_FLOAT_EQ(flow->_Overlay->GetAlpha(), 1.f);  // opaque at once
}

}  // namespace
