#pragma once
// Which keys do what, as a player reads it: shown once, fading, at the first "GO" of a session
// (unless the player drives with fingers), and on the pause screen by a KeysLabel. The letter
// keys are the player's own (remapped in the settings); the arrows and Escape always work.

#include <string>

#include "engine/scene/Behaviour.h"

namespace game {

/// Two lines: the driving keys, then restart, start over and pause.
std::string KeysHintText();

/// Fills the text label on its object with KeysHintText() whenever the object is shown.
class KeysLabel : public engine::Behaviour {
  RIDGERUN_COMPONENT(KeysLabel, engine::Behaviour)

protected:
  void OnEnable() override;
};

}  // namespace game
