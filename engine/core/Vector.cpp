/*
 * Out-of-line vector arithmetic for interpolation, stepping, projection and angles, built on the
 * inline operators of the header. Lengths near zero are tested before they are divided by, so
 * degenerate input gives a defined result instead of NaN.
 */
#include "engine/core/Vector.h"

#include <algorithm>

#include "engine/core/Mathf.h"

namespace engine {

Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
  t = Mathf::Clamp01(t);
  return a + (b - a) * t;
}

Vector3 Vector3::Normalized() const {
  const float m = Magnitude();
  return m > 1e-5f ? *this / m : Zero();
}

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
  const Vector3 d = target - current;
  const float sq = d.SqrMagnitude();
  // The zero test stands apart because a negative maxDelta skips the second test, and dividing by
  // a zero length would give NaN. A negative maxDelta steps away from target.
  if (sq == 0.f || (maxDelta >= 0.f && sq <= maxDelta * maxDelta)) return target;
  return current + d / std::sqrt(sq) * maxDelta;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  const float sq = v.SqrMagnitude();
  if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
  return v;
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
  const float sq = onNormal.SqrMagnitude();
  // The threshold applies to the squared length, not to the length itself.
  if (sq < Mathf::kEpsilon) return Zero();
  return onNormal * (Dot(v, onNormal) / sq);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }

float Vector3::Angle(Vector3 from, Vector3 to) {
  const float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
  if (denom < 1e-15f) return 0.f;
  // Rounding can push the quotient slightly past 1, where acos returns NaN.
  const float c = Mathf::Clamp(Dot(from, to) / denom, -1.f, 1.f);
  return std::acos(c) * Mathf::kRad2Deg;
}

Vector3 Vector3::Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vector3 Vector3::Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

bool Vector3::Approximately(Vector3 a, Vector3 b, float tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

}  // namespace engine
