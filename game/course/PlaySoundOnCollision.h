#pragma once
// A body that sounds whenever something hits it: each collision that begins with its object,
// however soft, plays one clip of `_AudioToPlay`, chosen uniformly at random, once on the
// object's audio source, over whatever is still sounding. No clips or no audio source: silence.
// The choice is drawn from the component's own generator with a fixed seed, so that runs at a
// fixed frame time sound the same.

#include <memory>
#include <random>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Behaviour.h"

namespace game {

class PlaySoundOnCollision : public engine::Behaviour {
  RIDGERUN_COMPONENT(PlaySoundOnCollision, engine::Behaviour)

public:
  std::vector<std::shared_ptr<engine::AudioClip>> _AudioToPlay;

  /// The index of the clip played last, or -1 before the first.
  int LastPlayed() const { return m_lastPlayed; }
  /// How many clips it has played.
  int PlayCount() const { return m_playCount; }

  static void Reflect(engine::TypeBuilder<PlaySoundOnCollision>& t);

protected:
  void Awake() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

private:
  engine::Ref<engine::AudioSource> _AudioSource;
  std::minstd_rand m_random{20261225u};
  int m_lastPlayed = -1;
  int m_playCount = 0;
};

}  // namespace game
