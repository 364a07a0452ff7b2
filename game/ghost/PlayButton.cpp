#include "game/ghost/PlayButton.h"

#include <cmath>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/store/Store.h"
#include "game/ghost/GhostHost.h"
#include "game/ghost/RecordingText.h"
#include "game/ghost/VectorText.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/ProgressStore.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace game {
namespace {

int LevelNumber(const engine::Scene* scene) {
  const GhostHost* host = GhostHost::Current(scene);
  return host ? host->LevelNumber() : 0;
}

// How far along the course the vehicle got: the x of its body (of its object when it has none).
float BodyX(const Motorcycle_Controller& vehicle) {
  if (const engine::Rigidbody* body = vehicle.body.Get()) return body->GetTransform().Position().x;
  return vehicle.GetTransform().Position().x;
}

// Whole seconds of a recording: frame count / frame rate in integer division.
float WholeSeconds(const Recording& recording) {
  if (recording.frameRate <= 0) return 0.f;
  const auto whole = recording.FrameCount() / recording.frameRate;  // whole seconds, by design
  return static_cast<float>(whole);
}

}  // namespace

void PlayButton::Reflect(engine::TypeBuilder<PlayButton>& t) {
  t.Field("playbackCharacterTemplate", &PlayButton::playbackCharacterTemplate);
  t.Field("playerVCR", &PlayButton::playerVCR);
  t.Field("isRecording", &PlayButton::isRecording);
  t.Field("recordingStartRot", &PlayButton::recordingStartRot);
  t.Field("isPlaying", &PlayButton::isPlaying);
  t.Field("curPlayer", &PlayButton::curPlayer);
  t.Field("raceGapLabel", &PlayButton::raceGapLabel);
  t.Operation("StartRecording", &PlayButton::StartRecording);
  t.Operation("StartPlay", &PlayButton::StartPlay);
  t.Operation("StopRecording", &PlayButton::StopRecording);
  t.Operation("SavePlayTime", &PlayButton::SavePlayTime);
  t.Operation("RemoveGhost", &PlayButton::RemoveGhost);
}

RIDGERUN_DEFINE_COMPONENT(PlayButton)

bool PlayButton::BindPlayerRecorder() {
  Motorcycle_Controller* vehicle = Motorcycle_Controller::In(GetScene());
  if (!vehicle) return false;
  playerVCR = vehicle->GetGameObject().GetComponentInChildren<Recorder>();
  return static_cast<bool>(playerVCR);
}

void PlayButton::StartRecording() {
  if (playerVCR || !Motorcycle_Controller::In(GetScene())) return;
  if (!BindPlayerRecorder()) return;  // a vehicle without a recorder records nothing
  recordingStartRot = playerVCR->GetTransform().Rotation();
  playerVCR->NewRecording();
  isRecording = true;
}

void PlayButton::StopRecording(bool isBest) {
  Motorcycle_Controller* vehicle = Motorcycle_Controller::In(GetScene());
  if (!vehicle) return;
  engine::Log::Info("ghost", "StopRecording");
  if (!isRecording) {
    engine::Log::Info("ghost", "Not Recording Though");
    return;
  }
  if (!playerVCR) BindPlayerRecorder();
  if (Recorder* recorder = playerVCR.Get()) {
    recorder->Stop();
    const Recording recording = recorder->GetRecording();
    const float x = BodyX(*vehicle);
    engine::Store& store = ProgressStore(GetScene());
    const std::string text = RecordingToText(recording);
    // What the ghost player could not read back is never stored (an attempt longer than the
    // reader takes, a position that is not a number): the stored one stays.
    RecordingTextError problem;
    const bool readable = TextToRecording(text, &problem).has_value();
    if (!readable) {
      engine::Log::Warning(
          "ghost", "this attempt is not stored: its recording would not read back (" + problem.ToString() + ")");
    } else if (isBest) {
      const int level = LevelNumber(GetScene());
      store.WriteFloat(ProgressKeys::RecordingDistanceOf(level), x);
      store.WriteText(ProgressKeys::RecordingOf(level), text);
      store.WriteFloat(ProgressKeys::RecordingLengthOf(level), WholeSeconds(recording));
      store.Delete(ProgressKeys::kCurrentTime);
      store.Save();
    } else if (!store.Has(ProgressKeys::kRecordingDistance) || store.ReadFloat(ProgressKeys::kRecordingDistance) < x) {
      store.WriteFloat(ProgressKeys::kRecordingDistance, x);
      store.WriteText(ProgressKeys::kRecording, text);
      store.WriteFloat(ProgressKeys::kRecordingLength, WholeSeconds(recording));
      store.Save();
    }
  }
  isRecording = false;
  RemoveGhost();
}

