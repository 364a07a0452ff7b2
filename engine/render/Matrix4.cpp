/*
 * Builds 4 x 4 transforms, combines and inverts them, and applies them to points and directions.
 * The builders start from a default Matrix4, which is the identity, and write just the entries
 * that differ from it. TRS works on the result of Rotation, View chains Rotation and Translation
 * through operator*, and MultiplyPoint divides what MultiplyHomogeneous returns. The code shares
 * no state: results are new values and the operands stay unchanged.
 */
#include "engine/render/Matrix4.h"

#include <cmath>

#include "engine/core/Mathf.h"

namespace engine {

Matrix4 Matrix4::Translation(Vector3 t) {
  Matrix4 r;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Matrix4 Matrix4::Scale(Vector3 s) {
  Matrix4 r;
  r.m[0] = s.x;
  r.m[5] = s.y;
  r.m[10] = s.z;
  return r;
}

Matrix4 Matrix4::Rotation(Quaternion q) {
  Matrix4 r;
  // The columns of a rotation matrix are the images of the three axes, so rotating the unit axes
  // gives the whole upper 3 x 3.
  const Vector3 x = q * Vector3::Right(), y = q * Vector3::Up(), z = q * Vector3::Forward();
  r.m[0] = x.x;
  r.m[1] = x.y;
  r.m[2] = x.z;
  r.m[4] = y.x;
  r.m[5] = y.y;
  r.m[6] = y.z;
  r.m[8] = z.x;
  r.m[9] = z.y;
  r.m[10] = z.z;
  return r;
}

Matrix4 Matrix4::TRS(Vector3 t, Quaternion q, Vector3 s) {
  Matrix4 r = Rotation(q);
  // Scaling the rotation's columns equals multiplying by Scale on the right, without a full
  // product. The scale therefore acts first, along the object's own axes.
  for (int i = 0; i < 3; ++i) {
    r.m[i] *= s.x;
    r.m[4 + i] *= s.y;
    r.m[8 + i] *= s.z;
  }
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Matrix4 Matrix4::Perspective(float fovYDeg, float aspect, float n, float f) {
  // Cotangent of half the vertical angle: 90 degrees gives 1, so a point with y = z lies on the
  // top edge. For n = 1 and f = 3, m[10] is 2 and m[14] is -3: z = 1 gives -1 / 1 = -1 and z = 3
  // gives 3 / 3 = 1. The two clip distances must differ and aspect must not be 0.
  const float t = 1.f / std::tan(fovYDeg * Mathf::kDeg2Rad * 0.5f);
  Matrix4 r;
  r.m[0] = t / aspect;
  r.m[5] = t;
  r.m[10] = (f + n) / (f - n);  // view z = near -> -1, far -> +1
  r.m[11] = 1.f;                // w = view z
  r.m[14] = -2.f * f * n / (f - n);
  // Clears the 1 left by the identity; otherwise w would be view z + 1.
  r.m[15] = 0.f;
  return r;
}

Matrix4 Matrix4::Orthographic(float l, float rt, float b, float t, float n, float f) {
  Matrix4 r;
  r.m[0] = 2.f / (rt - l);
  r.m[5] = 2.f / (t - b);
  // Positive because view z points forward. With n = 0 and f = 10, z = 0 maps to -1 and z = 10 to
  // 1; w stays 1.
  r.m[10] = 2.f / (f - n);
  r.m[12] = -(rt + l) / (rt - l);
  r.m[13] = -(t + b) / (t - b);
  r.m[14] = -(f + n) / (f - n);
  return r;
}

Matrix4 Matrix4::View(Vector3 position, Quaternion rotation) {
  const Quaternion inv = Quaternion::Inverse(rotation);
  // The inverse of translate-after-rotate: first move the eye to the origin, then undo its turn.
  // An unrotated eye at z = -5 sees the world origin at view z = 5.
  return Rotation(inv) * Translation(-position);
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
  Matrix4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0.f;
      // Row of this matrix times column of o, so o acts on a point first. The sum goes into a
      // separate result, so a = a * b works.
      for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
      r.m[c * 4 + row] = s;
    }
  return r;
}

void Matrix4::MultiplyHomogeneous(Vector3 p, float out[4]) const {
  for (int row = 0; row < 4; ++row) out[row] = m[row] * p.x + m[4 + row] * p.y + m[8 + row] * p.z + m[12 + row];
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
  float v[4];
  MultiplyHomogeneous(p, v);
  // Keeps the division finite when w is near zero; a tiny negative w also becomes +1e-12.
  const float w = std::fabs(v[3]) > 1e-12f ? v[3] : 1e-12f;
  return {v[0] / w, v[1] / w, v[2] / w};
}

// Assumes a bottom row of 0, 0, 0, 1. Projection matrices need MultiplyPoint.
Vector3 Matrix4::MultiplyPoint3x4(Vector3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out the translation, as suits directions. Normals under uneven scale need the inverse
// transpose instead.
Vector3 Matrix4::MultiplyVector(Vector3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Matrix4 Matrix4::Transposed() const {
  Matrix4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) r.m[row * 4 + c] = m[c * 4 + row];
  return r;
}

Matrix4 Matrix4::Inverse() const {
  // Cofactor method: inv receives the adjugate, later divided by the determinant. The same
  // formulas serve row-major and column-major storage, because transposing and inverting can be
  // swapped.
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] -
           a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] +
           a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] -
           a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] +
            a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
            a[8] * a[2] * a[5];
  // Expands along the first column, reusing the four cofactors that belong to it.
  const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Matrix4 r;
  // r is still the identity here. The limit is absolute, so very small scales count as singular: a
  // uniform scale of 1e-11 has a determinant of about 1e-33.
  if (std::fabs(det) < 1e-30f) return r;
  const float s = 1.f / det;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * s;
  return r;
}

}  // namespace engine
