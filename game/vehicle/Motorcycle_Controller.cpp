/*
 * Turns the input flags into wheel torques, chassis leans, engine sound and particles, and carries
 * the vehicle from its start through the ride to a crash. Update does the per-frame work (sound,
 * boost timer, particles), while FixedUpdate applies the forces and then settles the ground state.
 * Both are gated by isControllable and share the input flags and _BoostAmount. Crashed clears
 * isControllable and loosens the rider; from then on FixedUpdate only sets how finely the world is
 * stepped, and OnDestroy puts the world's own sub-step count back.
 */
#include "game/vehicle/Motorcycle_Controller.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Time.h"
#include "game/camera/CameraController.h"
#include "game/vehicle/VehicleAudio.h"
#include "game/vehicle/VehicleEvents.h"

using engine::Vector3;

namespace game {

RIDGERUN_DEFINE_COMPONENT(Motorcycle_Controller)

engine::Ref<Motorcycle_Controller> Motorcycle_Controller::Instance;

void Motorcycle_Controller::Reflect(engine::TypeBuilder<Motorcycle_Controller>& t) {
  t.Field("crash", &Motorcycle_Controller::crash);
  t.Field("crashed", &Motorcycle_Controller::crashed);
  t.Field("frontGround", &Motorcycle_Controller::frontGround);
  t.Field("rearGround", &Motorcycle_Controller::rearGround);
  t.Field("onGround", &Motorcycle_Controller::onGround);
  t.Field("inAir", &Motorcycle_Controller::inAir);
  t.Field("isControllable", &Motorcycle_Controller::isControllable);
  t.Field("body", &Motorcycle_Controller::body);
  t.Field("rider", &Motorcycle_Controller::rider);
  t.Field("frontWheel", &Motorcycle_Controller::frontWheel);
  t.Field("rearWheel", &Motorcycle_Controller::rearWheel);
  t.Field("speed", &Motorcycle_Controller::speed);
  t.Field("groundedWeightFactor", &Motorcycle_Controller::groundedWeightFactor);
  t.Field("inAirRotationSpeed", &Motorcycle_Controller::inAirRotationSpeed);
  t.Field("wheelieStrength", &Motorcycle_Controller::wheelieStrength);
  t.Field("dirtParticle", &Motorcycle_Controller::dirtParticle);
  t.Field("exhaustParticle", &Motorcycle_Controller::exhaustParticle);
  t.Field("_IdleAudio", &Motorcycle_Controller::_IdleAudio);
  t.Field("_ThrottleAudio", &Motorcycle_Controller::_ThrottleAudio);
  t.Field("accelerate", &Motorcycle_Controller::accelerate);
  t.Field("brake", &Motorcycle_Controller::brake);
  t.Field("left", &Motorcycle_Controller::left);
  t.Field("right", &Motorcycle_Controller::right);
  t.Field("leftORright", &Motorcycle_Controller::leftORright);
  t.Field("_Anchors", &Motorcycle_Controller::_Anchors);
  t.Operation("Ollie", &Motorcycle_Controller::Ollie);
  t.Operation("UnFreezeWheels", &Motorcycle_Controller::UnFreezeWheels);
  t.Operation("BoostOver", &Motorcycle_Controller::BoostOver);
  t.Operation("Crashed", &Motorcycle_Controller::Crashed);
  t.NamedRoutine("StartSequence", &Motorcycle_Controller::StartSequence);
}

Motorcycle_Controller* Motorcycle_Controller::In(const engine::Scene* scene) {
  return engine::FindService<Motorcycle_Controller>(scene);
}

void Motorcycle_Controller::Awake() {
  Instance = this;
  if (engine::Scene* scene = GetScene()) scene->Services().Publish<Motorcycle_Controller>(*this, *this);
  // The vehicle and its rider never sleep: every step of a ride is simulated alike, still at the
  // start line or not, so that a recorded ride replays the same way.
  for (engine::Rigidbody* part : GetGameObject().GetComponentsInChildren<engine::Rigidbody>(true))
    part->SetCanSleep(false);
}

// Defined here, where VehicleAudio.h is included: the header only declares VehicleAudio, and the
// unique_ptr needs the complete type to delete it.
Motorcycle_Controller::Motorcycle_Controller() = default;
Motorcycle_Controller::~Motorcycle_Controller() = default;

void Motorcycle_Controller::Start() {
  StartRoutine("StartSequence", StartSequence());
  m_audio = std::make_unique<VehicleAudio>(*this);
}

// ---- start sequence ----

engine::Routine Motorcycle_Controller::StartSequence() {
  accelerate = false;
  brake = false;
  left = false;
  right = false;
  leftORright = false;
  // Several on-screen controls may be held at once: the engine's touch input always reports
  // every finger, so there is no multi-touch switch to turn on.

  crash = false;
  crashed = false;
  isControllable = true;

  if (body) {
    if (engine::Camera* main = engine::Camera::Main())
      if (auto* chase = main->GetGameObject().GetComponent<CameraController>())
        chase->ResetCamera(body->GetTransform());
  }

  // The collision rules, the unboosted spin cap and the wheel locks are all in place before the
  // ride. The locks last until UnFreezeWheels, except that Drive frees the rear wheel itself on
  // throttle or brake.
  SetCollisionRules();
  SetWheelSpinCap(speed);
  for (engine::Rigidbody* wheel : {frontWheel.Get(), rearWheel.Get()})
    if (wheel) wheel->SetFreezeRotation(true);

  // The emission handles are taken once here. UpdateParticles tests the handles, not the particle
  // systems, so a vehicle without a system is simply passed over there.
  if (dirtParticle) dirtParticleEM = dirtParticle->Emission();
  if (exhaustParticle) exhaustParticleEM = exhaustParticle->Emission();
  // Nothing above suspends, so the whole sequence runs in one go; this statement is what makes the
  // function a coroutine.
  co_return;
}

// Sets two kinds of rule: one for each wheel and chassis collider pair, which needs no layer
// names, and one for whole layers, which needs both. If a layer name is missing, the pair rules
// already set still hold.
void Motorcycle_Controller::SetCollisionRules() {
  engine::PhysicsWorld* world = engine::PhysicsWorld::Of(*this);
  if (!world) return;
  // The wheels sit inside the chassis's outline; they must never push it.
  if (body) {
    const auto* chassis = body->GetGameObject().GetComponent<engine::Collider>();
    for (engine::Rigidbody* wheel : {frontWheel.Get(), rearWheel.Get()}) {
      if (!wheel || !chassis) continue;
      if (const auto* tyre = wheel->GetGameObject().GetComponent<engine::Collider>())
        world->IgnoreCollision(*tyre, *chassis);
    }
  }
  const std::optional<int> vehicleLayer = engine::Layers::FromName(kVehicleLayer);
  const std::optional<int> riderLayer = engine::Layers::FromName(kRiderLayer);
  if (!vehicleLayer || !riderLayer) {
    engine::Log::Warning("vehicle",
                         "layers \"Motorcycle\" and \"Ragdoll\" are not both named in the project settings; "
                         "the rider and the vehicle's parts will collide with each other");
    return;
  }
  world->IgnoreLayerCollision(*vehicleLayer, *riderLayer);
  // Crashed lifts the rider rule above but not this one, so the vehicle's own parts go on ignoring
  // each other after a crash.
  world->IgnoreLayerCollision(*vehicleLayer, *vehicleLayer);
}

// This is the physics limit on the wheels' spin, and Drive tests against the same number. A boost
// has to raise both: with `speed` 60 and a boost of 1.5, Drive would push up to 90 rad/s while the
// bodies stayed held at 60.
void Motorcycle_Controller::SetWheelSpinCap(float radPerSec) {
  for (engine::Rigidbody* wheel : {frontWheel.Get(), rearWheel.Get()})
    if (wheel) wheel->SetMaxAngularVelocity(radPerSec);
}

void Motorcycle_Controller::UnFreezeWheels() {
  if (frontWheel) frontWheel->SetFreezeRotation(false);
  if (rearWheel) rearWheel->SetFreezeRotation(false);
}

// ---- every frame ----

void Motorcycle_Controller::Update() {
  const float dt = engine::Time::DeltaTime();
  // The boost timer runs only while the vehicle is controllable. Otherwise the input flags are
  // cleared every frame, so a value written from outside does not last.
  if (isControllable) {
    UpdateEngineSound(dt);
    if (_SpeedBoostTimer > 0.f) {
      _SpeedBoostTimer -= dt;
      if (_SpeedBoostTimer <= 0.f) BoostOver();
    }
  } else {
    leftORright = false;
    accelerate = false;
    brake = false;
    left = false;
    right = false;
  }
  // Runs after the flags may have been cleared, so a vehicle out of control drops to the idle
  // exhaust rate and throws no dirt.
  UpdateParticles();
  if (m_audio) m_audio->Update(dt, engine::Time::UnscaledDeltaTime());
}

void Motorcycle_Controller::UpdateEngineSound(float dt) {
  float idleVolume = kIdleVolumeOffThrottle;
  float throttleVolume = kThrottleVolumeOffThrottle;
  if (accelerate) {
    // Recomputed from the rear wheel's spin every frame, not accumulated.
    const float spin = rearWheel ? rearWheel->AngularVelocity().Magnitude() : 0.f;
    // With `speed` 60 and a frame of 1/60 s, a spin of 30 rad/s gives 1 + (900 / 60) / 60 = 1.25;
    // a spin of 60 gives 2, which is held to 1.5.
    pitch = engine::Mathf::Clamp(1.f + (spin * spin / speed) * dt, kMinPitch, kMaxPitch);
    idleVolume = kIdleVolumeOnThrottle;
    throttleVolume = kThrottleVolumeOnThrottle;
  } else {
    // From the top pitch of 1.5 the fall to 1 takes a quarter of a second. The clamp also lifts
    // the initial pitch of 0 to 1 on the first frame off the throttle.
    pitch = engine::Mathf::Clamp(pitch - kPitchFallPerSecond * dt, kMinPitch, kMaxPitch);
  }
  if (_IdleAudio) _IdleAudio->SetVolume(idleVolume);
  if (_ThrottleAudio) {
    _ThrottleAudio->SetVolume(throttleVolume);
    _ThrottleAudio->SetPitch(pitch);
  }
}

void Motorcycle_Controller::UpdateParticles() {
  const bool dirt = accelerate && (frontGround || rearGround);
  if (exhaustParticleEM)
    exhaustParticleEM.SetRateOverTime(accelerate ? kExhaustRateOnThrottle : kExhaustRateOffThrottle);
  if (dirtParticleEM) dirtParticleEM.SetRateOverTime(dirt ? kDirtRateOnThrottle : 0.f);
}

// ---- every physics step ----

void Motorcycle_Controller::FixedUpdate() {
  // A vehicle out of control gets no drive or lean, and its ground state stays as it last was.
  // Only after a crash is there still work to do.
  if (!isControllable) {
    if (crashed) PaceThrownRider();
    return;
  }
  const float h = engine::Time::FixedDeltaTime();
  Drive(h);
  Lean(h);
  // Comes last, so Lean works with the `inAir` of the step before, whereas Drive reads
  // `frontGround` directly.
  UpdateGroundState();
}

// `speed` (times the boost) is both the wheels' spin cap and the drive's torque: see its comment.
void Motorcycle_Controller::Drive(float h) {
  const float spinCap = speed * _BoostAmount;  // rad/s
  const float driveTorque = spinCap;           // N·m, the same number
  if (accelerate) {
    // The magnitude ignores the direction of spin, so a wheel turning backwards faster than the
    // cap gets no drive either.
    if (frontWheel && frontWheel->AngularVelocity().Magnitude() < spinCap)
      frontWheel->AddTorque({0.f, 0.f, -driveTorque * h}, engine::ForceMode::Impulse);
    if (rearWheel) {
      rearWheel->SetFreezeRotation(false);
      // With `speed` 60, no boost and a 0.02 s step, the front wheel gets an impulse of 1.2 N·m·s,
      // and the rear 0.96 with the front wheel touching or 0.48 with it in the air.
      const float share = frontGround ? kRearDriveFrontGrounded : kRearDriveFrontInAir;
      if (rearWheel->AngularVelocity().Magnitude() < spinCap)
        rearWheel->AddTorque({0.f, 0.f, -share * driveTorque * h}, engine::ForceMode::Impulse);
    }
  } else if (brake) {
    // Below half the spin cap the brake pushes against forward rolling, so held long enough it
    // spins the wheels backwards: the brake is also reverse.
    const float brakeSpinCap = speed * kBrakeShare * _BoostAmount;        // rad/s
    // Positive about z, so it opposes forward rolling. With `speed` 60, no boost and a 0.02 s step
    // it is 0.6 N·m·s, given to a wheel that spins slower than 30 rad/s either way.
    const Vector3 brakeImpulse{0.f, 0.f, driveTorque * h * kBrakeShare};  // N·m·s, this step
    if (frontWheel && frontWheel->AngularVelocity().Magnitude() < brakeSpinCap)
      frontWheel->AddTorque(brakeImpulse, engine::ForceMode::Impulse);
    if (rearWheel) {
      rearWheel->SetFreezeRotation(false);
      if (rearWheel->AngularVelocity().Magnitude() < brakeSpinCap)
        rearWheel->AddTorque(brakeImpulse, engine::ForceMode::Impulse);
    }
  }
}

// The lean strengths are N·m per second of step, so the torque a step leans with is the strength
// times the step (and what it turns the chassis by in that step goes with the step squared).
void Motorcycle_Controller::Lean(float h) {
  if (!body) return;
  // With a 0.02 s step and the default strengths this is 0.4 N·m on the ground and 0.2 in the air.
  const float leanTorque = (inAir ? inAirRotationSpeed : groundedWeightFactor) * h;  // N·m, this step
  // Left wins when both leans are held.
  if (left) {
    body->AddTorque({0.f, 0.f, leanTorque});
    if (!inAir) {
      // The lift grows with the square of the speed and acts below the front wheel, so it also
      // turns the chassis nose-up.
      const float chassisSpeedSq = body->Velocity().SqrMagnitude();  // (m/s)²
      // At 10 m/s with the default strength and a 0.02 s step: 15 * 100 * 0.02 = 30 N; at 20 m/s
      // it is 120 N.
      const float liftForce = wheelieStrength * chassisSpeedSq * h;  // N, this step
      const Vector3 up = body->GetTransform().Up();
      const Vector3 at = frontWheel ? Vector3{frontWheel->Position().x, frontWheel->Position().y - kWheelieLiftDrop,
                                              body->Position().z}
                                    : body->Position();
      body->AddForceAtPosition(up * liftForce, at);
    }
  } else if (right) {
    body->AddTorque({0.f, 0.f, -leanTorque});
  }
}

// Reports to the listener only when the state flips, not every step. `onGround` starts false, so
// the first touch is reported as a landing.
void Motorcycle_Controller::UpdateGroundState() {
  const bool touching = frontGround || rearGround;
  if (touching != onGround) {
    onGround = touching;
    if (VehicleEvents* events = VehicleEvents::Listener(GetScene())) events->GroundStateChanged(touching);
  }
  inAir = !touching;
}

// ---- operations ----

void Motorcycle_Controller::Boost(float amount) {
  if (VehicleEvents* events = VehicleEvents::Listener(GetScene())) events->BoostStarted();
  _SpeedBoostTimer = kBoostSeconds;
  _BoostAmount = amount;
  SetWheelSpinCap(speed * amount);
}

void Motorcycle_Controller::BoostOver() {
  _BoostAmount = 1.f;
  SetWheelSpinCap(speed);
}

void Motorcycle_Controller::Ollie() {
  const float now = static_cast<float>(engine::Time::GameTime());
  // `fixedTime` holds the moment up to which a kick is refused: after one at 3.0 s the next must
  // come later than 4.0 s. It starts at 0, so a call at game time 0 is refused too.
  if (now <= fixedTime) return;
  fixedTime = now + kOllieInterval;
  if (body) body->AddForce({0.f, kOllieForce, 0.f});
}

// ---- crash ----

void Motorcycle_Controller::Crashed() {
  // Contacts can report the same crash many times; this keeps the throw, the event and the
  // sub-step record to the first. `crashed` is set further down, once the bodies are loose.
  if (crashed) return;
  // Marks the vehicle published last in this scene, which need not be this one; `crashed` below is
  // set on this vehicle itself.
  if (Motorcycle_Controller* current = In(GetScene())) current->crash = true;
  if (engine::Camera* main = engine::Camera::Main())
    if (auto* chase = main->GetGameObject().GetComponent<CameraController>()) chase->target = nullptr;

  if (rider) {
    for (engine::Rigidbody* part : rider->GetGameObject().GetComponentsInChildren<engine::Rigidbody>()) {
      // Remembered so that PaceThrownRider can measure these bodies every step without searching
      // the tree again.
      m_thrownParts.emplace_back(part);
      part->SetIsKinematic(false);
      part->SetConstraints(engine::RigidbodyConstraints::None);
      part->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
      part->SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
    }
    if (body) {
      // Set after the loop has made the bodies dynamic and unconstrained. A chassis moving at 12
      // m/s throws the rider's root at 60 m/s.
      rider->SetVelocity(body->Velocity() * kThrowFactor);
      rider->SetAngularVelocity(body->AngularVelocity() * kThrowFactor);
    }
  }
  if (body) body->SetConstraints(engine::RigidbodyConstraints::None);
  for (const engine::Ref<engine::ConfigurableJoint>& anchor : _Anchors)
    if (anchor) anchor->SetConnectedBody(nullptr);

  if (engine::PhysicsWorld* world = engine::PhysicsWorld::Of(*this)) {
    world->IgnoreLayerCollision(kRiderLayer, kVehicleLayer, false);
    // Must be read before PaceThrownRider first changes it. Without a physics world it stays 0,
    // which PaceThrownRider and OnDestroy take to mean there is nothing to pace or restore.
    m_partsBeforeCrash = world->SubSteps();
  }

  // Both flags change before the event goes out, so a listener that looks at the vehicle finds it
  // already crashed and out of control.
  isControllable = false;
  crashed = true;
  if (VehicleEvents* events = VehicleEvents::Listener(GetScene())) events->Crashed();

  for (engine::Rigidbody* wheel : {frontWheel.Get(), rearWheel.Get()})
    if (wheel) wheel->SetFreezeRotation(true);
  if (_IdleAudio) _IdleAudio->SetVolume(0.f);
  if (_ThrottleAudio) _ThrottleAudio->SetVolume(0.f);
  if (m_audio) m_audio->Crashed();
}

// ---- the thrown rider ----

void Motorcycle_Controller::PaceThrownRider() {
  engine::PhysicsWorld* world = engine::PhysicsWorld::Of(*this);
  if (!world || m_partsBeforeCrash < 1) return;
  float fastest = 0.f;
  for (const engine::Ref<engine::Rigidbody>& part : m_thrownParts)
    if (part)
      fastest = std::max(fastest, part->Velocity().Magnitude() + part->AngularVelocity().Magnitude() * kRiderSpinReach);
  const float travel = fastest * engine::Time::FixedDeltaTime();
  // Never fewer parts than the world had before the crash.
  int parts = m_partsBeforeCrash;
  // An infinite speed cannot be converted to an int, so it leaves the count from before the crash.
  // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
  // requires, when the world already used more than 16 parts.
  if (std::isfinite(travel))
    parts = std::clamp(static_cast<int>(std::ceil(travel / kRiderTravelPerPart)), m_partsBeforeCrash,
                       std::max(kMaxRiderParts, m_partsBeforeCrash));
  if (parts != world->SubSteps()) world->SetSubSteps(parts);
}

// The sub-step count belongs to the world, which can outlive the vehicle, so a raised count would
// otherwise carry over. Without a crash it was never changed and is left alone.
void Motorcycle_Controller::OnDestroy() {
  if (!crashed || m_partsBeforeCrash < 1) return;
  // The scene's own world, if it still has one: a world is not made again on the way out.
  if (engine::Scene* scene = GetScene())
    if (auto* world = scene->GetSystem<engine::PhysicsWorld>()) world->SetSubSteps(m_partsBeforeCrash);
}

}  // namespace game