void PlayButton::StartPlay() {
  engine::Log::Info("ghost", "StartPlay");
  if (!playerVCR) BindPlayerRecorder();
  if (isPlaying) {
    if (Recorder* ghost = curPlayer.Get()) ghost->Pause();
    isPlaying = false;
    return;
  }
  if (!m_ghost) {
    if (isRecording) StartRecording();
    StartRoutine(kPlayerRoutine, Player());
    return;
  }
  if (Recorder* ghost = curPlayer.Get()) ghost->Play();
  isPlaying = true;
}

void PlayButton::SavePlayTime() {
  if (!Motorcycle_Controller::In(GetScene())) return;
  if (!playerVCR) BindPlayerRecorder();
  engine::Log::Info("ghost", "SavePlayTime");
  if (!playerVCR) return;
  engine::Store& store = ProgressStore(GetScene());
  store.WriteFloat(ProgressKeys::kCurrentTime, playerVCR->CurrentTime());
  store.Save();
  if (m_race) ShowRaceGap();
}

void PlayButton::SetRace(std::optional<RaceRun> run) { m_race = std::move(run); }

std::optional<float> RecordingTimeAtX(const Recording& recording, float x) {
  if (recording.frameRate < 1) return std::nullopt;
  // Positions are synced a few times a second: the moment lies between the last synced place
  // short of x and the first one at or past it, taken as a steady ride between the two.
  std::optional<std::pair<int, float>> before;
  for (int i = 0; i < recording.FrameCount(); ++i) {
    const SyncedProperty* position = recording.frames[size_t(i)].FindProperty("position");
    if (!position || !position->property || position->property->empty()) continue;
    const float px = TextToVector(*position->property).x;
    if (px < x) {
      before = {i, px};
      continue;
    }
    float frame = static_cast<float>(i);
    if (before && px > before->second)
      frame = before->first + (i - before->first) * (x - before->second) / (px - before->second);
    return frame / static_cast<float>(recording.frameRate);
  }
  return std::nullopt;
}

// At a checkpoint of a race: how far ahead (-) or behind (+) the raced run the rider is, by the
// run timer against the moment the raced run got as far along the course.
void PlayButton::ShowRaceGap() {
  const GhostHost* host = GhostHost::Current(GetScene());
  Motorcycle_Controller* vehicle = Motorcycle_Controller::In(GetScene());
  if (!host || !vehicle || !raceGapLabel || m_race->level != host->LevelNumber()) return;
  const std::optional<float> ghostTime = RecordingTimeAtX(m_race->recording, BodyX(*vehicle));
  if (!ghostTime) return;
  // A checkpoint's trigger reports the rider a few frames running; the first report counts.
  const double now = engine::Time::UnscaledTime();
  if (now - m_gapShownAt < kRaceGapSeconds) return;
  m_gapShownAt = now;
  // The recorder runs a frame or two longer than the run timer; the gap is read on the timer.
  const float recorded = static_cast<float>(m_race->recording.FrameCount()) / m_race->recording.frameRate;
  const float gap = host->RunSeconds() - (*ghostTime - (recorded - m_race->seconds));
  const float shown = std::round(gap * 100.f) / 100.f;
  raceGapLabel->SetText((shown > 0.f ? "+" : shown < 0.f ? "-" : "") + engine::FormatFixed(std::fabs(shown), 2) + " s");
  raceGapLabel->GetGameObject().SetActive(true);
  engine::Log::Info("race gap at checkpoint: " + raceGapLabel->GetText());
  StopRoutine(kRaceGapRoutine);
  StartRoutine(kRaceGapRoutine, HideRaceGapLater());
}

engine::Routine PlayButton::HideRaceGapLater() {
  co_await engine::WaitRealtime(kRaceGapSeconds);
  if (raceGapLabel) raceGapLabel->GetGameObject().SetActive(false);
}

