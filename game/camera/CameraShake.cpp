/*
 * Jitters a transform around a captured pose and puts that pose back at the end. DoShake stores
 * the pose and strength, Update offsets from them each frame while lowering the strength, and
 * Restore writes the stored pose back.
 */
#include "game/camera/CameraShake.h"

#include <algorithm>

#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace game {

RIDGERUN_DEFINE_COMPONENT(CameraShake)

void CameraShake::Reflect(engine::TypeBuilder<CameraShake>& t) {
  t.Field("Shaking", &CameraShake::Shaking);
  t.Operation("StopShake", &CameraShake::StopShake);
}

void CameraShake::Start() { Shaking = false; }

void CameraShake::DoShake(float shakeInt) {
  OriginalPos = GetTransform().LocalPosition();
  OriginalRot = GetTransform().Rotation();
  ShakeIntensity = std::clamp(shakeInt, kMinIntensity, kMaxIntensity);
  ShakeDecay = kDecay;
  Shaking = true;
}

void CameraShake::StopShake() {
  Shaking = false;
  ShakeIntensity = 0.f;
  Restore();
}

void CameraShake::Update() {
  if (ShakeIntensity > 0.f) {
    engine::Transform& t = GetTransform();
    // The offset is added to the stored position, not the current one, so jitter does not build up
    // over frames.
    t.SetLocalPosition(OriginalPos + InsideUnitSphere() * ShakeIntensity);
    const float r = kRotationShare;
    engine::Quaternion q = OriginalRot;
    q.x += r * Uniform(-ShakeIntensity, ShakeIntensity);
    q.y += r * Uniform(-ShakeIntensity, ShakeIntensity);
    q.z += r * Uniform(-ShakeIntensity, ShakeIntensity);
    q.w += r * Uniform(-ShakeIntensity, ShakeIntensity);
    // Disturbing four components separately changes the quaternion's length, and only a unit one
    // is a pure rotation.
    t.SetRotation(q.Normalized());
    // From 0.25 at 0.1 per second, a shake lasts about 2.5 s.
    ShakeIntensity -= ShakeDecay * engine::Time::DeltaTime();
  } else if (Shaking) {
    // Clearing the flag makes this branch run once; later updates leave the transform alone.
    Shaking = false;
    Restore();
  }
}

void CameraShake::Restore() {
  engine::Transform& t = GetTransform();
  t.SetLocalPosition(OriginalPos);
  t.SetRotation(OriginalRot);
}

float CameraShake::Uniform(float lo, float hi) {
  // 24 random bits: the same numbers from every standard library.
  const float unit = static_cast<float>(m_random() >> 8) * (1.f / 16777216.f);
  return lo + (hi - lo) * unit;
}

engine::Vector3 CameraShake::InsideUnitSphere() {
  // Points from the cube are redrawn until one falls in the ball, which keeps them evenly spread.
  for (;;) {
    const engine::Vector3 p{Uniform(-1.f, 1.f), Uniform(-1.f, 1.f), Uniform(-1.f, 1.f)};
    if (p.SqrMagnitude() <= 1.f) return p;
  }
}

}  // namespace game
