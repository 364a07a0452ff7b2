#pragma once
// A water splash placeholder on a pool's trigger: it holds a splash effect's template and the
// layers that would set it off, but nothing uses them while the game runs; an entry into the
// trigger does nothing, and its timer (never set above 0) only counts down to 0.

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

namespace game {

class Splash : public engine::Behaviour {
  RIDGERUN_COMPONENT(Splash, engine::Behaviour)

public:
  /// The splash effect's template.
  engine::Ref<engine::GameObject> _Splash;
  /// Layer bits (1 << layer) of the colliders that would splash.
  int _PlayerLayer = 0;

  float Timer() const { return _Timer; }

  static void Reflect(engine::TypeBuilder<Splash>& t);

protected:
  void Update() override;
  void OnTriggerEnter(engine::Collider& /*other*/) override {}

private:
  float _Timer = 0.f;
};

}  // namespace game
