#pragma once
// One attempt at a level, from "GO" to its end: the run timer and the read-outs, the crash and
// its automatic restart, the restart buttons (short and long press), the finish, moving on to
// the next level, and the progress those write (the unlock, the best time, the cleared
// checkpoint). The level loader starts each attempt; the screens change through FlowStates.

#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Transform.h"

namespace game {

class MenuManager;
struct MenuManagerTestAccess;

class RunSession {
public:
  explicit RunSession(MenuManager& flow) : m_flow(flow) {}

  // ---- during play ----
  /// A frame of running play: the run timer advances by the frame's scaled step and the time
  /// and distance read-outs follow.
  void AdvanceTimer();
  /// What the distance read-out measures between; either may be none (no read-out then).
  void SetReadoutTargets(engine::Transform* finish, engine::Transform* player);
  /// Writes the time and distance read-outs for the current timer and positions.
  void ShowReadouts();

  // ---- the end of a run (MenuManager's operations of the same names) ----
  void Crashed();
  void Finished();
  void Restart();
  void RestartCourse();
  void RestartButtonStart();
  void RestartButtonEnd();
  /// The long-press restart timer's tick, every frame the title is not shown.
  void TickRestartTimer();
  void LoadNextLevel(bool finished);

  // ---- progress ----
  /// Clears the current level's checkpoint and the unfinished-run recording, then saves.
  void DeleteCheckpoint();

private:
  friend struct MenuManagerTestAccess;

  engine::Routine CrashRoutine();
  /// Stores the current level + 1 as "levelMax" when the current level is the highest unlocked.
  void UnlockNextLevel();

  MenuManager& m_flow;
  float m_restartTimer = -1.f;              ///< long-press restart timer, seconds; negative means idle
  int m_deathCount = 0;                     ///< crashes since the checkpoint was last cleared
  engine::Ref<engine::Transform> m_finish;  ///< the level's finish object
  engine::Ref<engine::Transform> m_player;  ///< the vehicle's body
};

}  // namespace game
