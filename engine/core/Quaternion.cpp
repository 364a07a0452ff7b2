/*
 * Builds, combines and measures rotations held as quaternions. Conversions to Euler angles and
 * from a look direction pass through a rotation matrix, computed in double, while the
 * interpolations work on the four components directly and normalise the result. Since q and -q are
 * the same rotation, the blending and measuring functions take care of the sign first. Degenerate
 * input, such as a zero axis, mostly falls back to the identity.
 */
#include "engine/core/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"

namespace engine {
namespace {

// Row-major rotation matrix of a unit quaternion, in double for stable angle extraction.
struct Matrix3 {
  // Indexed as m[row][column], so m[1][2] is the y part of the rotated forward axis.
  double m[3][3];
};

// These formulas hold only for unit length, so callers normalise first.
Matrix3 ToMatrix(Quaternion q) {
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  return {{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
           {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
           {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}}};
}

// Quaternion of an orthonormal basis given as the matrix columns (right, up, forward).
Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
  const double m00 = r.x, m01 = u.x, m02 = f.x;
  const double m10 = r.y, m11 = u.y, m12 = f.y;
  const double m20 = r.z, m21 = u.z, m22 = f.z;
  const double trace = m00 + m11 + m22;
  double x, y, z, w;
  // Each branch takes the root for a component that is well away from zero, because the others are
  // divided by it. A half turn about x has trace -1 and m00 = 1, so the next branch runs: s = 4, x
  // = 1, w = 0.
  if (trace > 0) {
    const double s = std::sqrt(trace + 1.0) * 2;
    w = 0.25 * s;
    x = (m21 - m12) / s;
    y = (m02 - m20) / s;
    z = (m10 - m01) / s;
  } else if (m00 > m11 && m00 > m22) {
    const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
    w = (m21 - m12) / s;
    x = 0.25 * s;
    y = (m01 + m10) / s;
    z = (m02 + m20) / s;
  } else if (m11 > m22) {
    const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
    w = (m02 - m20) / s;
    x = (m01 + m10) / s;
    y = 0.25 * s;
    z = (m12 + m21) / s;
  } else {
    const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
    w = (m10 - m01) / s;
    x = (m02 + m20) / s;
    y = (m12 + m21) / s;
    z = 0.25 * s;
  }
  return Quaternion(float(x), float(y), float(z), float(w)).Normalized();
}

float WrapDegrees(double deg) {
  double a = std::fmod(deg, 360.0);
  if (a < 0) a += 360.0;
  float f = static_cast<float>(a);
  // A tiny negative angle such as -1e-9 becomes just under 360 in double but rounds to 360 as a
  // float, which would break the [0, 360) range.
  if (f >= 360.f) f = 0.f;
  return f;
}

}  // namespace

Quaternion Quaternion::AngleAxis(float angleDeg, Vector3 axis) {
  const Vector3 n = axis.Normalized();
  if (n == Vector3::Zero()) return Identity();
  // A quaternion stores half the angle: 90 degrees about y gives y and w of about 0.7071.
  const double half = double(angleDeg) * 0.5 * (3.14159265358979323846 / 180.0);
  const double s = std::sin(half);
  return {float(n.x * s), float(n.y * s), float(n.z * s), float(std::cos(half))};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  return AngleAxis(yDeg, Vector3::Up()) * AngleAxis(xDeg, Vector3::Right()) * AngleAxis(zDeg, Vector3::Forward());
}

Vector3 Quaternion::EulerAngles() const {
  const Matrix3 r = ToMatrix(Normalized());
  constexpr double kDeg = 180.0 / 3.14159265358979323846;
  // This entry is the sine of the x angle. Rounding can push it slightly past 1, where asin would
  // return NaN.
  const double sx = std::clamp(-r.m[1][2], -1.0, 1.0);
  double ax, ay, az;
  // Within about 0.06 degrees of vertical, the atan2 arguments below shrink towards zero and y and
  // z can't be told apart.
  if (std::fabs(sx) < 0.9999995) {
    ax = std::asin(sx);
    ay = std::atan2(r.m[0][2], r.m[2][2]);
    az = std::atan2(r.m[1][0], r.m[1][1]);
  } else {
    // Looking straight up or down: z and y turn about the same axis; put it all in y.
    ax = sx > 0 ? 3.14159265358979323846 / 2 : -3.14159265358979323846 / 2;
    // With z taken as 0, the first matrix column depends on y alone.
    ay = std::atan2(-r.m[2][0], r.m[0][0]);
    az = 0;
  }
  return {WrapDegrees(ax * kDeg), WrapDegrees(ay * kDeg), WrapDegrees(az * kDeg)};
}

Quaternion Quaternion::Normalized() const {
  const float n = std::sqrt(x * x + y * y + z * z + w * w);
  if (n < 1e-12f) return Identity();
  return {x / n, y / n, z / n, w / n};
}

Vector3 Quaternion::operator*(Vector3 v) const {
  const Vector3 u(x, y, z);
  // Gives the same result as q * v * inverse(q) with two cross products and no trigonometry,
  // provided q has unit length.
  const Vector3 t = Vector3::Cross(u, v) * 2.f;
  return v + t * w + Vector3::Cross(u, t);
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.Normalized();
  if (f == Vector3::Zero()) return Identity();
  Vector3 r = Vector3::Cross(up, f);
  // Here the cross product vanishes and gives no right axis, so another reference is needed.
  // Looking straight up, (0, 0, -1) crossed with forward gives (1, 0, 0), the usual right.
  if (r.SqrMagnitude() < 1e-12f) {
    // Forward is parallel to up: keep yaw at zero, so up tips toward -z when looking up.
    const Vector3 altUp(0.f, 0.f, f.y > 0.f ? -1.f : 1.f);
    r = Vector3::Cross(Vector3::Dot(f, Vector3::Up()) != 0.f ? altUp : Vector3::Forward(), f);
  }
  r = r.Normalized();
  // Both inputs are perpendicular unit vectors, so the result needs no normalising. Swapping them
  // would point it down.
  const Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.Normalized();
  const Vector3 b = to.Normalized();
  const float d = Vector3::Dot(a, b);
  if (d >= 1.f - 1e-7f) return Identity();
  // Opposite directions leave the formula below with all zeros. Any axis perpendicular to a will
  // do for the half turn; Up replaces Right when a lies almost along Right.
  if (d <= -1.f + 1e-7f) {
    Vector3 axis = Vector3::Cross(Vector3::Right(), a);
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
    return AngleAxis(180.f, axis);
  }
  const Vector3 c = Vector3::Cross(a, b);
  // The cross product has length sin(angle) and w is 1 + cos(angle), which is the half-angle
  // quaternion up to scale. At 90 degrees both are 1 and normalise to 0.7071.
  return Quaternion(c.x, c.y, c.z, 1.f + d).Normalized();
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  double cosTheta = Dot(a, b);
  // Negating b keeps its rotation but makes the blend take the shorter arc.
  if (cosTheta < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosTheta = -cosTheta;
  }
  double wa, wb;
  // Close to 1 the sine used as divisor nears zero. At this threshold the rotations are under 2
  // degrees apart, so linear weights are close enough.
  if (cosTheta > 0.9999) {
    wa = 1.0 - t;
    wb = t;
  } else {
    const double theta = std::acos(std::min(cosTheta, 1.0));
    const double s = std::sin(theta);
    // With t outside [0, 1] these weights continue along the same arc past either end.
    wa = std::sin((1.0 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return Quaternion(float(wa * a.x + wb * b.x), float(wa * a.y + wb * b.y), float(wa * a.z + wb * b.z),
                    float(wa * a.w + wb * b.w))
      .Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quaternion(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t)
      .Normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  const float d = std::min(std::fabs(Dot(a, b)), 1.f);
  // The dot product is the cosine of half the angle, hence the factor 2. Differences below roughly
  // 0.16 degrees are reported as 0.
  return d > 1.f - 1e-6f ? 0.f : std::acos(d) * 2.f * Mathf::kRad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  const float angle = Angle(from, to);
  // Avoids dividing by zero and lands exactly on the target once the remaining angle counts as
  // none.
  if (angle == 0.f) return to;
  // For rotations 90 degrees apart and a limit of 30, t is 1/3; capping it at 1 prevents
  // overshoot.
  return SlerpUnclamped(from, to, std::min(1.f, maxDegrees / angle));
}

}  // namespace engine
