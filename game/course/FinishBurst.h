#pragma once
// The burst over the finish banner when the rider crosses the line: streamers of gold, red and
// white thrown up from the banner and drifting down, once per run. Only the vehicle the player
// rides sets it off (a ghost crossing first does not). Particles only.
//
// Content fields: none. Put on the finish gate's object, beside its trigger.

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"

namespace game {

class FinishBurst : public engine::Behaviour {
  RIDGERUN_COMPONENT(FinishBurst, engine::Behaviour)

public:
  static void Reflect(engine::TypeBuilder<FinishBurst>& t);

  /// Metres above the gate's foot where the streamers start (the banner's height).
  static constexpr float kHeight = 4.4f;
  /// Streamers of each colour in one burst.
  static constexpr int kCount = 60;

  bool HasBurst() const { return m_burst; }
  /// Throws the streamers now (what crossing the line does).
  void Burst();

protected:
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;

private:
  engine::Ref<engine::ParticleSystem> m_systems[3];
  bool m_burst = false;
};

}  // namespace game
