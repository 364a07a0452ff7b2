#pragma once
// Spins a user-interface element: every frame its rectangle turns about its own z axis by 30
// degrees per second of game time (counter-clockwise on the screen), without end; it stands
// still while the game is paused. The rectangle is the object's own, found before the first
// frame.

#include "engine/scene/Behaviour.h"
#include "engine/ui/RectTransform.h"

namespace game {

class RotateRect : public engine::Behaviour {
  RIDGERUN_COMPONENT(RotateRect, engine::Behaviour)

public:
  /// Degrees per second.
  static constexpr float kDegreesPerSecond = 30.f;

protected:
  void Start() override;
  void Update() override;

private:
  engine::Ref<engine::RectTransform> m_rect;
};

}  // namespace game
