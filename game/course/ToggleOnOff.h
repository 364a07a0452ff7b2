#pragma once
// A flame jet that burns and rests in turn: `_OnTime` seconds on, `_OffTime` seconds off, from
// the level's creation on. At each change (checked every frame, so changes land on frame
// boundaries) the particle system stops or plays and the collider on its object is disabled or
// enabled; an audio source on that object (the flame's roar) stops and plays with it. The jet
// starts on, as the level was authored: it does not start its effect itself. A new phase starts
// with its full length (the frame's overshoot is dropped); with both lengths 0 it toggles every
// frame.

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Behaviour.h"

namespace game {

class ToggleOnOff : public engine::Behaviour {
  RIDGERUN_COMPONENT(ToggleOnOff, engine::Behaviour)

public:
  float _OnTime = 0.f;
  float _OffTime = 0.f;
  /// The flame effect; its object also carries the flame's collider. None: only the timer runs.
  engine::Ref<engine::ParticleSystem> _ParticleSystem;

  bool IsOn() const { return _IsOn; }
  float TimeLeft() const { return _Timer; }

  static void Reflect(engine::TypeBuilder<ToggleOnOff>& t);

protected:
  void Start() override;
  void Update() override;

private:
  float _Timer = 0.f;
  bool _IsOn = true;
};

}  // namespace game
