#pragma once
// 4 x 4 float matrices, column-major as OpenGL takes them (m[column * 4 + row]), acting on column
// vectors: p' = M * p. View space is the engine's own: x right, y up, z forward (left-handed); the
// projections map it to OpenGL's clip space with no mirroring.

#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

namespace engine {

struct Matrix4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Matrix4 Identity() { return {}; }
  static Matrix4 Translation(Vector3 t);
  static Matrix4 Scale(Vector3 s);
  static Matrix4 Rotation(Quaternion q);
  /// Translation * Rotation * Scale.
  static Matrix4 TRS(Vector3 t, Quaternion r, Vector3 s);
  /// Perspective projection: vertical field of view in degrees, width / height, clip distances in metres.
  static Matrix4 Perspective(float fovYDeg, float aspect, float nearClip, float farClip);
  /// Orthographic projection of the box [left, right] x [bottom, top] x [nearClip, farClip] (view space).
  static Matrix4 Orthographic(float left, float right, float bottom, float top, float nearClip, float farClip);
  /// World-to-view matrix of an eye at `position` with rotation `rotation` (looking along its +z).
  static Matrix4 View(Vector3 position, Quaternion rotation);

  float& At(int row, int col) { return m[col * 4 + row]; }
  float At(int row, int col) const { return m[col * 4 + row]; }
  Matrix4 operator*(const Matrix4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;     ///< with the perspective divide
  Vector3 MultiplyPoint3x4(Vector3 p) const;  ///< affine part only
  Vector3 MultiplyVector(Vector3 v) const;    ///< upper 3 x 3 only
  /// x, y, z, w of M * (p, 1).
  void MultiplyHomogeneous(Vector3 p, float out[4]) const;
  /// General inverse; the identity when the matrix is singular.
  Matrix4 Inverse() const;
  Matrix4 Transposed() const;
};

}  // namespace engine
