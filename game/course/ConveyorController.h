#pragma once
// A conveyor belt: a solid object that carries whatever rests on it along its own +x axis.
// Every physics step of contact, each touching body is moved `speed` x step length along the
// belt on top of its own motion (a positional move, not a force: its velocity is kept, and
// several contact points with one body ask for the same place, so it moves once a step). After
// every frame's updates the belt's texture scrolls by `uvAnimationRate` per second, on the
// renderer's own copy of the material in slot `materialIndex`, while the renderer is enabled.
// Carrying and scrolling are independent settings.

#include <string>

#include "engine/core/Vector.h"
#include "engine/scene/Behaviour.h"

namespace game {

class ConveyorController : public engine::Behaviour {
  RIDGERUN_COMPONENT(ConveyorController, engine::Behaviour)

public:
  /// The material slot of the belt's renderer that scrolls.
  int materialIndex = 0;
  /// Texture units per second.
  engine::Vector2 uvAnimationRate{1.f, 0.f};
  /// The material's texture property that scrolls.
  std::string textureName = "_MainTex";
  /// Carrying speed, metres per second along the belt's +x.
  float speed = 10.f;

  /// The accumulated texture offset (grows without wrapping).
  engine::Vector2 UvOffset() const { return uvOffset; }

  static void Reflect(engine::TypeBuilder<ConveyorController>& t);

protected:
  void LateUpdate() override;
  void OnCollisionStay(const engine::Collision& collision) override;

private:
  engine::Vector2 uvOffset{0.f, 0.f};
};

}  // namespace game
