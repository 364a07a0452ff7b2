/*
 * Gives scene tests one shared journal and a Probe behaviour whose callbacks append
 * "<label>.<callback>" to it, so that a test can compare the order of calls as a list of strings.
 */
#pragma once
// Shared pieces for scene tests: a behaviour that writes each callback to a journal.

#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace scenetest {

// The static inside an inline function is one vector for the whole program, so entries last until
// a test clears them.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

class Probe : public engine::Behaviour {
  RIDGERUN_COMPONENT(Probe, engine::Behaviour)

public:
  // Set this before the callbacks run, or their entries carry the default name.
  std::string label = "probe";

  void Awake() override { Journal().push_back(label + ".Awake"); }
  void OnEnable() override { Journal().push_back(label + ".OnEnable"); }
  void Start() override { Journal().push_back(label + ".Start"); }
  void FixedUpdate() override { Journal().push_back(label + ".FixedUpdate"); }
  void Update() override { Journal().push_back(label + ".Update"); }
  void LateUpdate() override { Journal().push_back(label + ".LateUpdate"); }
  void OnDisable() override { Journal().push_back(label + ".OnDisable"); }
  void OnDestroy() override { Journal().push_back(label + ".OnDestroy"); }

  static void Reflect(engine::TypeBuilder<Probe>& t) { t.Field("label", &Probe::label); }
};

}  // namespace scenetest
