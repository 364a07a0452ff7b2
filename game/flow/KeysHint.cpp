/*
 * Builds the key help from the current settings and writes it into a label. The text is put
 * together anew on each call, so a remapped key shows the next time the label's object is enabled.
 */
#include "game/flow/KeysHint.h"

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/TextLabel.h"
#include "game/flow/Settings.h"

namespace game {
namespace {

// Returns a std::string so that the + chains below can join literals to it.
std::string KeyOf(Action action) { return std::string(engine::KeyName(Settings::Current().KeyOf(action))); }

}  // namespace

std::string KeysHintText() {
  return KeyOf(Action::Throttle) + " / Up: throttle    " + KeyOf(Action::Brake) + " / Down: brake    " +
         KeyOf(Action::LeanBack) + " / Left: lean back    " + KeyOf(Action::LeanForward) + " / Right: lean forward\n" +
         KeyOf(Action::RestartCheckpoint) + ": restart at the checkpoint    " + KeyOf(Action::RestartCourse) +
         ": from the start    Escape / " + KeyOf(Action::Pause) + ": pause";
}

RIDGERUN_DEFINE_COMPONENT(KeysLabel)

void KeysLabel::OnEnable() {
  if (engine::TextLabel* label = GetGameObject().GetComponent<engine::TextLabel>()) label->SetText(KeysHintText());
}

}  // namespace game
