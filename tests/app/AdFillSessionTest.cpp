// The adverts' fill over a whole session, as a player who keeps crashing meets it in a window:
// at the window's default (after:60) most crashes restart by themselves, because a rewarded
// video not taken is withdrawn and the next takes longer to come; at --ads ready every crash
// offers SKIP LEVEL, and taking it moves on to the next level.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunRidgerun.h"

namespace {

using testsupport::ReadAll;
using testsupport::RunRidgerunIn;
using testsupport::TempDir;

// One crash a minute on level 1: throttle and a lean back flip the vehicle about 1.7 s after
// they go down; the keys are let go before the rider lands, so the crash screen can count down.
// Then, as a player would: RESTART on the crash sub-screen if it shows (a video on offer), close
// an interstitial if one shows, and tap at "Tap To Start" once the level has loaded again.
// `skipAt`: when the player presses SKIP LEVEL instead (0: never).
std::string CrashEveryMinute(int crashes, double skipAt = 0.0) {
  std::ostringstream s;
  s << "3.0 tap 640 360\n";
  for (int k = 0; k < crashes; ++k) {
    const int t = 60 * k;
    s << t + 5 << " keydown Up\n" << t + 5 << " keydown Left\n";
    s << t + 6.9 << " keyup Up\n" << t + 6.9 << " keyup Left\n";
    if (skipAt > t && skipAt < t + 60) {  // the video then plays to its end
      s << skipAt << " click Canvas/CrashedScreen/SkipLevel\n";
      continue;
    }
    s << t + 10 << " click Canvas/CrashedScreen/CrashedSubScreen/Restart\n";
    s << t + 12 << " click AdCard/Panel/Close\n";
    s << t + 15 << " tap 640 360\n";
  }
  return s.str();
}

struct CrashScreens {
  int shown = 0;      ///< crash screens
  int automatic = 0;  ///< of them, restarted by the countdown (no sub-screen before the reload)
  int offered = 0;    ///< of them, with SKIP LEVEL shown
};

CrashScreens Count(const std::string& trace) {
  CrashScreens c;
  bool onCrash = false, sub = false;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const std::string screens = line.substr(line.find("\"screens\":"), 120);
    const bool crash = screens.find("\"_CrashedScreen\"") != std::string::npos;
    if (crash && !onCrash) {
      ++c.shown;
      sub = false;
      if (screens.find("\"_SkipLevel\"") != std::string::npos) ++c.offered;
    }
    if (crash && screens.find("\"_CrashedSubScreen\"") != std::string::npos) sub = true;
    if (onCrash && !crash && screens.find("\"_LoadScreen\"") != std::string::npos && !sub) ++c.automatic;
    onCrash = crash;
  }
  return c;
}

TEST(AdFillSession, TenCrashesInTenMinutesAtTheWindowsDefaultMostlyRestartByThemselves) {
  TempDir dir("ridgerun-ad-fill");
  std::ofstream(dir / "session.txt") << CrashEveryMinute(10);
  // Frames of 1/20 s: the physics steps as ever, the session takes a few seconds.
  const auto r =
      RunRidgerunIn(dir.Path(), {"--ride", "1", "--headless", "--ads", "after:60", "--frame-time", "0.05", "--seconds",
                                 "600", "--script", "session.txt", "--trace", "trace.jsonl", "--log", "log.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream log(ReadAll(dir / "log.txt"));
  int crashes = 0;
  for (std::string line; std::getline(log, line);) crashes += line.find("[vehicle] Crashed with ") != std::string::npos;
  EXPECT_EQ(crashes, 10);
  const CrashScreens c = Count(ReadAll(dir / "trace.jsonl"));
  EXPECT_EQ(c.shown, 10);
  EXPECT_GE(c.automatic, 7) << c.offered << " crashes offered a video";
  EXPECT_EQ(c.automatic + c.offered, c.shown);
}

TEST(AdFillSession, WithVideosReadyEveryCrashOffersTheSkipAndTakingItLoadsTheNextLevel) {
  TempDir dir("ridgerun-ad-fill");
  std::ofstream(dir / "session.txt") << CrashEveryMinute(2, 69.5);
  const auto r =
      RunRidgerunIn(dir.Path(), {"--ride", "1", "--headless", "--ads", "ready", "--frame-time", "0.05", "--seconds",
                                 "80", "--script", "session.txt", "--trace", "trace.jsonl", "--log", "log.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  const CrashScreens c = Count(ReadAll(dir / "trace.jsonl"));
  EXPECT_EQ(c.shown, 2);
  EXPECT_EQ(c.offered, 2);
  EXPECT_EQ(c.automatic, 0);
  const std::string log = ReadAll(dir / "log.txt");
  EXPECT_NE(log.find("[ads] HandleRewardBasedVideoRewarded"), std::string::npos) << "the video watched pays out";
}

}  // namespace
