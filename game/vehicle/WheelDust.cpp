/*
 * Drives two particle systems from the vehicle's wheel contacts: a continuous spray behind the
 * rear wheel and single bursts on landing. Start creates both under the vehicle's object and
 * styles them once from the scene's ground. LateUpdate then places the emitters, sets the spray's
 * rate and carries air time and fall speed from frame to frame to decide whether a touchdown earns
 * a burst and how big it is.
 */
#include "game/vehicle/WheelDust.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace game {

RIDGERUN_DEFINE_COMPONENT(WheelDust)

void WheelDust::Reflect(engine::TypeBuilder<WheelDust>& /*t*/) {}

namespace {

using engine::Vector3;

// The spray and the puffs of each kind of ground. Sizes in metres, speeds in m/s.
void SetUpSpray(engine::ParticleSystem& p, const GroundDust& ground) {
  // World space leaves thrown particles behind while the emitter rides on with the wheel.
  p.simulationSpace = engine::SimulationSpace::World;
  p.emissionRate = 0.f;
  // Room for the densest case: 98 particles a second living 1.2 s as dust is about 118 alive at
  // once.
  p.maxParticles = 140;
  p.seed = 23;
  p.sizeRandomness = 0.5f;
  p.speedRandomness = 0.4f;
  engine::Color c = ground.colour;
  switch (ground.kind) {
    case KitDust::Earth:  // clods that fly back and fall
      p.startLifetime = 0.65f, p.startSpeed = 4.2f, p.startSize = 0.15f, p.endSizeFactor = 0.8f, p.coneAngle = 22.f;
      p.gravity = {0.f, -9.81f, 0.f};
      break;
    case KitDust::Sand:  // a fan of fine grains
      p.startLifetime = 0.75f, p.startSpeed = 4.5f, p.startSize = 0.13f, p.endSizeFactor = 1.6f, p.coneAngle = 30.f;
      p.gravity = {0.f, -8.f, 0.f};
      break;
    case KitDust::Snow:  // powder that spreads and drifts down
      p.startLifetime = 1.0f, p.startSpeed = 3.4f, p.startSize = 0.2f, p.endSizeFactor = 2.6f, p.coneAngle = 35.f;
      p.gravity = {0.f, -3.f, 0.f}, p.drag = 1.5f;
      break;
    case KitDust::Dust:  // a cloud that hangs behind
      p.startLifetime = 1.2f, p.startSpeed = 2.4f, p.startSize = 0.36f, p.endSizeFactor = 3.f, p.coneAngle = 35.f;
      p.gravity = {0.f, 0.4f, 0.f}, p.drag = 2.f;
      c.a = 0.55f;
      break;
  }
  p.startColor = c;
  // Same colour with zero alpha, so particles fade out without changing hue.
  p.endColor = {c.r, c.g, c.b, 0.f};
}

void SetUpPuffs(engine::ParticleSystem& p, const GroundDust& ground) {
  p.simulationSpace = engine::SimulationSpace::World;
  p.emissionRate = 0.f;
  p.maxParticles = 90;
  p.seed = 29;
  p.startLifetime = 0.9f, p.startSpeed = 2.2f, p.startSize = 0.35f, p.endSizeFactor = 2.4f, p.coneAngle = 80.f;
  p.sizeRandomness = 0.4f;
  // Earth and sand settle, while the other kinds rise slightly.
  p.gravity = {0.f, ground.kind == KitDust::Earth || ground.kind == KitDust::Sand ? -1.5f : 0.2f, 0.f};
  p.drag = 3.f;
  p.shapeRadius = 0.15f;
  // A puff is the ground's colour, lighter: the dust a landing knocks loose.
  const engine::Color c = ground.colour;
  // Moves each channel a quarter of the way to white, so 0.48 becomes 0.61 and no channel passes
  // 1.
  const engine::Color light{c.r + (1.f - c.r) * 0.25f, c.g + (1.f - c.g) * 0.25f, c.b + (1.f - c.b) * 0.25f, 0.7f};
  p.startColor = light;
  p.endColor = {light.r, light.g, light.b, 0.f};
}

engine::ParticleSystem& MakeSystem(engine::GameObject& root, const char* name) {
  engine::GameObject& object = root.CreateChild(name);
  auto& system = object.AddComponent<engine::ParticleSystem>();
  system.playOnAwake = true;
  return system;
}

}  // namespace

