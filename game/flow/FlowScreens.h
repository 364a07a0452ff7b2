#pragma once
// Small helpers shared by the flow controller's source files: screens shown and hidden through
// their objects' own active flags (only FlowStates changes the flow's screens), the primary
// press, one-shot sounds, and the frame's scaled time step. Every
// helper tolerates a missing reference by doing nothing.

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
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

// A primary press: the left mouse button or a finger went down this frame.
inline bool PrimaryPressBegan() {
  if (engine::Input::GetPointerDown()) return true;
  for (const engine::Touch& touch : engine::Input::Touches())
    if (touch.phase == engine::TouchPhase::Began) return true;
  return false;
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
