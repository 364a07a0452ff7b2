#pragma once
// A checkpoint across the course. When a part of the vehicle (an object tagged "Player") enters
// its trigger while no crash is in progress, it records itself (its object's name) and the run
// time for the current level in the progress store, so that a crashed run restarts here with
// the clock set back, and tells the ghost component the recorder's time. A passed checkpoint
// shows it: its message sign reads "check point active", its flame object is switched on and
// its unreached marker, if any, off.
//
// On creation the object's box collider becomes (1, 100, 10) in the checkpoint's own axes (its
// centre stays as authored), and the first message sign on the object or its active children
// reads "check point". Checkpoint names must be unique within a level: a restored run finds
// its checkpoint by name.

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/MessageSign.h"
#include "game/flow/RestoredCheckpoint.h"

namespace game {

class CheckPointController : public engine::Behaviour, public RestoredCheckpoint {
  RIDGERUN_COMPONENT(CheckPointController, engine::Behaviour)

public:
  static constexpr const char* kFreshText = "check point";
  static constexpr const char* kActiveText = "check point active";

  /// A flame (or other marker) object, inactive until the checkpoint is passed; may be none.
  engine::Ref<engine::GameObject> _Flame;
  /// A marker shown until the checkpoint is passed (its red flags), switched off then; may be none.
  engine::Ref<engine::GameObject> _Unreached;

  /// Shows the checkpoint as passed: the sign's text, the flame and the unreached marker. Writes no record (level
  /// loading calls it on the checkpoint a run is restored at).
  void Activate();
  /// Level loading restores a run here: Activate.
  void ShowRestored() override { Activate(); }
  /// The sign found on creation, or nullptr.
  engine::MessageSign* Sign() const { return m_sign.Get(); }

  static void Reflect(engine::TypeBuilder<CheckPointController>& t);

protected:
  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;

private:
  engine::Ref<engine::MessageSign> m_sign;
};

}  // namespace game
