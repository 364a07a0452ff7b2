/*
 * Looks the audio source up once in Awake and answers each new contact with one random clip.
 */
#include "game/course/PlaySoundOnCollision.h"

#include "engine/scene/GameObject.h"

namespace game {

void PlaySoundOnCollision::Reflect(engine::TypeBuilder<PlaySoundOnCollision>& t) {
  t.Field("_AudioToPlay", &PlaySoundOnCollision::_AudioToPlay);
}

RIDGERUN_DEFINE_COMPONENT(PlaySoundOnCollision)

void PlaySoundOnCollision::Awake() { _AudioSource = GetGameObject().GetComponent<engine::AudioSource>(); }

void PlaySoundOnCollision::OnCollisionEnter(const engine::Collision& /*collision*/) {
  engine::AudioSource* source = _AudioSource.Get();
  // Also keeps the range below valid: an empty list would give it the upper bound -1, under its
  // lower bound 0.
  if (_AudioToPlay.empty() || !source) return;
  std::uniform_int_distribution<int> pick(0, static_cast<int>(_AudioToPlay.size()) - 1);
  m_lastPlayed = pick(m_random);
  ++m_playCount;
  source->PlayOneShot(_AudioToPlay[static_cast<size_t>(m_lastPlayed)]);
}

}  // namespace game
