// The end of a run, as the flow controller handles it: the crash sequence and its automatic
// restart, the restart buttons (short and long press), the finish, and moving on to the next
// level (also after a paid-out rewarded video).

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Time.h"
#include "engine/store/Store.h"
#include "game/ads/AdsManager.h"
#include "game/flow/FlowScreens.h"
#include "game/flow/MenuManager.h"
#include "game/flow/ProgressKeys.h"
#include "game/flow/Readouts.h"
#include "game/ghost/PlayButton.h"
#include "game/runs/RecordBook.h"
#include "game/runs/RunFile.h"

namespace game {
namespace {

using flow::FrameStep;
using flow::Hide;
using flow::IsShown;
using flow::PlayOnce;
using flow::Show;

void ShowLabel(const engine::Ref<engine::TextLabel>& label, bool shown) {
  if (label) label->GetGameObject().SetActive(shown);
}

void SetLabel(const engine::Ref<engine::TextLabel>& label, const std::string& text) {
  if (label) label->SetText(text);
}

// "Restarting from last checkpoint in N seconds\nTap For More", N the countdown rounded to the
// nearest whole second, halves to the even neighbour.
std::string CountdownText(float seconds) {
  const long whole = std::lrint(seconds);
  return "Restarting from last checkpoint in " + std::to_string(whole) + " seconds\n" + "Tap For More";
}

// Every finish goes into the level's record book (its best ten, with the date).
void AddToRecordBook(engine::Store& store, int level, float seconds) {
  const std::string key = ProgressKeys::Records(level);
  std::vector<RecordEntry> book = ParseRecordBook(store.ReadText(key, {}));
  if (AddRecord(book, {seconds, UtcNowText()}) == 0) return;
  store.WriteText(key, RecordBookText(book));
  store.Save();
}

}  // namespace

// ---- crash ----

void MenuManager::Crashed() {
  if (IsShown(_PausedScreen) || _Crashed) return;
  _Crashed = true;
  StartRoutine(CrashRoutine());
}

engine::Routine MenuManager::CrashRoutine() {
  ++_DeathCount;
  Hide(_CrashedSubScreen);
  Hide(_SkipLevel);
  if (_CameraShake) _CameraShake->DoShake(kCrashShake);
  ShowLabel(_CrashedLabel, false);
  Hide(_GameScreen1);
  Hide(_GameScreen2);
  PlayOnce(_SFXSource, _CrashedClip);
  engine::Time::SetTimeScale(kCrashTimeScale);

  // Slow motion: the scaled step shrinks with the scale, so the scale decays about as
  // 0.8 e^(-t/2) in real time and reaches 0.3 after about 2 s.
  while (engine::Time::TimeScale() > kSlowMotionFloor) {
    engine::Time::SetTimeScale(engine::Time::TimeScale() - kSlowMotionRate * FrameStep());
    co_await engine::WaitEndOfFrame();
  }

  Show(_CrashedScreen);
  if (_PlayButton) _PlayButton->StopRecording(false);
  ShowLabel(_CrashedLabel, true);
  SetLabel(_CrashedLabel, CountdownText(kCrashCountdownSeconds));
  if (RewardAdReady()) Show(_SkipLevel);
  ShowInterstitialAd();

  // The countdown runs in real time: the game itself still runs slowed.
  float c = kCrashCountdownSeconds;
  for (;;) {
    if (IsShown(_SkipLevel) || engine::Input::AnyKey()) {
      c = 0.f;
      Show(_CrashedSubScreen);
      ShowLabel(_CrashedLabel, false);
      co_await engine::WaitNextFrame();
      co_return;
    }
    SetLabel(_CrashedLabel, CountdownText(c));
    c -= engine::Time::UnscaledDeltaTime();
    if (c <= kCrashRestartAt) {
      LoadLevel(_LevelNumber);  // the checkpoint stays: the restart is at the last one
      co_return;
    }
    co_await engine::WaitEndOfFrame();
  }
}

// ---- restarts ----

void MenuManager::Restart() { LoadLevel(_LevelNumber); }

void MenuManager::PlayAgain() { LoadLevel(_LevelNumber); }

void MenuManager::RestartCourse() {
  DeleteCheckpoint();
  LoadLevel(_LevelNumber);
}

void MenuManager::RestartButtonStart() { _RestartTimer = 0.f; }

void MenuManager::RestartButtonEnd() {
  if (_RestartTimer >= 1.f) DeleteCheckpoint();
  LoadLevel(_LevelNumber);
  _RestartTimer = -1.f;
}

// ---- finish and next level ----

void MenuManager::UnlockNextLevel() {
  engine::Store& store = engine::Store::Current();
  if (_LevelNumber >= store.ReadInt(ProgressKeys::kLevelMax, 0)) {
    store.WriteInt(ProgressKeys::kLevelMax, _LevelNumber + 1);
    store.Save();
  }
}

void MenuManager::Finished() {
  UnlockNextLevel();
  Hide(_GameScreen1);
  Hide(_GameScreen2);
  Show(_WinScreen);
  DeleteCheckpoint();

  engine::Store& store = engine::Store::Current();
  AddToRecordBook(store, _LevelNumber, _LevelTimer);
  const std::string bestKey = ProgressKeys::Best(_LevelNumber);
  const float previousBest = store.ReadFloat(bestKey, 0.f);
  if (!store.Has(bestKey) || _LevelTimer < previousBest) {
    store.WriteFloat(bestKey, _LevelTimer);
    store.Save();
    // The record run becomes the level's best run, which later attempts race. A run resumed at a
    // checkpoint was recorded from there only, so it would start the ghost part-way: kept out.
    if (_PlayButton && !store.Has(ProgressKeys::kCurrentCheckpoint)) _PlayButton->StopRecording(true);
  }
  std::string text = "YOUR TIME: " + (_TimeLabel ? _TimeLabel->GetText() : std::string());
  if (previousBest != 0.f) text += "\nBEST Time: " + TimeReadout(previousBest);
  SetLabel(_WinLabel, text);
  PlayOnce(_SFXSource, _WinClip);
}

void MenuManager::LoadNextLevelButtonPress() { LoadNextLevel(true); }

void MenuManager::LoadNextLevel(bool finished) {
  DeleteCheckpoint();
  Hide(_CrashedScreen);
  Hide(_WinScreen);
  UnlockNextLevel();  // a skipped level counts as passed
  ++_LevelNumber;
  if (_LevelNumber > kLastLevel) {
    _LevelNumber = kLastLevel;
    if (_Overlay) {
      _Overlay->GetGameObject().SetActive(true);
      _Overlay->SetAlpha(0.01f);
      _Overlay->CrossFadeAlpha(1.f, 0.f, false);
    }
    LoadLevelSelect();
  } else {
    LoadLevel(_LevelNumber);
  }
  if (!finished) ShowInterstitialAd();
}

void MenuManager::SkipLevel() { WatchRewardAd(); }

void MenuManager::ScorePostedCallback(long long /*l*/, const std::string& /*e*/) {}

// ---- the ad manager ----

bool MenuManager::RewardAdReady() const {
  const AdsManager* ads = AdsManager::Instance.Get();
  return ads && ads->GetRewardAdReady();
}

void MenuManager::ShowInterstitialAd() {
  if (AdsManager* ads = AdsManager::Instance.Get()) ads->ShowInterstitial();
}

void MenuManager::WatchRewardAd() {
  if (AdsManager* ads = AdsManager::Instance.Get()) ads->WatchRewardAdPressed();
}

std::vector<std::string> MenuManager::OtherEditionTitles() const {
  std::vector<std::string> titles;
  for (size_t i = 0; i < _SubTitles.size(); ++i)
    if (static_cast<int>(i) != EditionIndex()) titles.push_back(_SubTitles[i]);
  return titles;
}

}  // namespace game
