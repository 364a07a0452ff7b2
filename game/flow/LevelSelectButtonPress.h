#pragma once
// Operations of in-game buttons that leave play: the pause button (which also hides the in-game
// interface and takes the vehicle away) and the restart button.

#include "engine/scene/Behaviour.h"

namespace game {

class LevelSelectButtonPress : public engine::Behaviour {
  RIDGERUN_COMPONENT(LevelSelectButtonPress, engine::Behaviour)

public:
  static void Reflect(engine::TypeBuilder<LevelSelectButtonPress>& t);

  /// Hides the object named "InGameGUI" and destroys the one named "Motorcycle", where they
  /// exist, then toggles the pause state through the flow controller.
  void ButtonPress();
  /// Loads the current level again (from its last checkpoint).
  void RestartPress();
};

}  // namespace game
