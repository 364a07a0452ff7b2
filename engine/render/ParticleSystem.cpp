/*
 * Emits, moves, ages and retires particles, and answers the size, colour and world position the
 * renderer draws them with. Awake seeds the random state before Play, whose burst already draws
 * from it. Play, Stop and Emit change the playing state and the particle list; the renderer then
 * drives time through Simulate in view or SimulateOffScreen out of view, which share the pending
 * time. Both the burst and the steady rate go through Emit, which holds the particle cap, and
 * Spawn.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

void ParticleEmission::SetRateOverTime(float perSecond) {
  if (ParticleSystem* s = m_system.Get()) s->SetEmissionRate(perSecond);
}

float ParticleEmission::RateOverTime() const {
  const ParticleSystem* s = m_system.Get();
  return s ? s->EmissionRate() : 0.f;
}

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("looping", &ParticleSystem::looping);
  t.Field("duration", &ParticleSystem::duration);
  t.Field("emissionRate", &ParticleSystem::emissionRate);
  t.Field("burstCount", &ParticleSystem::burstCount);
  t.Field("maxParticles", &ParticleSystem::maxParticles);
  t.Field("startLifetime", &ParticleSystem::startLifetime);
  t.Field("lifetimeRandomness", &ParticleSystem::lifetimeRandomness);
  t.Field("startSpeed", &ParticleSystem::startSpeed);
  t.Field("speedRandomness", &ParticleSystem::speedRandomness);
  t.Field("startSize", &ParticleSystem::startSize);
  t.Field("sizeRandomness", &ParticleSystem::sizeRandomness);
  t.Field("endSizeFactor", &ParticleSystem::endSizeFactor);
  t.Field("startColor", &ParticleSystem::startColor);
  t.Field("endColor", &ParticleSystem::endColor);
  t.Field("gravity", &ParticleSystem::gravity);
  t.Field("drag", &ParticleSystem::drag);
  t.Field("coneAngle", &ParticleSystem::coneAngle);
  t.Field("shapeRadius", &ParticleSystem::shapeRadius);
  t.Field("simulationSpace", &ParticleSystem::simulationSpace);
  t.Field("blend", &ParticleSystem::blend);
  t.Field("stopAction", &ParticleSystem::stopAction);
  t.Field("texture", &ParticleSystem::texture);
  t.Field("seed", &ParticleSystem::seed);
  t.Operation("Play", &ParticleSystem::Play);
  t.Operation("Stop", &ParticleSystem::Stop);
}

RIDGERUN_DEFINE_COMPONENT(ParticleSystem)

void ParticleSystem::Awake() {
  // The cast through uint32_t keeps a negative seed from being sign-extended. Seed 0 leaves the
  // plain nonzero constant; a state of zero would make the generator return zero forever.
  m_rng = 0x9E3779B97F4A7C15ull ^ uint64_t(uint32_t(seed)) * 0xBF58476D1CE4E5B9ull;
  Renderer::Attach(*this);
  if (playOnAwake) Play();
}

void ParticleSystem::OnDestroy() { Renderer::Detach(*this); }

float ParticleSystem::Random01() {
  // xorshift64*: cheap, and the same sequence for the same seed on every machine.
  m_rng ^= m_rng >> 12;
  m_rng ^= m_rng << 25;
  m_rng ^= m_rng >> 27;
  // The top 24 bits fit a float exactly, so the result runs from 0 up to, but not including, 1.
  return float((m_rng * 0x2545F4914F6CDD1Dull) >> 40) / float(1 << 24);
}

void ParticleSystem::Play() {
  // Playing again while already playing neither restarts the cycle nor repeats the burst.
  if (m_playing) return;
  m_playing = true;
  m_cycleTime = 0.f;
  m_emitDebt = 0.0;
  Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
  m_playing = false;
  if (clear) m_particles.clear();
}

void ParticleSystem::SetEmissionRate(float perSecond) {
  // NaN and infinity become 0, as do negative rates.
  emissionRate = std::isfinite(perSecond) ? std::max(perSecond, 0.f) : 0.f;
}

void ParticleSystem::Emit(int count) {
  // Particles over the cap are dropped, not owed for later.
  for (int i = 0; i < count && int(m_particles.size()) < std::max(maxParticles, 0); ++i) Spawn();
}

void ParticleSystem::Spawn() {
  const float cone = Mathf::Clamp(coneAngle, 0.f, 180.f) * Mathf::kDeg2Rad;
  // A direction within the cone around +z, uniform over the cap's area.
  const float cosMax = std::cos(cone);
  // Equal steps in z cover equal areas of a sphere. At 180 degrees cosMax is -1 and z spans 1 to
  // -1; at 0 degrees z stays 1.
  const float z = 1.f - Random01() * (1.f - cosMax);
  const float r = std::sqrt(std::max(0.f, 1.f - z * z));
  const float phi = Random01() * 2.f * Mathf::kPi;
  Vector3 dir{r * std::cos(phi), r * std::sin(phi), z};
  Vector3 offset;
  if (shapeRadius > 0.f)
    offset = Vector3{Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f} * (2.f * shapeRadius);

  Particle p;
  // Randomness only takes away: speed 5 with randomness 0.3 gives 3.5 to 5.
  const float speed = startSpeed * (1.f - Mathf::Clamp01(speedRandomness) * Random01());
  // The floor keeps age / lifetime from dividing by zero.
  p.lifetime = std::max(startLifetime * (1.f - Mathf::Clamp01(lifetimeRandomness) * Random01()), 1e-3f);
  p.size = startSize * (1.f - Mathf::Clamp01(sizeRandomness) * Random01());
  p.spin = Random01() * 360.f;
  // World particles take the emitter's pose at birth and then move independently of it.
  if (simulationSpace == SimulationSpace::World) {
    const Transform& t = GetTransform();
    p.position = t.Position() + t.Rotation() * offset;
    p.velocity = t.Rotation() * dir * speed;
  } else {
    p.position = offset;
    p.velocity = dir * speed;
  }
  m_particles.push_back(p);
}

Vector3 ParticleSystem::ReachCenter() const { return GetTransform().Position(); }

void ParticleSystem::SimulateOffScreen(float dt) {
  if (!(dt > 0.f)) return;
  m_pendingDt += dt;
  if (m_pendingDt < kOffScreenStep) return;
  const float step = m_pendingDt;
  // Cleared before the call, since Simulate adds any pending time itself and would count this step
  // twice.
  m_pendingDt = 0.f;
  Simulate(step);
}

void ParticleSystem::Simulate(float dt) {
  if (!(dt > 0.f)) return;
  if (m_pendingDt > 0.f) {
    dt += m_pendingDt;
    m_pendingDt = 0.f;
  }
  // Ageing and removal come first, so the dead free room under the cap for this step's emission.
  for (Particle& p : m_particles) p.age += dt;
  std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });
  const Vector3 g =
      simulationSpace == SimulationSpace::World ? gravity : Quaternion::Inverse(GetTransform().Rotation()) * gravity;
  // Drag 2 over 0.25 s keeps half the velocity; the clamp stops a long step from reversing it.
  const float keep = drag > 0.f ? std::max(0.f, 1.f - drag * dt) : 1.f;
  const Vector3 emitter = simulationSpace == SimulationSpace::World ? GetTransform().Position() : Vector3::Zero();
  float reach2 = 0.f;
  for (Particle& p : m_particles) {
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
    reach2 = std::max(reach2, (p.position - emitter).SqrMagnitude());
  }
  // Local particles are measured unscaled: a scaled emitter is seen by its own bounds anyway.
  m_reach = std::sqrt(reach2) + std::max(startSize, startSize * endSizeFactor) + std::max(shapeRadius, 0.f) +
            std::max(startSpeed, 0.f) * kOffScreenStep;
  if (m_playing) {
    m_cycleTime += dt;
    m_emitDebt += double(emissionRate) * dt;
    // At rate 10 and 0.016 s steps the debt grows by 0.16; the seventh step reaches 1.12, emits
    // one and carries 0.12. The small addend counts a sum that rounding left just under a whole
    // number.
    const int n = int(m_emitDebt + 1e-6);
    m_emitDebt = std::max(0.0, m_emitDebt - n);
    Emit(n);
    if (!looping && m_cycleTime >= duration) m_playing = false;
  }
  // A positive cycle time means the system has played, so one still waiting for Play is left
  // alone; zeroing it makes the action run once per play.
  if (!m_playing && m_particles.empty() && stopAction != StopAction::None && m_cycleTime > 0.f) {
    m_cycleTime = 0.f;
    if (stopAction == StopAction::Destroy) {
      if (Scene* s = GetScene()) s->Destroy(GetGameObject());
    } else {
      GetGameObject().SetActive(false);
    }
  }
}

float ParticleSystem::SizeOf(const Particle& p) const {
  // Size 0.5 with factor 3 is 1.0 at half its life.
  return p.size * Mathf::Lerp(1.f, endSizeFactor, p.age / p.lifetime);
}

Color ParticleSystem::ColorOf(const Particle& p) const { return Color::Lerp(startColor, endColor, p.age / p.lifetime); }

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  return simulationSpace == SimulationSpace::World ? p.position : GetTransform().TransformPoint(p.position);
}

}  // namespace engine
