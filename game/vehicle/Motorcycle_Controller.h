#pragma once
// The player's vehicle: a motorbike or quad bike built from a chassis, two wheels and a jointed
// rider, each a rigid body. The vehicle reads no input itself: the flow controller sets the input
// flags, and this component turns them into forces every physics step, keeps the engine sound
// and the particles in step with them every frame, and reports changes of its ground state.
//
// The vehicle rides in the x-y plane with its axles along z: a wheel spinning with negative
// angular velocity about z rolls toward +x, and a positive torque about z on the chassis raises
// its front (leans back).
//
// Lifecycle: created with its template (publishes itself in Instance at once) -> start sequence
// before its first frame (flags cleared, camera reset, collision rules set, wheels capped and
// locked) -> UnFreezeWheels at "GO" -> riding -> finished or crashed (not controllable).
//
// Content fields: crash, crashed, frontGround, rearGround, onGround, inAir, isControllable,
// body, rider, frontWheel, rearWheel, speed, groundedWeightFactor, inAirRotationSpeed,
// wheelieStrength, dirtParticle, exhaustParticle, _IdleAudio, _ThrottleAudio, accelerate, brake,
// left, right, leftORright, _Anchors. Operations: Ollie, UnFreezeWheels, BoostOver, Crashed.

#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Routine.h"

namespace game {

class VehicleAudio;

class Motorcycle_Controller : public engine::Behaviour {
  RIDGERUN_COMPONENT(Motorcycle_Controller, engine::Behaviour)

public:
  /// Highest throttle-sound pitch, and the resting pitch.
  static constexpr float kMaxPitch = 1.5f;
  static constexpr float kMinPitch = 1.f;
  /// How fast the pitch falls with the throttle released, per second.
  static constexpr float kPitchFallPerSecond = 2.f;
  /// Engine sound volumes: throttle held (idle, throttle) and released (idle, throttle).
  static constexpr float kIdleVolumeOnThrottle = 0.f;
  static constexpr float kThrottleVolumeOnThrottle = 1.f;
  static constexpr float kIdleVolumeOffThrottle = 0.2f;
  static constexpr float kThrottleVolumeOffThrottle = 0.5f;
  /// Particle emission rates, particles per second.
  static constexpr float kExhaustRateOnThrottle = 20.f;
  static constexpr float kExhaustRateOffThrottle = 1.f;
  static constexpr float kDirtRateOnThrottle = 20.f;
  /// Share of the front wheel's drive that the rear wheel gets with the front wheel touching
  /// something, and with it in the air.
  static constexpr float kRearDriveFrontGrounded = 0.8f;
  static constexpr float kRearDriveFrontInAir = 0.4f;
  /// The brake acts below this share of the spin cap, with this share of the drive's strength.
  static constexpr float kBrakeShare = 0.5f;
  /// Below the front wheel's centre, metres: where the wheelie lift acts.
  static constexpr float kWheelieLiftDrop = 0.5f;
  /// Boost length, seconds.
  static constexpr float kBoostSeconds = 2.f;
  /// The thrown rider moves fast (its root at five times the chassis's speed, up to about 200
  /// m/s), far too far in one physics step for its joints and its contacts with the thin course
  /// ground to hold. While it moves, every physics step is simulated in parts short enough that
  /// no rider body (its spin counted at kRiderSpinReach from its centre) moves more than
  /// kRiderTravelPerPart in one part, up to kMaxRiderParts parts; at rest, in one. The parts
  /// cover the whole world while the rider is loose, and only then: nothing changes before the
  /// crash.
  static constexpr float kRiderTravelPerPart = 0.025f;  // metres
  static constexpr float kRiderSpinReach = 0.6f;        // metres
  static constexpr int kMaxRiderParts = 16;
  /// Jump kick, newtons straight up, and the least time between jumps, seconds of game time.
  static constexpr float kOllieForce = 1000.f;
  static constexpr float kOllieInterval = 1.f;
  /// Physics layers of the vehicle's bodies and of the rider's.
  static constexpr const char* kVehicleLayer = "Motorcycle";
  static constexpr const char* kRiderLayer = "Ragdoll";
  /// The rider's root body leaves a crash this many times faster than the chassis moved.
  static constexpr float kThrowFactor = 5.f;

  /// The most recently created vehicle controller; reads absent once its object is destroyed.
  static engine::Ref<Motorcycle_Controller> Instance;
  /// The vehicle made last in `scene`, or nullptr: what game code uses, so that each scene has
  /// its own (Instance is the one made last, anywhere).
  static Motorcycle_Controller* In(const engine::Scene* scene);

  /// The vehicle has started to crash (set on Instance when a crash begins; cleared at start).
  bool crash = false;
  /// The crash has been carried out; a second crash is ignored.
  bool crashed = false;
  /// The front / rear wheel is touching something (written by the wheels' contact reporters).
  bool frontGround = false;
  bool rearGround = false;
  /// At the end of the last physics step at least one wheel touched something / none did.
  bool onGround = false;
  bool inAir = false;
  /// Inputs are honoured and forces applied only while true.
  bool isControllable = true;

