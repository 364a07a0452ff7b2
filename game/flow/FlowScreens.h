#pragma once
// Small helpers shared by the flow controller's source files: screens shown and hidden through
// their objects' own active flags, one-shot sounds, and the frame's scaled time step. Every
// helper tolerates a missing reference by doing nothing.

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace game::flow {

inline bool IsShown(const engine::Ref<engine::GameObject>& screen) { return screen && screen->ActiveSelf(); }

inline void Show(const engine::Ref<engine::GameObject>& screen) {
  if (screen) screen->SetActive(true);
}

inline void Hide(const engine::Ref<engine::GameObject>& screen) {
  if (screen) screen->SetActive(false);
}

inline void PlayOnce(const engine::Ref<engine::AudioSource>& source, const std::shared_ptr<engine::AudioClip>& clip) {
  if (source && clip) source->PlayOneShot(clip);
}

// The frame's scaled time step, also when read inside a physics step (where the engine's frame
// time is the step length): the first frame's Start callbacks and the crash's first steps run
// there.
inline float FrameStep() {
  const engine::Scene* scene = engine::Scene::Current();
  if (!scene) return engine::Time::DeltaTime();
  const engine::Clock& clock = scene->GetClock();
  return clock.inPhysicsStep ? clock.unscaledDeltaTime * clock.timeScale : clock.deltaTime;
}

}  // namespace game::flow
