#pragma once
// The ghost component: records the player's current attempt at a level with the vehicle's
// recorder and replays a stored earlier attempt as a ghost, a copy of the edition's ghost
// template whose recorder follows the recorded path. One sits on the flow controller's object.
//
// Which attempt is stored: an attempt that ends in a crash or on the way to the main menu
// (StopRecording(false)) replaces the stored unfinished attempt ("recording") only when the
// vehicle's body got strictly farther along x; a finished run with a new best time is stored
// as the level's best run ("recording " + N, StopRecording(true)), which the ghost prefers.
// Passing a checkpoint keeps the recorder's time ("currentTime"), so that the next ghost starts
// at the moment the stored attempt passed it.
//
// States: idle; recording without a ghost; recording with the ghost advancing; recording with
// the ghost paused. StartPlay creates the ghost (routine "Player") or toggles it between
// advancing and paused; the routine removes the ghost when its play time is over; StopRecording
// and RemoveGhost remove it at once.

#include <optional>
#include <string>

#include "engine/core/Quaternion.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/ui/TextLabel.h"
#include "game/ghost/Recorder.h"

namespace game {

class PlayButton : public engine::Behaviour {
  RIDGERUN_COMPONENT(PlayButton, engine::Behaviour)

public:
  /// Name of the playback routine, for StartRoutine and StopRoutine.
  static constexpr const char* kPlayerRoutine = "Player";
  /// Where a new ghost waits until playback reaches a frame with a synced position.
  static constexpr float kGhostParkingY = -1000.f;

  /// The recorder on this edition's ghost template (set by the flow before its first frame).
  engine::Ref<Recorder> playbackCharacterTemplate;
  /// The current vehicle's recorder; bound on demand, unbound once the vehicle is gone.
  engine::Ref<Recorder> playerVCR;
  /// From StartRecording until StopRecording.
  bool isRecording = false;
  /// World rotation of the vehicle's recorder object when the recording started.
  engine::Quaternion recordingStartRot = engine::Quaternion::Identity();
  /// A ghost exists and is advancing (not paused).
  bool isPlaying = false;
  /// The current ghost's recorder, or none.
  engine::Ref<Recorder> curPlayer;

  /// Starts recording the current vehicle, unless its recorder is already bound (a recording
  /// in progress goes on) or there is no vehicle.
  void StartRecording();
  /// Starts the stored ghost when there is none; pauses an advancing ghost; resumes a paused one.
  void StartPlay();
  /// Stops recording and removes the ghost. With `isBest` the attempt becomes the level's best
  /// run; without, it becomes the stored unfinished attempt if the body got farther than that.
  void StopRecording(bool isBest);
  /// Keeps the vehicle recorder's current time under "currentTime" (a checkpoint was passed).
  void SavePlayTime();
  /// Removes the ghost, if any, and ends its routine; recording is left alone. Level loading
  /// calls it, so that a ghost of the previous level does not stay behind in the new one.
  void RemoveGhost();

  /// A run raced instead of the stored ghost (a run file): the ghost plays it to its end, is
  /// drawn in the race colour, and each checkpoint shows the gap to it on `raceGapLabel`.
  struct RaceRun {
    Recording recording;
    float seconds = 0.f;  ///< the run's finish time
    int level = 0;        ///< the level it belongs to; other levels keep their stored ghost
    bool tinted = true;   ///< drawn in the race colour (a replay keeps the ghost's own)
  };
  /// Races `run` from the next ghost start on; nullopt goes back to the stored ghost.
  void SetRace(std::optional<RaceRun> run);
  /// The run being raced, or nullptr.
  const RaceRun* Race() const { return m_race ? &*m_race : nullptr; }
  /// The HUD label that shows the gap to the raced run at a checkpoint ("+1.25 s"); optional.
  engine::Ref<engine::TextLabel> raceGapLabel;
  /// How long the gap stays shown, seconds.
  static constexpr float kRaceGapSeconds = 3.f;
  /// The raced ghost's colour (its own alpha is kept).
  static constexpr float kRaceTint[3] = {1.f, 0.55f, 0.1f};
  /// Name of the routine that hides the gap label again.
  static constexpr const char* kRaceGapRoutine = "RaceGap";

  /// The ghost object while one exists (advancing or paused), else nullptr.
  engine::GameObject* Ghost() const { return m_ghost.Get(); }

  static void Reflect(engine::TypeBuilder<PlayButton>& t);

private:
  engine::Routine Player();
  /// Binds playerVCR to the first recorder on the vehicle's object or below; false when there
  /// is no vehicle or it carries no recorder.
  bool BindPlayerRecorder();
  void DestroyGhost();

  engine::Ref<engine::GameObject> m_ghost;
  std::optional<RaceRun> m_race;
  double m_gapShownAt = -1e9;  // unscaled time the gap was last shown

  void ShowRaceGap();
  engine::Routine HideRaceGapLater();
};

/// Seconds into `recording` at which its synced position first reaches `x` along the course,
/// or nullopt when it never does.
std::optional<float> RecordingTimeAtX(const Recording& recording, float x);

}  // namespace game