  /// The chassis, the rider's root body and the two wheels.
  engine::Ref<engine::Rigidbody> body;
  engine::Ref<engine::Rigidbody> rider;
  engine::Ref<engine::Rigidbody> frontWheel;
  engine::Ref<engine::Rigidbody> rearWheel;

  /// One number in two roles: the wheels' spin cap, rad/s, and the drive's strength, N·m (each
  /// step the throttle gives a wheel below the cap an angular impulse of this times the step,
  /// N·m·s, that is a steady torque of this many N·m). The brake works on a share of both
  /// (kBrakeShare); the engine pitch is measured against it.
  float speed = 60.f;
  /// Lean strength with a wheel on the ground, N·m per second of step: each step the chassis is
  /// leant with a torque of this times the step, N·m, for that step.
  float groundedWeightFactor = 20.f;
  /// Lean strength in the air, the same unit (no speed, whatever its name says).
  float inAirRotationSpeed = 10.f;
  /// Wheelie lift, N per (m/s)² of the chassis's speed per second of step: the lift is this
  /// times the speed squared times the step, N, for that step.
  float wheelieStrength = 15.f;

  engine::Ref<engine::ParticleSystem> dirtParticle;
  engine::Ref<engine::ParticleSystem> exhaustParticle;
  /// Engine idle and throttle sounds (looping clips on their sources).
  engine::Ref<engine::AudioSource> _IdleAudio;
  engine::Ref<engine::AudioSource> _ThrottleAudio;

  /// Input flags, written by the flow controller.
  bool accelerate = false;   ///< throttle
  bool brake = false;        ///< brake / reverse
  bool left = false;         ///< lean back (raises the front)
  bool right = false;        ///< lean forward (lowers the front)
  bool leftORright = false;  ///< a lean input is held; nothing here depends on it

  /// The joints that hold the rider to the vehicle while riding (released by a crash).
  std::vector<engine::Ref<engine::ConfigurableJoint>> _Anchors;

  Motorcycle_Controller();
  ~Motorcycle_Controller() override;

  /// Multiplies the wheel spin limit and the drive and brake strength by `amount` for 2 s and
  /// plays the boost sound. A boost during a boost replaces it and restarts the 2 s.
  void Boost(float amount);
  /// Ends a boost: multiplier 1, wheel spin caps back to `speed`.
  void BoostOver();
  /// A kick of 1000 N straight up on the chassis during the next physics step, at most once per
  /// second of game time; works in the air and after a crash too.
  void Ollie();
  /// Releases the rotation locks of the front wheel, then the rear wheel (at "GO").
  void UnFreezeWheels();
  /// Throws the rider off as a ragdoll and reports the crash to the flow controller, once: the
  /// chase camera stops following, every rider body goes dynamic and unconstrained with the root
  /// body thrown at 5 times the chassis's velocity and spin, the chassis is freed to tumble, the
  /// anchors let go, the rider and the vehicle collide again, control stops, both wheels lock
  /// and the engine falls silent.
  void Crashed();

  /// The start sequence's work, done once before the first frame (public for the ride set-up).
  engine::Routine StartSequence();

  // Read-outs of the private state, for the flow controller's tools and tests.
  float Pitch() const { return pitch; }
  float SpeedBoostTimer() const { return _SpeedBoostTimer; }
  float BoostAmount() const { return _BoostAmount; }
  float FixedTime() const { return fixedTime; }
  const engine::ParticleEmission& DirtEmission() const { return dirtParticleEM; }
  const engine::ParticleEmission& ExhaustEmission() const { return exhaustParticleEM; }
  /// The engine note, the tyres and the crash's sounds (made before the first frame; null
  /// before that).
  VehicleAudio* Audio() const { return m_audio.get(); }

  static void Reflect(engine::TypeBuilder<Motorcycle_Controller>& t);

protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

private:
  void UpdateEngineSound(float dt);
  void UpdateParticles();
  void Drive(float h);
  void Lean(float h);
  void UpdateGroundState();
  void SetCollisionRules();
  void SetWheelSpinCap(float radPerSec);
  void PaceThrownRider();

  float fixedTime = 0.f;
  engine::ParticleEmission dirtParticleEM;
  engine::ParticleEmission exhaustParticleEM;
  float pitch = 0.f;
  float _SpeedBoostTimer = 0.f;
  float _BoostAmount = 1.f;
  std::unique_ptr<VehicleAudio> m_audio;
  // The thrown rider's bodies, and the world's sub-step count before the crash (restored when
  // the vehicle goes).
  std::vector<engine::Ref<engine::Rigidbody>> m_thrownParts;
  int m_partsBeforeCrash = 0;
};

}  // namespace game
