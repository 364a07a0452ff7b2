#pragma once
// Runs worth keeping, from the command line: `export-run` writes a level's best run to a run file
// (game/runs/RunFile.h), `--race FILE` races one as the ghost, and `replay FILE` plays one back
// with the chase camera, pause, slow motion and a free camera, ending on its finish time.

#include <iosfwd>
#include <optional>
#include <string>

#include "app/Options.h"
#include "game/ghost/PlayButton.h"

namespace engine {
class InputState;
class Scene;
}  // namespace engine

namespace ridgerun {

/// `ridgerun export-run --level N [--edition E] [--data-dir DIR] FILE`. Reads the edition's store
/// without changing it. Returns the exit status: 0; 1 when there is no best run to export, the
/// store cannot be read or the file cannot be written; 2 for a data folder that cannot be used.
int RunExportRun(const Options& options, std::ostream& out, std::ostream& err);

/// Reads the run file of `--race` or `replay` and checks that it belongs here: `options`' edition
/// (replay takes the file's own edition unless --edition names another) and level (--race without
/// a level rides the file's). Sets `options`' edition and level to the run's. nullopt with one
/// line in `error` naming the file and the problem.
std::optional<game::PlayButton::RaceRun> ReadRunToPlay(Options& options, std::string& error);

/// Plays a run back in a game scene whose level is loading: starts the countdown by itself, hides
/// the rider's own vehicle, points the chase camera at the run's ghost, and stops the clock at the
/// run's finish time. Keys: P or Escape pause (the game's pause), Tab slow motion (a quarter of
/// the speed), F a free camera that the arrows move (Left and Right along the course, Up and
/// Down nearer and farther). Headless, the run ends a second after the finish.
class ReplayDirector {
public:
  ReplayDirector(float finishSeconds, bool headless) : m_finishSeconds(finishSeconds), m_headless(headless) {}

  /// Before each frame, from the state the frame before left.
  void BeforeFrame(engine::Scene& scene, engine::InputState& input, double frameStart);

  /// The replay reached its finish time.
  bool Finished() const { return m_finished; }

private:
  void Follow(engine::Scene& scene);
  void Steer(engine::Scene& scene, engine::InputState& input);

  float m_finishSeconds;
  bool m_headless;
  bool m_started = false;    // the countdown was started
  bool m_following = false;  // the ghost is out and the camera follows it
  bool m_finished = false;
  bool m_slow = false;
  bool m_freeCamera = false;
  double m_finishedAt = 0.0;    // unscaled start of the frame the finish was reached in
  float m_playedSeconds = 0.f;  // game time since the ghost came out
  float m_freeX = 0.f, m_freeDepth = 0.f;
};

}  // namespace ridgerun
