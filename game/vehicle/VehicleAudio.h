#pragma once
// What the vehicle sounds like beyond its two engine loops' volumes and pitch: a small engine
// model whose revs follow the rear wheel and the throttle, and the sources it mixes.
//
// The revs (0 at idle, 1 at the rear wheel's spin limit) follow the road on the ground (the
// speed the wheels would turn at rolling, with a share of any wheelspin: the throttle spins the
// wheels to their limit within metres of pulling away, so their spin alone would be one note
// from a walk to flat out), the free wheel's spin in the air, on the throttle or off it (the
// engine stays in gear); they chase that with an engine's inertia, and run past the limit with
// the throttle held in the air (the unloaded engine over-revs, up to its limiter). The load (0
// off the throttle, 1 on it) eases in and out. From them:
//
//  - the idle and throttle loops are heard at one rate that rises with the revs (their sources'
//    own volume and pitch stay the controller's, the rate is laid on top with SetMix); the
//    throttle loop swells with revs and load, the idle loop's burble fades with revs;
//  - a high loop (`<Family>High`: harsher, with many more harmonics) comes in with revs under
//    load, so the timbre brightens as the engine screams, and stutters on the limiter;
//  - the tyres: a rolling rush on the ground that rises with speed, a skid when a grounded
//    wheel's tread runs slower than the ground (braking, reversing, a locked wheel) or the brake
//    is held at speed, and a little of it in wheelspin;
//  - a thump when the vehicle lands after a jump, harder the faster it came down;
//  - in a crash: knocks and clanks as the rider's bodies and the vehicle hit things
//    (ImpactSound on each body reports them), and the engine dying: `<Family>Die` starts at the
//    revs the engine had and sags and fades over a second and a half; the skid loop, lower,
//    scrapes while the wreck and the rider slide along the ground.
//
// `<Family>` is the throttle loop's clip name without its "Throttle" ("Moto", "Quad"); a family
// with no such recipes just lacks those layers. Every layer starts on its first sound, so a run
// makes only the clips it hears; nothing here allocates once the sources exist, and nothing
// here changes the ride.

#include <string_view>

#include "engine/audio/AudioSource.h"
#include "engine/core/Vector.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace game {

class Motorcycle_Controller;

class VehicleAudio {
public:
  /// Rates the engine loops are heard at, at idle and with the revs at 1 (over-revving goes on
  /// past the second): the loops are synthesised a little below mid revs.
  static constexpr float kIdleRate = 0.62f;
  static constexpr float kTopRate = 2.4f;
  /// How far the revs run past the spin limit with the throttle held in the air.
  static constexpr float kOverRev = 0.16f;
  /// The dying engine's length, seconds of real time.
  static constexpr float kDyingSeconds = 1.5f;
  /// Slowest impact that sounds, m/s along the contact normal.
  static constexpr float kQuietestImpact = 1.2f;

  enum class Impact { Rider, Vehicle };

  /// Sources go on a child of `root` (the vehicle's object), so they live and die with it.
  explicit VehicleAudio(Motorcycle_Controller& vehicle);
  VehicleAudio(const VehicleAudio&) = delete;
  VehicleAudio& operator=(const VehicleAudio&) = delete;

  /// Every frame, after the controller's own engine sound: `dt` is the scaled frame time (a
  /// paused game holds the revs), `realDt` the unscaled one (the dying engine and the skid
  /// keep real time through a crash's slow motion).
  void Update(float dt, float realDt);
  /// The crash: the engine starts dying.
  void Crashed();
  /// A body hit something at `speed` m/s (ImpactSound, during a physics step).
  void Hit(Impact kind, float speed);
  /// A body of the crashed vehicle or rider slides along something at `speed` m/s.
  void Slide(float speed);
  /// A wheel touches something in this physics step. The wheels' ground flags go by the last
  /// begin or end of a contact, so a wheel rolling from one piece of ground onto the next can
  /// read as in the air; the engine must not over-rev for that.
  void WheelTouches();

  // Read-outs for tests and tools.
  float Revs() const { return m_revs; }
  float Load() const { return m_load; }
  /// The rate the engine loops are heard at now (1: as synthesised).
  float EngineRate() const { return m_rate; }
  float RollGain() const { return m_rollGain; }
  float SkidGain() const { return m_skidGain; }
  int LandingsHeard() const { return m_landings; }
  int ImpactsHeard() const { return m_impacts; }
  bool Dying() const { return m_dyingLeft > 0.f; }

private:
  engine::AudioSource* MakeLoop(const char* name, std::string_view clip);
  bool Grounded() const;
  void UpdateEngine(float dt);
  void UpdateTyres(float realDt);
  void UpdateLanding(float dt);
  void UpdateDying(float realDt);
  static void Sound(engine::AudioSource* source, float gain, float rate);

  Motorcycle_Controller& m_vehicle;
  engine::Ref<engine::GameObject> m_root;
  engine::Ref<engine::AudioSource> m_high;
  engine::Ref<engine::AudioSource> m_dying;
  engine::Ref<engine::AudioSource> m_roll;
  engine::Ref<engine::AudioSource> m_skid;
  engine::Ref<engine::AudioSource> m_hits;  // thumps and impacts, one-shots at full volume
  std::shared_ptr<engine::AudioClip> m_thump, m_riderHit, m_vehicleHit;
  float m_wheelRadius = 0.35f;

  float m_revs = 0.f;
  float m_load = 0.f;
  float m_flare = 0.f;  // 0..1: how far into an in-air over-rev
  float m_rate = kIdleRate;
  float m_limiter = 0.f;  // phase of the limiter's stutter, cycles
  float m_rollGain = 0.f;
  float m_skidGain = 0.f;
  float m_airTime = 0.f;
  float m_fallSpeed = 0.f;  // fastest descent of the current jump, m/s
  int m_landings = 0;
  int m_impacts = 0;
  float m_dyingLeft = 0.f;
  float m_dyingFrom = 1.f;         // the rate the dying engine starts at
  double m_wheelTouchedAt = -1.0;  // game time of the last physics step a wheel touched in
  float m_slideSpeed = 0.f;        // fastest slide reported lately, m/s
  double m_slideAt = -1.0;         // unscaled time of that report
  double m_hitQuiet = 0.0;         // unscaled time before which no impact sounds
};

}  // namespace game
