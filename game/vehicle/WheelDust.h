#pragma once
// What the wheels throw up from the ground: a spray from the rear wheel while it drives or rolls on
// the ground, and a puff under each wheel that lands after a jump. The look follows the ground
// (GroundDust, set by the course's scenery from its kit): earth clods, a spray of sand, powder
// snow, or a cloud of dust that hangs in the air. Particles only: the ride is never touched.
//
// The template's own dirt spray (the controller's dirtParticle) is switched off while this runs.

#include "engine/core/Color.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"
#include "game/courses/SceneryKit.h"

namespace engine {
class Rigidbody;
}  // namespace engine

namespace game {

class Motorcycle_Controller;

/// The ground a course is ridden on, as its dust shows it; a scene service set by the scenery.
struct GroundDust {
  engine::Color colour{0.48f, 0.34f, 0.2f, 1.f};
  KitDust kind = KitDust::Earth;
};

class WheelDust : public engine::Behaviour {
  RIDGERUN_COMPONENT(WheelDust, engine::Behaviour)

public:
  static void Reflect(engine::TypeBuilder<WheelDust>& t);

  /// Air time, seconds, after which touching down puffs.
  static constexpr float kPuffAirSeconds = 0.35f;

  engine::ParticleSystem* Spray() const { return m_spray.Get(); }
  engine::ParticleSystem* Puffs() const { return m_puffs.Get(); }

protected:
  void Start() override;
  void LateUpdate() override;

private:
  void PuffAt(const engine::Rigidbody& wheel, int count);

  engine::Ref<Motorcycle_Controller> m_vehicle;
  engine::Ref<engine::ParticleSystem> m_spray;
  engine::Ref<engine::ParticleSystem> m_puffs;
  float m_radius = 0.37f;
  float m_airSeconds = 0.f;
  float m_fallSpeed = 0.f;
  bool m_wasGrounded = true;
};

}  // namespace game
