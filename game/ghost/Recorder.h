#pragma once
// The input-and-position recorder: records, frame by frame, the configured inputs and (once per
// sync interval) the world position and Euler angles of its object into a Recording, and plays
// a recording back by moving its object to the recorded places. One sits in the vehicle's
// hierarchy (recording) and one in the ghost template (playback).
//
// Modes: pass-through (neither recording nor playing), recording, playback and pause. The
// recorder steps in LateUpdate, after every behaviour's Update of the frame, using the frame's
// scaled time, so nothing moves or records while the time scale is 0.
//
// Recording step: the frame's scaled time is added to the recording time; then, for every
// frame index i with i / frameRate below that time: the configured inputs are sampled into frame
// i, "position" and "rotation" (vector texts of the world position and Euler angles) are queued
// when location sync is on and game time is past the next sync time (the next one then falls
// 1 / syncRate seconds later), the queued properties go into frame i, and i advances.
//
// Playback step: the frame index becomes playback time x frame rate (truncated); past the last
// frame playback ends (pass-through, index and time 0, the object stays where it is); otherwise
// every frame after the previous index up to the new one is applied (with snapping on, each
// frame's "position" and "rotation" that are present and not empty move the object; its input
// samples become the played ones, see PlayedAxis); then the frame's scaled time is added to the
// playback time.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "game/ghost/Recording.h"

namespace game {

/// One input the recorder samples every recorded frame (a setting of the template).
struct RecordedInput {
  std::string inputName;     ///< name passed to the axis reader ("Horizontal")
  bool isAxis = false;       ///< sample the axis value (true), or a button
  int mouseButtonNum = -1;   ///< 0 or more: sample that mouse button's held state
  bool buttonState = false;  ///< recorded as it stands for a button that is not a mouse button
  float axisValue = 0.f;     ///< starting axis value (overwritten by sampling for an axis)

  /// The fields above, for content.
  static void ReflectStruct(engine::StructBuilder<RecordedInput>& b);
};

class Recorder : public engine::Behaviour {
  RIDGERUN_COMPONENT(Recorder, engine::Behaviour)

public:
  /// Pass-through (neither recording nor playing), recording, playback, or paused playback.
  enum class Mode { Passthrough, Record, Playback, Pause };

  /// Reads the current value of an axis by input name, usually in [-1, 1].
  using AxisReader = std::function<float(std::string_view inputName)>;

  // ---- settings (content) ----
  int frameRate = 60;                ///< frames per second of new recordings; below 1 counts as 1
  bool syncLocation = true;          ///< record "position" and "rotation"
  float syncRate = 1.f;              ///< position syncs per second of game time
  bool snapToSyncedLocation = true;  ///< playback moves the object to recorded places
  std::vector<RecordedInput> inputsToRecord;

  /// Discards the current recording and starts an empty one at the frame-rate setting (at
  /// least 1): frame index 0, recording time 0, a position sync at the first step, the queued
  /// properties cleared; enters recording mode.
  void NewRecording();
  /// Leaves recording or playback for pass-through; frame index and playback time 0. The
  /// recording stays available.
  void Stop();
  /// A copy of the current recording (an empty one at the frame-rate setting before any).
  Recording GetRecording() const;
  /// Frame index / frame rate of the current recording (else of the setting), in seconds.
  float CurrentTime() const;
  /// Keeps a copy of `recording` and plays it from `startSeconds`: frame index = start x
  /// frame rate, truncated; playback time = start.
  void Play(const Recording& recording, float startSeconds);
  /// Pause mode: steps do nothing and the object stands still.
  void Pause();
  /// From pause, back to playback where it stopped; in any other mode, plays the current
  /// recording from time 0.
  void Play();
  /// During playback: the axis value of the input `inputName` in the latest frame played that
  /// sampled it; 0 before any, and 0 for a value that is not finite (a stored text may hold an
  /// infinity), so that nothing driven by it is thrown off.
  float PlayedAxis(std::string_view inputName) const;
  /// Queues a named text for the next recorded frame (as the position sync does).
  void SyncProperty(std::string name, std::string value);

  /// The current mode.
  Mode GetMode() const { return m_mode; }
  /// In recording mode.
  bool IsRecording() const { return m_mode == Mode::Record; }
  /// In playback mode (not paused).
  bool IsPlaying() const { return m_mode == Mode::Playback; }
  /// The frame being recorded next, or the frame playback last reached.
  int FrameIndex() const { return m_frameIndex; }
  /// Seconds into the recording being played.
  double PlaybackTime() const { return m_playbackTime; }

  /// Where axis samples come from, for every recorder. The default reads "Horizontal" (right or
  /// D +1, left or A -1) and "Vertical" (up or W +1, down or S -1) from the keys, and 0 for other
  /// names. An empty function puts the default back.
  static void SetAxisReader(AxisReader reader);

  /// The recording or playback step of the frame (see the top of this file).
  void LateUpdate() override;

  /// The settings above as content fields; NewRecording, Stop, Pause and Play as operations.
  static void Reflect(engine::TypeBuilder<Recorder>& t);

private:
  void RecordStep();
  void PlaybackStep();
  void ApplyFrame(const RecordingFrame& frame);
  int SettingFrameRate() const { return frameRate < 1 ? 1 : frameRate; }

  Mode m_mode = Mode::Passthrough;
  Recording m_recording;
  bool m_hasRecording = false;
  int m_frameIndex = 0;
  double m_recordingTime = 0.0;  // scaled seconds since NewRecording
  double m_playbackTime = 0.0;   // seconds into the played recording
  double m_nextSyncTime = 0.0;   // game time after which the next position sync is due
  std::vector<SyncedProperty> m_queued;
  std::vector<InputSample> m_played;  // the latest played sample of each input, axis values finite
};

}  // namespace game
