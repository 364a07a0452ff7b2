/*
 * Runs one timer through two alternating phases; each change flips the state first, then brings
 * effect, sound and collider in line with it.
 */
#include "game/course/ToggleOnOff.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"

namespace game {

void ToggleOnOff::Reflect(engine::TypeBuilder<ToggleOnOff>& t) {
  t.Field("_OnTime", &ToggleOnOff::_OnTime);
  t.Field("_OffTime", &ToggleOnOff::_OffTime);
  t.Field("_ParticleSystem", &ToggleOnOff::_ParticleSystem);
}

RIDGERUN_DEFINE_COMPONENT(ToggleOnOff)

void ToggleOnOff::Start() {
  _Timer = _OnTime;
  _IsOn = true;
}

void ToggleOnOff::Update() {
  _Timer -= engine::Time::DeltaTime();
  // At most one change happens in a frame, however long the frame was.
  if (_Timer > 0.f) return;
  _IsOn = !_IsOn;
  // Chosen after the flip, so this is the phase now starting: with 2 s on and 3 s off, the end of
  // an on phase sets 3.
  _Timer = _IsOn ? _OnTime : _OffTime;
  engine::ParticleSystem* flame = _ParticleSystem.Get();
  if (!flame) return;
  engine::GameObject& object = flame->GetGameObject();
  auto* roar = object.GetComponent<engine::AudioSource>();
  if (_IsOn) {
    flame->Play();
    if (roar) roar->Play();
  } else {
    flame->Stop();
    if (roar) roar->Stop();
  }
  if (auto* collider = object.GetComponent<engine::Collider>()) collider->SetEnabled(_IsOn);
}

}  // namespace game
