/*
 * Holds a mesh either as vertices with index triples or as a profile line with a depth, and turns
 * whichever applies into one triangle list on request. The setters store their data and then call
 * ShapeChanged, so new code that edits these fields needs that call too. BuildTriangles works from
 * the stored fields each time and caches nothing.
 */
#include "engine/physics/MeshCollider.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

RIDGERUN_DEFINE_COMPONENT(MeshCollider)

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
  t.Field("convex", &MeshCollider::m_convex);
  t.Field("vertices", &MeshCollider::m_vertices);
  t.Field("triangles", &MeshCollider::m_triangles);
  t.Field("profile", &MeshCollider::m_profile);
  t.Field("profileDepth", &MeshCollider::m_profileDepth);
}

void MeshCollider::SetConvex(bool convex) {
  if (convex == m_convex) return;
  m_convex = convex;
  ShapeChanged();
}

void MeshCollider::SetTriangles(std::vector<Vector3> vertices, std::vector<int> triangles) {
  m_vertices = std::move(vertices);
  m_triangles = std::move(triangles);
  ShapeChanged();
}

void MeshCollider::SetProfile(std::vector<Vector2> points, float depth) {
  // A refused depth, NaN and infinity included, leaves the old profile and depth in place and
  // skips ShapeChanged.
  if (!(std::isfinite(depth) && depth > 0.f)) {
    Log::Warning("physics",
                 "MeshCollider on " + GetGameObject().Path() + ": profile depth must be a positive length; ignored");
    return;
  }
  m_profile = std::move(points);
  m_profileDepth = depth;
  ShapeChanged();
}

void MeshCollider::BuildTriangles(std::vector<Vector3>& vertices, std::vector<int>& triangles) const {
  vertices.clear();
  triangles.clear();
  if (!m_vertices.empty()) {
    vertices = m_vertices;
    triangles = m_triangles;
    return;
  }
  if (m_profile.size() < 2) return;
  // Two rows of shared vertices (z = -d/2 and +d/2) so that neighbouring strips share edges;
  // wound so that a line running toward +x faces +y.
  const float hz = std::fabs(m_profileDepth) * 0.5f;
  for (const Vector2& p : m_profile) {
    vertices.push_back({p.x, p.y, -hz});
    vertices.push_back({p.x, p.y, hz});
  }
  // Point k owns vertices 2k and 2k+1, so three points give triangles 0,1,2 and 2,1,3, then 2,3,4
  // and 4,3,5, with edge 2-3 shared.
  for (int k = 0; k + 1 < static_cast<int>(m_profile.size()); ++k) {
    const int a = 2 * k, b = 2 * k + 1, c = 2 * k + 2, d = 2 * k + 3;
    triangles.insert(triangles.end(), {a, b, c, c, b, d});
  }
}

}  // namespace engine
