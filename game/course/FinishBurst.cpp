/*
 * Prepares three idle particle systems, one per colour, and later fires them together. Start fills
 * m_systems, and Burst emits from each of them. The trigger tests m_burst, which Burst sets, so a
 * direct call to Burst also uses up the crossing.
 */
#include "game/course/FinishBurst.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace game {

RIDGERUN_DEFINE_COMPONENT(FinishBurst)

void FinishBurst::Reflect(engine::TypeBuilder<FinishBurst>& /*t*/) {}

void FinishBurst::Start() {
  const engine::Color colours[3] = {{1.f, 0.78f, 0.15f, 1.f}, {0.86f, 0.17f, 0.17f, 1.f}, {0.97f, 0.97f, 0.95f, 1.f}};
  for (int i = 0; i < 3; ++i) {
    engine::GameObject& object = GetGameObject().CreateChild("Burst" + std::to_string(i));
    object.GetTransform().SetLocalPosition({0.f, kHeight, 0.f});
    // Thrown up and a little toward the way the course goes on.
    object.GetTransform().SetRotation(engine::Quaternion::LookRotation({0.35f, 1.f, 0.f}));
    auto& p = object.AddComponent<engine::ParticleSystem>();
    p.playOnAwake = false;
    // With no emission rate and no play on awake, particles come only from Emit: 3 x 60 = 180 in a
    // burst.
    p.emissionRate = 0.f;
    p.maxParticles = kCount;
    p.simulationSpace = engine::SimulationSpace::World;
    p.startLifetime = 2.4f, p.lifetimeRandomness = 0.4f;
    p.startSpeed = 8.f, p.speedRandomness = 0.45f;
    p.startSize = 0.3f, p.sizeRandomness = 0.4f, p.endSizeFactor = 0.7f;
    p.coneAngle = 55.f;
    p.shapeRadius = 2.6f;
    p.gravity = {0.f, -5.f, 0.f};
    p.drag = 0.9f;
    p.seed = 41 + i;
    p.startColor = colours[i];
    // The same colour with alpha 0, so the streamers fade out without changing hue.
    p.endColor = {colours[i].r, colours[i].g, colours[i].b, 0.f};
    m_systems[i] = p;
  }
}

// Before Start the references are empty: a call then throws nothing but still sets m_burst.
void FinishBurst::Burst() {
  m_burst = true;
  for (auto& system : m_systems)
    if (engine::ParticleSystem* p = system.Get()) p->Emit(kCount);
}

void FinishBurst::OnTriggerEnter(engine::Collider& other) {
  if (m_burst || !other.GetGameObject().GetComponentInParent<Motorcycle_Controller>()) return;
  Burst();
}

}  // namespace game
