// The end of a run, as the flow controller handles it: the crash sequence and its automatic
// restart, the restart buttons (short and long press), the finish, and moving on to the next
// level (also after a paid-out rewarded video).

#include "game/flow/RunSession.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Time.h"
#include "engine/store/Store.h"
#include "game/flow/FlowScreens.h"
#include "game/flow/MenuManager.h"
#include "game/flow/ProgressKeys.h"
#include "game/flow/Readouts.h"
#include "game/flow/Settings.h"
#include "game/ghost/PlayButton.h"
#include "game/progress/ProgressStore.h"
#include "game/runs/RecordBook.h"
#include "game/runs/RunFile.h"

namespace game {
namespace {

using flow::FrameStep;
using flow::PlayOnce;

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

// ---- during play ----

void RunSession::AdvanceTimer() {
  m_flow._LevelTimer += engine::Time::DeltaTime();
  if (m_flow._TimeLabel) m_flow._TimeLabel->SetText(TimeReadout(m_flow._LevelTimer));
  if (m_finish && m_player && m_flow._DistanceLabel)
    m_flow._DistanceLabel->SetText(DistanceReadout(m_finish->Position(), m_player->Position()));
}

void RunSession::SetReadoutTargets(engine::Transform* finish, engine::Transform* player) {
  m_finish = finish;
  m_player = player;
}

void RunSession::ShowReadouts() {
  if (m_finish && m_player && m_flow._DistanceLabel)
    m_flow._DistanceLabel->SetText(DistanceReadout(m_finish->Position(), m_player->Position()));
  SetLabel(m_flow._TimeLabel, TimeReadout(m_flow._LevelTimer));
}

// ---- crash ----

void RunSession::Crashed() {
  if (m_flow.m_states.PauseShown() || m_flow._Crashed) return;
  m_flow._Crashed = true;
  m_flow.StartRoutine(CrashRoutine());
}

engine::Routine RunSession::CrashRoutine() {
  MenuManager& f = m_flow;
  ++m_deathCount;
  if (f._CameraShake) f._CameraShake->DoShake(MenuManager::kCrashShake);
  f.m_states.BeginCrash();
  PlayOnce(f._SFXSource, f._CrashedClip);
  engine::Time::SetTimeScale(MenuManager::kCrashTimeScale);

  // Slow motion: the scaled step shrinks with the scale, so the scale decays about as
  // 0.8 e^(-t/2) in real time and reaches 0.3 after about 2 s.
  while (engine::Time::TimeScale() > MenuManager::kSlowMotionFloor) {
    engine::Time::SetTimeScale(engine::Time::TimeScale() - MenuManager::kSlowMotionRate * FrameStep());
    co_await engine::WaitEndOfFrame();
  }

  f.m_states.ShowCrashScreen(f.m_adverts.RewardAdReady());
  if (f._PlayButton) f._PlayButton->StopRecording(false);
  // With the quick restart the countdown is short: the restart comes half a second on.
  const float countdown =
      Settings::Current().quickRestart ? MenuManager::kQuickCrashCountdownSeconds : MenuManager::kCrashCountdownSeconds;
  SetLabel(f._CrashedLabel, CountdownText(countdown));
  f.m_adverts.ShowInterstitial();

  // The countdown runs in real time: the game itself still runs slowed.
  float c = countdown;
  for (;;) {
    if (f.m_states.SkipOffered() || engine::Input::AnyKey()) {
      c = 0.f;
      f.m_states.ShowCrashChoices();
      co_await engine::WaitNextFrame();
      co_return;
    }
    SetLabel(f._CrashedLabel, CountdownText(c));
    c -= engine::Time::UnscaledDeltaTime();
    if (c <= MenuManager::kCrashRestartAt) {
      f.RestartLevel();  // the checkpoint stays: the restart is at the last one
      co_return;
    }
    co_await engine::WaitEndOfFrame();
  }
}

// ---- restarts ----

void RunSession::Restart() { m_flow.RestartLevel(); }

void RunSession::RestartCourse() {
  DeleteCheckpoint();
  m_flow.RestartLevel();
}

void RunSession::RestartButtonStart() { m_restartTimer = 0.f; }

void RunSession::RestartButtonEnd() {
  if (m_restartTimer >= 1.f) DeleteCheckpoint();
  m_flow.RestartLevel();
  m_restartTimer = -1.f;
}

void RunSession::TickRestartTimer() {
  if (m_restartTimer < 0.f) return;
  m_restartTimer += engine::Time::DeltaTime();
  if (m_restartTimer > 1.f) {
    m_restartTimer = -1.f;
    DeleteCheckpoint();
    m_flow.RestartLevel();
  }
}

// ---- finish and next level ----

void RunSession::UnlockNextLevel() {
  engine::Store& store = ProgressStore(m_flow.GetScene());
  if (m_flow._LevelNumber >= ProgressKeys::ReadLevelMax(store)) {
    store.WriteInt(ProgressKeys::kLevelMax, m_flow._LevelNumber + 1);
    store.Save();
  }
}

void RunSession::Finished() {
  MenuManager& f = m_flow;
  // The unlock, the cleared checkpoint, the best time and its run: one save, all or nothing.
  engine::Store::Transaction save(ProgressStore(m_flow.GetScene()));
  UnlockNextLevel();
  f.m_states.Finish();
  DeleteCheckpoint();

  engine::Store& store = ProgressStore(m_flow.GetScene());
  AddToRecordBook(store, f._LevelNumber, f._LevelTimer);
  const std::string bestKey = ProgressKeys::Best(f._LevelNumber);
  const float previousBest = store.ReadFloat(bestKey, 0.f);
  if (!store.Has(bestKey) || f._LevelTimer < previousBest) {
    store.WriteFloat(bestKey, f._LevelTimer);
    store.Save();
    // The record run becomes the level's best run, which later attempts race. A run resumed at a
    // checkpoint was recorded from there only, so it would start the ghost part-way: kept out.
    if (f._PlayButton && !store.Has(ProgressKeys::kCurrentCheckpoint)) f._PlayButton->StopRecording(true);
  }
  std::string text = "YOUR TIME: " + (f._TimeLabel ? f._TimeLabel->GetText() : std::string());
  if (previousBest != 0.f) text += "\nBEST Time: " + TimeReadout(previousBest);
  SetLabel(f._WinLabel, text);
  PlayOnce(f._SFXSource, f._WinClip);
}

void RunSession::LoadNextLevel(bool finished) {
  MenuManager& f = m_flow;
  engine::Store::Transaction save(ProgressStore(m_flow.GetScene()));  // the cleared checkpoint and the unlock
  DeleteCheckpoint();
  f.m_states.LeaveRunEnd();
  UnlockNextLevel();  // a skipped level counts as passed
  ++f._LevelNumber;
  if (f._LevelNumber > MenuManager::kLastLevel) {
    f._LevelNumber = MenuManager::kLastLevel;
    f.m_states.CoverView();
    f.LoadLevelSelect();
  } else {
    f.LoadLevel(f._LevelNumber);
  }
  if (!finished) f.m_adverts.ShowInterstitial();
}

// ---- progress ----

void RunSession::DeleteCheckpoint() {
  m_deathCount = 0;
  engine::Store& store = ProgressStore(m_flow.GetScene());
  store.Delete(ProgressKeys::kRecordingDistance);
  store.Delete(ProgressKeys::kRecording);
  store.Delete(ProgressKeys::kCurrentTime);
  store.Delete(ProgressKeys::CheckPoint(m_flow._LevelNumber));
  store.Delete(ProgressKeys::CheckPointTime(m_flow._LevelNumber));
  store.Save();
}

}  // namespace game
