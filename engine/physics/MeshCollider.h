#pragma once
// A collider made from triangles in its object's local frame (scaled by the object's scale).
//
// Not convex: the triangles themselves, for static ground and obstacles (also allowed on a
// kinematic body, not on a dynamic one). Contacts are smoothed across the edges between
// neighbouring triangles, so a wheel rolling over a flat, finely split surface is not kicked by
// the inner edges. Triangles collide from both sides.
// Convex: the convex hull of the vertices, usable on a dynamic body.
//
// The triangles are either given as vertices and index triples, or made from a profile: a line of
// points in the local x-y plane extruded along z from -profileDepth/2 to +profileDepth/2 (the
// ground of a course). When both are given the vertices win.

#include <vector>

#include "engine/core/Vector.h"
#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider final : public Collider {
  RIDGERUN_COMPONENT(MeshCollider, Collider)

public:
  MeshCollider() = default;

  bool Convex() const { return m_convex; }
  void SetConvex(bool convex);
  const std::vector<Vector3>& Vertices() const { return m_vertices; }
  /// Index triples into the vertices; a convex collider needs only the vertices.
  const std::vector<int>& Triangles() const { return m_triangles; }
  void SetTriangles(std::vector<Vector3> vertices, std::vector<int> triangles);
  const std::vector<Vector2>& Profile() const { return m_profile; }
  /// A ground line of at least two points (x increasing for a surface facing +y) and the depth of
  /// the extrusion in metres (> 0).
  void SetProfile(std::vector<Vector2> points, float depth);
  float ProfileDepth() const { return m_profileDepth; }

  /// The triangles this collider stands for, as built from the vertices or the profile.
  void BuildTriangles(std::vector<Vector3>& vertices, std::vector<int>& triangles) const;

  ColliderShape Shape() const override { return m_convex ? ColliderShape::ConvexMesh : ColliderShape::TriangleMesh; }

  /// Content fields: convex, vertices, triangles, profile, profileDepth (and the Collider fields).
  static void Reflect(TypeBuilder<MeshCollider>& t);

private:
  bool m_convex = false;
  std::vector<Vector3> m_vertices;
  std::vector<int> m_triangles;
  std::vector<Vector2> m_profile;
  float m_profileDepth = 10.f;
};

}  // namespace engine
