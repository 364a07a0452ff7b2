#pragma once
// The crash's camera shake: for a while the camera jitters around the pose it had when the shake
// began, with a strength that dies away linearly in game time, and then goes back exactly to that
// pose. It moves the same transform as the chase camera, so it only shows while the chase camera
// has no target (a crash clears it before the flow starts the shake).
//
// DoShake(s): strength clamp(s, 0.1, 0.25) metres of jitter radius, losing 0.1 per second of game
// time; each frame the position is the rest position plus a random point in a ball of that radius
// and each rotation component is disturbed by up to 0.2 x the strength (then normalised).
// The random sequence is seeded per component, so runs at a fixed frame time repeat exactly.
//
// Content fields: Shaking. Operations: StopShake.

#include <cstdint>
#include <random>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"
#include "engine/scene/Behaviour.h"

namespace game {

class CameraShake : public engine::Behaviour {
  RIDGERUN_COMPONENT(CameraShake, engine::Behaviour)

public:
  static constexpr float kMinIntensity = 0.1f;
  static constexpr float kMaxIntensity = 0.25f;
  /// Strength lost per second of game time.
  static constexpr float kDecay = 0.1f;
  /// Rotation disturbance per unit of strength.
  static constexpr float kRotationShare = 0.2f;

  /// A shake has started and the rest pose has not been put back yet.
  bool Shaking = false;

  CameraShake() = default;

  /// Starts a shake from the current pose (a shake running already: its jittered pose becomes
  /// the rest pose).
  void DoShake(float shakeInt);
  /// Ends a shake at once and puts the rest pose back.
  void StopShake();

  float Intensity() const { return ShakeIntensity; }

  static void Reflect(engine::TypeBuilder<CameraShake>& t);

protected:
  void Start() override;
  void Update() override;

private:
  /// Uniform in [lo, hi).
  float Uniform(float lo, float hi);
  engine::Vector3 InsideUnitSphere();
  void Restore();

  float ShakeIntensity = 0.f;
  float ShakeDecay = 0.f;
  engine::Vector3 OriginalPos;
  engine::Quaternion OriginalRot = engine::Quaternion::Identity();
  std::mt19937 m_random{0x5eed5u};
};

}  // namespace game