void PlayButton::RemoveGhost() {
  // The routine has to end first: left running, it would later destroy whatever ghost exists by
  // then.
  StopRoutine(kPlayerRoutine);
  isPlaying = false;
  DestroyGhost();
}

void PlayButton::DestroyGhost() {
  if (engine::GameObject* ghost = m_ghost.Get())
    if (engine::Scene* scene = ghost->GetScene()) scene->Destroy(*ghost);
  // Both references are cleared here so that StartPlay takes its no-ghost path from now on,
  // whenever the scene actually removes the object.
  m_ghost = nullptr;
  curPlayer = nullptr;
}

engine::Routine PlayButton::Player() {
  engine::Store& store = ProgressStore(GetScene());
  const int level = LevelNumber(GetScene());
  // A raced run of this level replaces the stored ghost; it plays to its end and stays there.
  const RaceRun* race = m_race && m_race->level == level ? &*m_race : nullptr;
  // The level's best run first, else the farthest unfinished attempt.
  std::string key = ProgressKeys::RecordingOf(level);
  std::string lengthKey = ProgressKeys::RecordingLengthOf(level);
  if (!race && !store.Has(key)) {
    key = ProgressKeys::kRecording;
    lengthKey = ProgressKeys::kRecordingLength;
    if (!store.Has(key)) co_return;  // nothing stored: no ghost
  }
  const std::string text = race ? std::string() : store.ReadText(key);

  // The checkpoint's moment is used once: a later start with no checkpoint passed begins at 0.
  float startTime = 0.f;
  if (store.Has(ProgressKeys::kCurrentTime)) {
    startTime = store.ReadFloat(ProgressKeys::kCurrentTime);
    engine::Log::Info("ghost", "currentTime = " + engine::FormatFloat(startTime));
  }
  store.Delete(ProgressKeys::kCurrentTime);
  store.Save();
  // A raced run resumes at the moment it got as far as the checkpoint the rider starts at.
  if (race && startTime > 0.f)
    if (Motorcycle_Controller* vehicle = Motorcycle_Controller::In(GetScene()))
      startTime = RecordingTimeAtX(race->recording, BodyX(*vehicle)).value_or(0.f);

  // Read before anything is created: a text that does not read gives no ghost at all.
  RecordingTextError error;
  std::optional<Recording> recording = race ? std::optional<Recording>(race->recording) : TextToRecording(text, &error);
  if (recording && recording->frameRate < 1) {
    // Playback turns times into frames by the frame rate: none, or a negative one, cannot play.
    error.message = "its frame rate is " + std::to_string(recording->frameRate) + "; a recording has at least 1";
    error.line = error.column = 1;
    recording.reset();
  }
  if (!recording) {
    engine::Log::Warning("ghost", "the stored run \"" + key + "\" does not read (" + error.ToString() +
                                      "); this attempt has no ghost, and the next stored run replaces it");
    co_return;
  }
  const Recorder* original = playbackCharacterTemplate.Get();
  engine::Scene* scene = GetScene();
  if (!original || !scene) {
    engine::Log::Warning("ghost",
                         "no ghost template is set for this edition (the flow's _MotoGhostTemplate or "
                         "_QuadGhostTemplate): this attempt has no ghost");
    co_return;
  }

  engine::GameObject& ghost =
      scene->Instantiate(original->GetGameObject(), {0.f, kGhostParkingY, 0.f}, recordingStartRot);
  m_ghost = &ghost;
  curPlayer = ghost.GetComponentInChildren<Recorder>(true);
  if (curPlayer) curPlayer->Play(*recording, startTime);
  if (race && race->tinted) {
    for (engine::MeshRenderer* renderer : ghost.GetComponentsInChildren<engine::MeshRenderer>(true))
      renderer->color = {kRaceTint[0], kRaceTint[1], kRaceTint[2], renderer->color.a};
  }

  // A raced run stays at its finish for a second after it gets there.
  const float playTime = race ? race->seconds + 1.f : store.ReadFloat(lengthKey);
  float elapsed = 0.f;
  isPlaying = true;
  while (elapsed < playTime) {
    if (isPlaying) elapsed += engine::Time::DeltaTime();
    co_await engine::WaitNextFrame();
  }
  isPlaying = false;
  DestroyGhost();
}

}  // namespace game
