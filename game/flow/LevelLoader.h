#pragma once
// The loading of a level, as one routine of the flow controller: cover the view, take the old
// vehicle and level away, build the new level and place the vehicle at its start or above the
// stored checkpoint, wait for a tap, count down "3", "2", "1", "GO", and release the vehicle and
// the ghost. It owns nothing but the routine; the screens change through FlowStates, the
// checkpoint is cleared through the run session.

#include <string>
#include <vector>

#include "engine/scene/Routine.h"

namespace engine {
class GameObject;
class ResourceStore;
}  // namespace engine

namespace game {

class MenuManager;

class LevelLoader {
public:
  explicit LevelLoader(MenuManager& flow) : m_flow(flow) {}

  /// Stops every routine of the flow controller and starts the loading routine for level
  /// `levelNumber` (MenuManager::LoadLevel).
  void Load(int levelNumber);
  /// Loads the current level again (MenuManager::RestartLevel): quickly when the player's
  /// quickRestart setting is on; and tells once, after a few restarts close together, that the
  /// setting exists.
  void Restart();
  /// Called every frame before the physics steps: while the tap prompt waits, remembers a press
  /// that began this frame, so that the prompt (which looks at each physics step) still sees a
  /// press made in a frame without one (a display faster than the physics step).
  void NoteFrameInput();

private:
  /// `quick`: a quick restart (no waits beyond the work, no tap prompt, a short countdown).
  engine::Routine LoadRoutine(int levelNumber, bool quick);
  /// Counts a restart toward the quick restart's tip, and tells it once.
  void CountRestartForTip();
  /// The level copy, the vehicle, the read-outs and the camera's path. False when the level
  /// cannot be built (no template): the flow is back on the level select.
  bool BuildLevel(engine::GameObject* levelTemplate, int levelNumber);
  /// Says once per run, in the log, when the edition's setting has no courses of its own (no
  /// settings/<setting> folder in the content's search path) and the shared ones serve.
  void ReportSharedCourses(const engine::ResourceStore& resources) const;

  MenuManager& m_flow;
  float m_noticeSize = 0.f;                        // the load screen label's own font size, read at the first load
  std::vector<double> m_recentRestarts;            // unscaled times of the latest restarts, for the tip
  bool m_promptWaiting = false;                    // the tap prompt is up and looks for a press
  bool m_tapNoted = false, m_escapeNoted = false;  // presses since the prompt last looked
};

}  // namespace game
