#pragma once
// Plays a run back on its level: the run is the ghost (the flow loads the level as usual), the
// countdown starts by itself, the rider's own vehicle stays at the start unseen and keeps no
// attempt, the chase camera follows the run, and the clock stops on the run's finish time.
// Keys while it plays: P or Escape pause (the game's own pause), Tab slow motion (a quarter of
// the speed), F a free camera moved with the arrows (Left and Right along the course, Up and Down
// nearer and farther). It sits on the flow's object; `Watch` starts it.

#include "engine/scene/Behaviour.h"
#include "engine/scene/Routine.h"
#include "game/ghost/PlayButton.h"

namespace game {

class RunReplay : public engine::Behaviour {
  RIDGERUN_COMPONENT(RunReplay, engine::Behaviour)

public:
  /// Slow motion's time scale.
  static constexpr float kSlowMotionScale = 0.25f;
  /// Free camera speeds, metres a second of real time.
  static constexpr float kFreeCameraAlong = 12.f;
  static constexpr float kFreeCameraDepth = 6.f;
  /// The caption shown while the run plays, and at its end before the time.
  static constexpr const char* kCaption = "REPLAY";
  static constexpr const char* kFinishCaption = "FINISH ";

  /// Plays `run` on its level; with `quitAtEnd` the program ends a second after the finish (the
  /// headless runner's `replay`).
  void Watch(PlayButton::RaceRun run, bool quitAtEnd);
  /// Whether a replay is under way (from Watch until the level is left).
  bool Watching() const { return m_watching; }
  /// The replay reached its run's finish time.
  bool Finished() const { return m_finished; }

private:
  engine::Routine Director();
  void Steer();

  bool m_watching = false;
  bool m_finished = false;
  bool m_quitAtEnd = false;
  bool m_slow = false;
  bool m_freeCamera = false;
  float m_finishSeconds = 0.f;
};

}  // namespace game
