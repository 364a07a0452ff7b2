#include "game/vehicle/VehicleAudio.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioClipLibrary.h"
#include "engine/core/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Time.h"
#include "game/vehicle/ImpactSound.h"
#include "game/vehicle/Motorcycle_Controller.h"
#include "game/vehicle/VehicleSounds.h"

namespace game {
namespace {

using engine::Mathf::Clamp01;
using engine::Mathf::InverseLerp;

// The share of the way to a target covered in `dt` at `rate` per second, frame-rate free.
float Approach(float dt, float rate) { return 1.f - std::exp(-rate * dt); }

float SmoothStep(float from, float to, float v) {
  const float t = InverseLerp(from, to, v);
  return t * t * (3.f - 2.f * t);
}

std::string Family(const engine::AudioSource* throttle) {
  if (!throttle || !throttle->Clip()) return {};
  const std::string& name = throttle->Clip()->Name();
  constexpr std::string_view kSuffix = "Throttle";
  return name.ends_with(kSuffix) ? name.substr(0, name.size() - kSuffix.size()) : std::string();
}

// Engine revs: how fast they chase the wheel going up and coming down, per second.
constexpr float kRevRise = 9.f;
constexpr float kRevFall = 4.f;
constexpr float kRevFallGrounded = 12.f;
constexpr float kLoadRate = 10.f;
// With the throttle on from rest the clutch slips: the revs stay at least this high.
constexpr float kPullAwayRevs = 0.18f;
// The share of wheelspin (spin above what the ground speed turns) that shows in the revs.
constexpr float kWheelspinShare = 0.15f;
// The limiter cuts the high note this many times a second.
constexpr float kLimiterHz = 11.f;
// The tyres: full rolling rush at this speed (m/s); a wheel slipping by less than the first
// speed is quiet, by the second it skids at full.
constexpr float kRollFullSpeed = 16.f;
constexpr float kSlipQuiet = 2.5f;
constexpr float kSlipFull = 9.f;
constexpr float kWheelspinSkid = 0.12f;
// A jump shorter than this (seconds in the air) lands without a thump; a descent slower than
// the first speed (m/s) is quiet, the second is the hardest thump.
constexpr float kLeastAirTime = 0.2f;
constexpr float kSoftLanding = 1.5f;
constexpr float kHardLanding = 8.5f;
// At most one impact sound in this many seconds: a tumbling ragdoll touches many things at once.
constexpr double kImpactGap = 0.045;

}  // namespace

VehicleAudio::VehicleAudio(Motorcycle_Controller& vehicle) : m_vehicle(vehicle), m_root(vehicle.GetGameObject()) {
  const std::string family = Family(vehicle._ThrottleAudio.Get());
  if (!family.empty()) {
    m_high = MakeLoop("EngineHigh", family + std::string(VehicleSounds::kHighSuffix));
    m_dying = MakeLoop("EngineDying", family + std::string(VehicleSounds::kDieSuffix));
  }
  m_roll = MakeLoop("TyreRoll", VehicleSounds::kTyreRoll);
  m_skid = MakeLoop("TyreSkid", VehicleSounds::kTyreSkid);
  m_hits = MakeLoop("Impacts", {});
  m_thump = engine::AudioClipLibrary::Find(VehicleSounds::kLandThump);
  m_riderHit = engine::AudioClipLibrary::Find(VehicleSounds::kRiderHit);
  m_vehicleHit = engine::AudioClipLibrary::Find(VehicleSounds::kVehicleHit);

  if (engine::Rigidbody* rear = vehicle.rearWheel.Get())
    if (const auto* tyre = rear->GetGameObject().GetComponent<engine::SphereCollider>()) {
      const engine::Vector3 s = rear->GetTransform().LossyScale();
      m_wheelRadius = tyre->Radius() * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    }
  // Every body that can hit something in a crash reports it.
  if (vehicle.rider)
    for (engine::Rigidbody* part : vehicle.rider->GetGameObject().GetComponentsInChildren<engine::Rigidbody>(true))
      part->GetGameObject().AddComponent<ImpactSound>().Listen(vehicle, Impact::Rider);
  for (engine::Rigidbody* part : {vehicle.body.Get(), vehicle.frontWheel.Get(), vehicle.rearWheel.Get()})
    if (part)
      part->GetGameObject().AddComponent<ImpactSound>().Listen(vehicle, Impact::Vehicle, part != vehicle.body.Get());
}

engine::AudioSource* VehicleAudio::MakeLoop(const char* name, std::string_view clip) {
  engine::GameObject* root = m_root.Get();
  if (!root) return nullptr;
  std::shared_ptr<engine::AudioClip> found;
  if (!clip.empty()) {
    found = engine::AudioClipLibrary::Find(clip);
    if (!found) return nullptr;
  }
  auto& source = root->CreateChild(name).AddComponent<engine::AudioSource>();
  source.SetPlayOnAwake(false);
  source.SetLoop(!clip.empty());
  source.SetClip(std::move(found));
  return &source;
}

// A loop at `gain` (of its own volume 1) and `rate`; started on its first sound, so a layer
// never heard never makes its clip.
void VehicleAudio::Sound(engine::AudioSource* source, float gain, float rate) {
  if (!source) return;
  source->SetMix(gain, rate);
  if (gain > 0.f && !source->IsPlaying() && source->IsActiveAndEnabled()) source->Play();
}

void VehicleAudio::Update(float dt, float realDt) {
  UpdateEngine(dt);
  UpdateTyres(realDt);
  UpdateLanding(dt);
  UpdateDying(realDt);
}

void VehicleAudio::UpdateEngine(float dt) {
  const Motorcycle_Controller& v = m_vehicle;
  const bool throttle = v.accelerate && v.isControllable;
  const bool grounded = Grounded();
  // On the ground the engine follows the road: the wheels spin up to their limit within a few
  // metres of pulling away and stay there, so their spin alone would hold one note from a walk
  // to flat out. Wheelspin above the rolling speed still adds a share of revs; in the air the
  // free wheel's spin is all there is.
  const float limit = std::max(v.speed, 1.f);
  const float spin = std::min(1.5f, v.rearWheel ? v.rearWheel->AngularVelocity().Magnitude() / limit : 0.f);
  float rolling = spin;
  if (grounded && v.body) {
    const float along = std::fabs(engine::Vector3::Dot(v.body->Velocity(), v.body->GetTransform().Right()));
    rolling = std::min(1.5f, along / (m_wheelRadius * limit));
  }
  const float wheel = grounded ? rolling + kWheelspinShare * std::max(0.f, spin - rolling) : spin;

  m_load += ((throttle ? 1.f : 0.f) - m_load) * Approach(dt, kLoadRate);
  const float flareTarget = throttle && !grounded ? 1.f : 0.f;
  m_flare += (flareTarget - m_flare) * Approach(dt, flareTarget > m_flare ? 3.f : 6.f);
  float target = wheel;
  if (throttle) target = std::max(target, kPullAwayRevs);
  target = std::max(target, m_flare) + kOverRev * m_flare;
  // On the ground the wheels hold the engine to the road, so a landing pulls the over-revved engine
  // down at once; in the air it winds down on its own inertia.
  m_revs += (target - m_revs) * Approach(dt, target > m_revs ? kRevRise : grounded ? kRevFallGrounded : kRevFall);
  m_rate = kIdleRate + (kTopRate - kIdleRate) * m_revs;

  if (v.crashed) {  // the controller has silenced the loops; the dying engine takes over
    Sound(m_high.Get(), 0.f, m_rate);
    return;
  }
  const float revs = std::min(m_revs, 1.f);
  if (engine::AudioSource* idle = v._IdleAudio.Get()) idle->SetMix(1.6f * (1.f - 0.6f * revs), m_rate / idle->Pitch());
  if (engine::AudioSource* pull = v._ThrottleAudio.Get())
    pull->SetMix((0.55f + 0.45f * revs) * (0.75f + 0.25f * m_load), m_rate / pull->Pitch());
  // On the limiter the high note cuts in and out.
  float cut = 1.f;
  if (m_revs > 1.f + 0.5f * kOverRev && throttle) {
    m_limiter += dt * kLimiterHz;
    m_limiter -= std::floor(m_limiter);
    cut = m_limiter < 0.35f ? 0.35f : 1.f;
  }
  Sound(m_high.Get(), 0.5f * m_load * SmoothStep(0.45f, 1.05f, m_revs) * cut, m_rate);
}

void VehicleAudio::UpdateTyres(float realDt) {
  const Motorcycle_Controller& v = m_vehicle;
  float roll = 0.f, skid = 0.f, speed = 0.f, slip = 0.f;
  if (v.body && !v.crashed) {
    const engine::Vector3 forward = v.body->GetTransform().Right();
    speed = v.body->Velocity().Magnitude();
    const bool grounded = Grounded();
    if (grounded) roll = 0.34f * std::pow(Clamp01(speed / kRollFullSpeed), 1.3f);
    // A grounded wheel whose tread moves other than the ground under it is sliding.
    const std::pair<const engine::Rigidbody*, bool> wheels[] = {{v.frontWheel.Get(), v.frontGround},
                                                                {v.rearWheel.Get(), v.rearGround}};
    for (const auto& [wheel, touching] : wheels) {
      if (!wheel || !touching) continue;
      const float tread = -wheel->AngularVelocity().z * m_wheelRadius;
      const float ground = engine::Vector3::Dot(wheel->Velocity(), forward);
      // A tread slower than the ground (braking, a locked wheel, reversing) skids; one faster
      // (wheelspin, which the throttle gives all the way up to speed) only scrabbles a little.
      slip = std::max(slip, std::max(ground - tread, kWheelspinSkid * (tread - ground)));
    }
    skid = 0.5f * InverseLerp(kSlipQuiet, kSlipFull, slip);
    if (v.brake && grounded) skid = std::max(skid, 0.3f * InverseLerp(3.f, 15.f, speed));
  }
  float skidRate = 0.9f + 0.2f * Clamp01(slip / 15.f);
  if (v.crashed) {
    // The wreck and the rider scraping along: a slide not reported for a moment has stopped
    // (in slow motion the physics steps come less often than the frames).
    if (engine::Time::UnscaledTime() - m_slideAt > 0.15) m_slideSpeed = 0.f;
    skid = 0.45f * InverseLerp(1.f, 10.f, m_slideSpeed);
    skidRate = 0.6f + 0.2f * Clamp01(m_slideSpeed / 15.f);
  }
  m_rollGain += (roll - m_rollGain) * Approach(realDt, 20.f);
  m_skidGain += (skid - m_skidGain) * Approach(realDt, skid > m_skidGain ? 30.f : 12.f);
  Sound(m_roll.Get(), m_rollGain, 0.6f + 0.8f * Clamp01(speed / 25.f));
  Sound(m_skid.Get(), m_skidGain, skidRate);
}

void VehicleAudio::UpdateLanding(float dt) {
  const Motorcycle_Controller& v = m_vehicle;
  if (!v.body || v.crashed) return;
  if (!Grounded()) {
    m_airTime += dt;
    m_fallSpeed = std::max(m_fallSpeed, -v.body->Velocity().y);
    return;
  }
  if (m_airTime >= kLeastAirTime && m_fallSpeed > kSoftLanding && m_hits && m_thump) {
    const float hard = InverseLerp(kSoftLanding, kHardLanding, m_fallSpeed);
    m_hits->PlayOneShot(m_thump, 0.3f + 0.7f * hard, 1.15f - 0.3f * hard);
    ++m_landings;
  }
  m_airTime = 0.f;
  m_fallSpeed = 0.f;
}

void VehicleAudio::Crashed() {
  if (m_dyingLeft > 0.f) return;
  m_dyingLeft = kDyingSeconds;
  m_dyingFrom = m_rate;
  UpdateDying(0.f);
}

void VehicleAudio::UpdateDying(float realDt) {
  if (m_dyingLeft <= 0.f) return;
  m_dyingLeft = std::max(0.f, m_dyingLeft - realDt);
  const float t = 1.f - m_dyingLeft / kDyingSeconds;  // 0 at the crash, 1 when dead
  const float fade = (1.f - t) * (1.f - t);
  // The revs sag to a third as the engine stalls.
  Sound(m_dying.Get(), 0.75f * fade, m_dyingFrom * (1.f - 0.65f * t));
  if (m_dyingLeft <= 0.f && m_dying) m_dying->Stop();
}

void VehicleAudio::WheelTouches() { m_wheelTouchedAt = engine::Time::GameTime(); }

bool VehicleAudio::Grounded() const {
  // A touch within the last two physics steps (at least 30 ms) counts.
  const double recent = std::max(0.03, 2.0 * static_cast<double>(engine::Time::FixedDeltaTime()));
  return m_vehicle.frontGround || m_vehicle.rearGround ||
         (m_wheelTouchedAt >= 0.0 && engine::Time::GameTime() - m_wheelTouchedAt <= recent);
}

void VehicleAudio::Slide(float speed) {
  const double now = engine::Time::UnscaledTime();
  if (now - m_slideAt > 0.05) m_slideSpeed = 0.f;  // a new step's reports replace the old
  m_slideSpeed = std::max(m_slideSpeed, speed);
  m_slideAt = now;
}

void VehicleAudio::Hit(Impact kind, float speed) {
  if (!m_hits || speed < kQuietestImpact) return;
  const double now = engine::Time::UnscaledTime();
  if (now < m_hitQuiet) return;
  const std::shared_ptr<engine::AudioClip>& clip = kind == Impact::Rider ? m_riderHit : m_vehicleHit;
  if (!clip) return;
  m_hitQuiet = now + kImpactGap;
  const float hard = InverseLerp(kQuietestImpact, 10.f, speed);
  // A little variety from hit to hit, the same in every run.
  const float lift = 0.06f * static_cast<float>(m_impacts % 3);
  m_hits->PlayOneShot(clip, 0.25f + 0.75f * hard, 1.1f - 0.25f * hard + lift);
  ++m_impacts;
}

}  // namespace game