void WheelDust::Start() {
  engine::GameObject& self = GetGameObject();
  Motorcycle_Controller* vehicle = self.GetComponent<Motorcycle_Controller>();
  // Without a controller the references stay empty, and LateUpdate returns at once.
  if (!vehicle) return;
  m_vehicle = vehicle;
  GroundDust ground;
  // Copied once, so a ground published after Start has no effect; with none published the default
  // earth applies.
  if (const GroundDust* found = engine::FindService<GroundDust>(GetScene())) ground = *found;
  engine::ParticleSystem& spray = MakeSystem(self, "WheelSpray");
  SetUpSpray(spray, ground);
  engine::ParticleSystem& puffs = MakeSystem(self, "LandingPuffs");
  SetUpPuffs(puffs, ground);
  // Aims the cone straight up. The second vector is the x axis because an up hint parallel to the
  // view direction would leave the roll undefined.
  puffs.GetTransform().SetRotation(engine::Quaternion::LookRotation(Vector3::Up(), {1.f, 0.f, 0.f}));
  m_spray = spray;
  m_puffs = puffs;
  if (engine::Rigidbody* rear = vehicle->rearWheel.Get())
    if (auto* sphere = rear->GetGameObject().GetComponent<engine::SphereCollider>()) m_radius = sphere->Radius();
  // This spray takes the place of the template's.
  if (engine::ParticleSystem* dirt = vehicle->dirtParticle.Get()) dirt->SetEnabled(false);
}

void WheelDust::PuffAt(const engine::Rigidbody& wheel, int count) {
  engine::ParticleSystem* puffs = m_puffs.Get();
  if (!puffs) return;
  // Slightly less than a radius below the hub, so the burst starts just above the contact point.
  puffs->GetTransform().SetPosition(wheel.GetTransform().Position() - Vector3{0.f, m_radius * 0.9f, 0.f});
  puffs->Emit(count);
}

void WheelDust::LateUpdate() {
  Motorcycle_Controller* vehicle = m_vehicle.Get();
  engine::ParticleSystem* spray = m_spray.Get();
  if (!vehicle || !spray) return;
  const float dt = engine::Time::DeltaTime();
  engine::Rigidbody* rear = vehicle->rearWheel.Get();
  engine::Rigidbody* front = vehicle->frontWheel.Get();
  engine::Rigidbody* body = vehicle->body.Get();

  // The spray: from where the rear wheel meets the ground, thrown back against the way it goes.
  float rate = 0.f;
  if (rear && vehicle->rearGround) {
    const Vector3 v = rear->Velocity();
    const float speed = std::abs(v.x);
    const float drive = vehicle->accelerate ? 1.f : 0.f;
    // At 7 m/s on the throttle this gives (0.5 + 0.6) * 70 = 77 particles a second, capped at 98.
    // Coasting at 0.6 m/s or less gives none, but the throttle alone gives 42 even at a
    // standstill.
    rate = std::clamp(speed / 14.f + 0.6f * drive, 0.f, 1.4f) * (speed > 0.6f || drive > 0.f ? 70.f : 0.f);
    float back = v.x > 0.3f ? -1.f : v.x < -0.3f ? 1.f : 0.f;
    // Too slow for the velocity to give a direction, so the way the body faces decides it.
    if (back == 0.f && body) back = body->GetTransform().Right().x > 0.f ? -1.f : 1.f;
    spray->GetTransform().SetPosition(rear->GetTransform().Position() +
                                      Vector3{back * m_radius * 0.45f, -m_radius * 0.85f, 0.f});
    spray->GetTransform().SetRotation(engine::Quaternion::LookRotation({back, 0.55f, 0.f}));
  }
  // Set every frame, also when the wheel is airborne, since a rate left from the last contact
  // would keep spraying.
  spray->SetEmissionRate(rate);

  // The puffs: touching down after a jump, under each wheel that is down, more for a harder landing.
  const bool grounded = vehicle->rearGround || vehicle->frontGround;
  if (!grounded) {
    m_airSeconds += dt;
    // Keeps the fastest descent of the jump, because the contact itself may already have slowed
    // the body by the time the landing is seen.
    if (body) m_fallSpeed = std::max(m_fallSpeed, -body->Velocity().y);
  } else if (!m_wasGrounded && m_airSeconds >= kPuffAirSeconds) {
    // A fall at 4 m/s gives 16 particles per wheel; from 8.8 m/s on it stays at 28, so both wheels
    // together need 56 of the 90 allowed.
    const int count = std::clamp(static_cast<int>(6.f + m_fallSpeed * 2.5f), 8, 28);
    if (rear && vehicle->rearGround) PuffAt(*rear, count);
    if (front && vehicle->frontGround) PuffAt(*front, count);
  }
  // Cleared only after the landing has used them; any contact, even by one wheel, starts the count
  // again, so short hops don't add up.
  if (grounded) m_airSeconds = 0.f, m_fallSpeed = 0.f;
  m_wasGrounded = grounded;
}

}  // namespace game
