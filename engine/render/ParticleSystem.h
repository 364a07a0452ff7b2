#pragma once
// A particle emitter: particles leave the object's position in a cone around its +z at
// `startSpeed`, live `startLifetime` seconds, fade from `startColor` to `endColor` and grow from
// `startSize` to `startSize * endSizeFactor`, pulled by `gravity`. Particles are simulated in
// scaled game time (they stand still while the game is paused) and drawn as camera-facing
// sprites. Dirt, exhaust, flames and explosions are settings of this one component.
//
// Play() starts emitting (a burst of `burstCount` first); Stop() ends emission and lets the live
// particles finish; Clear() removes them. The emission rate can be changed at any time, also
// through an Emission() handle kept by another component.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldTypes.h"

namespace engine {

enum class SimulationSpace { World, Local };
enum class ParticleBlend { Alpha, Additive };
enum class StopAction { None, Disable, Destroy };

}  // namespace engine

RIDGERUN_ENUM_NAMES(engine::SimulationSpace, {"World", engine::SimulationSpace::World},
                    {"Local", engine::SimulationSpace::Local})
RIDGERUN_ENUM_NAMES(engine::ParticleBlend, {"Alpha", engine::ParticleBlend::Alpha},
                    {"Additive", engine::ParticleBlend::Additive})
RIDGERUN_ENUM_NAMES(engine::StopAction, {"None", engine::StopAction::None}, {"Disable", engine::StopAction::Disable},
                    {"Destroy", engine::StopAction::Destroy})

namespace engine {

class ParticleSystem;

/// A handle to a particle system's emission; tests false once the system is gone, and then
/// setting the rate does nothing.
class ParticleEmission {
public:
  ParticleEmission() = default;
  explicit ParticleEmission(ParticleSystem* system) : m_system(system) {}
  explicit operator bool() const { return bool(m_system); }
  /// Constant emission rate in particles per second (>= 0).
  void SetRateOverTime(float perSecond);
  float RateOverTime() const;

private:
  Ref<ParticleSystem> m_system;
};

class ParticleSystem : public Component {
  RIDGERUN_COMPONENT(ParticleSystem, Component)

public:
  struct Particle {
    Vector3 position;  ///< world (or local, in local space) metres
    Vector3 velocity;  ///< metres per second
    float age = 0.f;   ///< seconds
    float lifetime = 1.f;
    float size = 1.f;  ///< start size, metres
    float spin = 0.f;  ///< degrees
  };

  bool playOnAwake = true;
  bool looping = true;
  float duration = 5.f;       ///< seconds of emission per cycle when not looping
  float emissionRate = 10.f;  ///< particles per second
  int burstCount = 0;         ///< particles emitted at once by Play()
  int maxParticles = 1000;
  float startLifetime = 2.f;        ///< seconds
  float lifetimeRandomness = 0.2f;  ///< 0..1: share of the lifetime that varies
  float startSpeed = 5.f;           ///< metres per second
  float speedRandomness = 0.3f;     ///< 0..1
  float startSize = 0.5f;           ///< metres
  float sizeRandomness = 0.3f;      ///< 0..1
  float endSizeFactor = 1.f;        ///< size at death / start size
  Color startColor = Color::White();
  Color endColor{1.f, 1.f, 1.f, 0.f};
  Vector3 gravity{0.f, 0.f, 0.f};  ///< metres per second squared, world
  float drag = 0.f;                ///< 1/s: share of speed lost per second
  float coneAngle = 25.f;          ///< degrees around the object's +z (0: a jet, 180: all round)
  float shapeRadius = 0.f;         ///< metres: particles start anywhere within this sphere
  SimulationSpace simulationSpace = SimulationSpace::World;
  ParticleBlend blend = ParticleBlend::Alpha;
  StopAction stopAction = StopAction::None;  ///< done once a stopped system has no particles left
  std::shared_ptr<Texture> texture;          ///< a soft dot when empty
  int seed = 1;

  static void Reflect(TypeBuilder<ParticleSystem>& t);

  void Play();
  /// Stops emitting; live particles run out (or vanish with `clear`).
  void Stop(bool clear = false);
  void Clear() { m_particles.clear(); }
  /// Emits `count` particles now, whether playing or not.
  void Emit(int count);
  /// Emitting (playing and not past the duration of a non-looping cycle).
  bool IsEmitting() const { return m_playing; }
  bool IsPlaying() const { return m_playing; }
  /// Emitting, or particles still alive.
  bool IsAlive() const { return m_playing || !m_particles.empty(); }
  int ParticleCount() const { return int(m_particles.size()); }
  const std::vector<Particle>& Particles() const { return m_particles; }

  ParticleEmission Emission() { return ParticleEmission(this); }
  void SetEmissionRate(float perSecond);
  float EmissionRate() const { return emissionRate; }

  /// Advances the particles by `dt` seconds of game time (the renderer calls this every frame).
  void Simulate(float dt);
  /// The same for a system no camera sees: the time is only gathered and simulated in steps of
  /// kOffScreenStep, and at once when the system is next simulated in view. Nobody sees the
  /// coarser steps; a burst off screen still runs out and ends as it would.
  void SimulateOffScreen(float dt);
  static constexpr float kOffScreenStep = 0.25f;
  /// A sphere around the emitter and the live particles after the last step, world metres: where
  /// the system can be seen (the renderer tests it against the camera).
  Vector3 ReachCenter() const;
  float ReachRadius() const { return m_reach; }
  /// Size and colour of a particle now.
  float SizeOf(const Particle& p) const;
  Color ColorOf(const Particle& p) const;
  /// World position of a particle.
  Vector3 WorldPosition(const Particle& p) const;

protected:
  void Awake() override;
  void OnDestroy() override;

private:
  float Random01();
  void Spawn();

  std::vector<Particle> m_particles;
  float m_pendingDt = 0.f;  // gathered while off screen
  float m_reach = 0.f;      // farthest particle from the emitter (plus its size), metres
  bool m_playing = false;
  float m_cycleTime = 0.f;
  double m_emitDebt = 0.0;  // particles owed by the emission rate
  uint64_t m_rng = 0;
};

}  // namespace engine
