#pragma once
// The on-screen driving buttons (throttle, brake, the two leans) are for fingers: on a desktop
// they would only cover the lower corners of the course. They show once a finger has touched the
// screen in this session, or always when the player's touchControls setting is on (the default
// of phone and tablet builds); a game driven by keys, mouse or pad never shows them.

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

namespace game {

class TouchButtons : public engine::Behaviour {
  RIDGERUN_COMPONENT(TouchButtons, engine::Behaviour)

public:
  engine::Ref<engine::GameObject> _Accelerate;
  engine::Ref<engine::GameObject> _Brake;
  engine::Ref<engine::GameObject> _LeanLeft;
  engine::Ref<engine::GameObject> _LeanRight;

  static void Reflect(engine::TypeBuilder<TouchButtons>& t);

  /// Whether the buttons show now: a touch seen this session, or the setting.
  static bool Wanted();
  /// Forgets the touch seen (a new session; tests).
  static void ForgetTouch();

protected:
  void Awake() override;
  void Update() override;

private:
  void Apply();
};

}  // namespace game
