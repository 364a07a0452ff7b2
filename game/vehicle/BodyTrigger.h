#pragma once
// The body trigger: one trigger volume on the vehicle that decides how a run ends. Touching an
// object tagged "Finish" finishes the run (control stops, the rear wheel locks, the flow
// controller's Finished); touching one tagged "Ground" or an untagged one crashes it (the
// vehicle's Crashed, after the log line "Crashed with <name>"). Any other tag ("Player", the
// vehicle's own parts) is ignored. An animated object it touches stops its animation where it is.
//
// `finish` is shared by every body trigger and cleared whenever one is created (each level load
// makes a new vehicle): once set, no contact has any effect for the rest of the run.

#include "engine/scene/Behaviour.h"

namespace game {

class BodyTrigger : public engine::Behaviour {
  RIDGERUN_COMPONENT(BodyTrigger, engine::Behaviour)

public:
  static constexpr const char* kGroundTag = "Ground";
  static constexpr const char* kUntagged = "Untagged";

  /// Whether some body trigger of `scene` has reached the finish in this level run: shared by
  /// the scene's body triggers, cleared whenever one is created. Each scene keeps its own.
  static bool ReachedFinish(const engine::Scene* scene);
  static void SetReachedFinish(engine::Scene* scene, bool reached);

  /// The running scene's flag (engine::Scene::Current()), read and written like a bool: a view
  /// that holds no state of its own.
  struct FinishFlag {
    operator bool() const;  // NOLINT(google-explicit-constructor): reads like the flag it views
    FinishFlag& operator=(bool reached);
  };
  static FinishFlag finish;

  BodyTrigger() = default;

protected:
  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
