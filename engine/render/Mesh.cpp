/*
 * Generates procedural shapes and keeps a mesh's derived data in step with its triangles. A shape
 * function fills a Builder with vertices and triangles in whatever winding is convenient, and Done
 * hands them to Mesh::Set, which turns each triangle to face along its vertex normals before
 * storing it. Set and Append then work out the bounds and the chunks from the stored vertices,
 * indices and submeshes, so those three must be in place first. Ground lines are cut finely while
 * they are built, because a chunk can end only between triangles.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"

namespace engine {
namespace {

// Builds shapes face by face; every triangle is later turned to face along its vertex normals.
struct Builder {
  std::vector<MeshVertex> v;
  std::vector<uint32_t> i;

  // Returns the new vertex's index. Vertices are not merged, so two faces that meet at a corner
  // can keep different normals there and the edge stays sharp.
  uint32_t Add(Vector3 p, Vector3 n, Vector2 uv) {
    v.push_back({p, n, uv});
    return uint32_t(v.size() - 1);
  }
  // The winding given here does not matter: Set swaps two corners where the triangle faces against
  // its normals. The normals passed to Add must therefore point outward.
  void Tri(uint32_t a, uint32_t b, uint32_t c) { i.insert(i.end(), {a, b, c}); }
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
  // A flat rectangle with centre c, outward normal n, half extents along u and w.
  void Face(Vector3 c, Vector3 n, Vector3 u, Vector3 w) {
    const uint32_t a = Add(c - u - w, n, {0, 0}), b = Add(c + u - w, n, {1, 0}), d = Add(c + u + w, n, {1, 1}),
                   e = Add(c - u + w, n, {0, 1});
    Quad(a, b, d, e);
  }
  // Moves the vectors out, so a Builder serves for one mesh. All its triangles end up in a single
  // submesh.
  std::shared_ptr<Mesh> Done(std::string name) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::move(name);
    mesh->Set(std::move(v), std::move(i));
    return mesh;
  }
};

// With radius 1 and y 0 the result doubles as the unit outward normal of an upright round wall.
Vector3 Ring(float angle, float radius, float y) { return {std::cos(angle) * radius, y, std::sin(angle) * radius}; }

// A ground line's pieces and chunks along x, metres: a shadow on the ground (the rider's, an
// obstacle's) then takes the shadow map's lookup on a few metres of it, not on the whole view.
constexpr float kProfilePiece = 4.f;
constexpr float kProfileAcross = 2.f;

// Edge k of a width from -hz to hz cut into `strips` equal strips (the ends exactly -hz and hz).
float StripEdge(float hz, int k, int strips) {
  // Returning the ends untouched keeps rounding out of them, so the surface's border has exactly
  // the z of the walls. With hz = 5 and 5 strips, edge 1 is -5 + 10 * 1 / 5 = -3.
  if (k <= 0) return -hz;
  if (k >= strips) return hz;
  return -hz + 2.f * hz * float(k) / float(strips);
}

// Point j of a segment p-q cut into `pieces` equal parts (the ends exactly p and q).
Vector2 PointAlong(Vector2 p, Vector2 q, int j, int pieces) {
  // Exact ends make neighbouring segments share the same corner position, which leaves no cracks
  // between them.
  if (j <= 0) return p;
  if (j >= pieces) return q;
  const float t = float(j) / float(pieces);
  return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
}

}  // namespace

void Mesh::Set(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices, std::vector<Submesh> submeshes) {
  // Drops a trailing incomplete triangle: 8 indices become 8 / 3 * 3 = 6.
  indices.resize(indices.size() / 3 * 3);
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    uint32_t& a = indices[t];
    uint32_t& b = indices[t + 1];
    uint32_t& c = indices[t + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) {
      a = b = c = 0;  // degenerate: drawn as nothing
      continue;
    }
    // Only the sign of the dot product counts, so the sum of the normals needs no normalizing. A
    // triangle without area gives 0 and keeps its order.
    const Vector3 n = vertices[a].normal + vertices[b].normal + vertices[c].normal;
    const Vector3 face =
        Vector3::Cross(vertices[b].position - vertices[a].position, vertices[c].position - vertices[a].position);
    // In this left-handed world a triangle that winds counter-clockwise on screen has a face
    // cross product pointing away from the viewer.
    if (Vector3::Dot(face, n) > 0.f) std::swap(b, c);
  }
  m_vertices = std::move(vertices);
  m_indices = std::move(indices);
  // Submeshes passed by the caller are stored as given; ComputeChunks limits their ends to the
  // index count.
  if (submeshes.empty()) submeshes.push_back({0, uint32_t(m_indices.size())});
  m_submeshes = std::move(submeshes);
  ComputeBounds();
  ComputeChunks();
  MarkChanged();
}

void Mesh::Append(const Mesh& other, Vector3 offset) {
  // Both sizes are taken before anything is added: base shifts the other mesh's indices past the
  // vertices already here, first marks where the new submesh starts. With 24 vertices present, the
  // other mesh's index 3 becomes 27.
  const uint32_t base = uint32_t(m_vertices.size());
  const uint32_t first = uint32_t(m_indices.size());
  for (MeshVertex vtx : other.m_vertices) {
    vtx.position += offset;
    m_vertices.push_back(vtx);
  }
  // No winding test is needed, since the other mesh's triangles went through Set and an offset
  // does not turn them.
  for (uint32_t idx : other.m_indices) m_indices.push_back(idx + base);
  m_submeshes.push_back({first, uint32_t(other.m_indices.size())});
  ComputeBounds();
  ComputeChunks();
  MarkChanged();
}

void Mesh::ComputeBounds() {
  if (m_vertices.empty()) {
    m_bounds = {};
    return;
  }
  // Starts from a real vertex; starting from the zero box would stretch the bounds to the origin.
  m_bounds.min = m_bounds.max = m_vertices[0].position;
  for (const MeshVertex& vtx : m_vertices) {
    m_bounds.min = Vector3::Min(m_bounds.min, vtx.position);
    m_bounds.max = Vector3::Max(m_bounds.max, vtx.position);
  }
}

// Walks each submesh's triangles in index order and closes the current chunk when the next
// triangle would overfill or overstretch it. Chunks never span two submeshes, because each submesh
// has its own material slot.
void Mesh::ComputeChunks() {
  m_chunks.clear();
  // Without vertices, Set has turned the indices to 0, which would still point at nothing, so the
  // loop below must not run.
  if (m_vertices.empty()) return;
  for (uint32_t s = 0; s < uint32_t(m_submeshes.size()); ++s) {
    const Submesh& sm = m_submeshes[s];
    const uint32_t end = std::min<uint32_t>(sm.firstIndex + sm.indexCount, uint32_t(m_indices.size()));
    Chunk c{s, sm.firstIndex, 0, {}};
    for (uint32_t t = sm.firstIndex; t + 3 <= end; t += 3) {
      Bounds tri;
      tri.min = tri.max = m_vertices[m_indices[t]].position;
      for (uint32_t i = t + 1; i < t + 3; ++i) {
        tri.min = Vector3::Min(tri.min, m_vertices[m_indices[i]].position);
        tri.max = Vector3::Max(tri.max, m_vertices[m_indices[i]].position);
      }
      // Tested before the triangle is added: at 128 triangles, or 384 indices, the next one opens
      // a new chunk.
      const bool full = c.indexCount >= kChunkTriangles * 3;
      // Measures the box as it would be with this triangle included. The indexCount test lets a
      // chunk take its first triangle even if that alone exceeds the limit; otherwise empty chunks
      // would be stored.
      auto tooLong = [&](float limit, float Vector3::*axis) {
        return limit > 0.f && c.indexCount > 0 &&
               std::max(c.bounds.max.*axis, tri.max.*axis) - std::min(c.bounds.min.*axis, tri.min.*axis) > limit;
      };
      if (full || tooLong(m_chunkX, &Vector3::x) || tooLong(m_chunkZ, &Vector3::z)) {
        m_chunks.push_back(c);
        // The new chunk starts at the current triangle, which is then added below.
        c = {s, t, 0, {}};
      }
      c.bounds =
          c.indexCount == 0 ? tri : Bounds{Vector3::Min(c.bounds.min, tri.min), Vector3::Max(c.bounds.max, tri.max)};
      c.indexCount += 3;
    }
    // Stores the last, partly filled chunk. A submesh without triangles gets none.
    if (c.indexCount > 0) m_chunks.push_back(c);
  }
}

// The limits stay in force for later Set and Append calls. Negative values count as 0, no limit.
// Vertices and indices are untouched, so MarkChanged is not called.
void Mesh::SetChunkSize(float alongX, float alongZ) {
  m_chunkX = std::max(alongX, 0.f);
  m_chunkZ = std::max(alongZ, 0.f);
  ComputeChunks();
}

std::shared_ptr<Mesh> Mesh::Box(Vector3 size) {
  Builder b;
  const Vector3 h = size * 0.5f;
  // In each call u points to the right and w up the texture for someone facing that side from
  // outside, so textures are not mirrored. Hence the negative x on the +z face.
  b.Face({0, 0, -h.z}, Vector3::Back(), {h.x, 0, 0}, {0, h.y, 0});
  b.Face({0, 0, h.z}, Vector3::Forward(), {-h.x, 0, 0}, {0, h.y, 0});
  b.Face({-h.x, 0, 0}, Vector3::Left(), {0, 0, -h.z}, {0, h.y, 0});
  b.Face({h.x, 0, 0}, Vector3::Right(), {0, 0, h.z}, {0, h.y, 0});
  b.Face({0, h.y, 0}, Vector3::Up(), {h.x, 0, 0}, {0, 0, h.z});
  b.Face({0, -h.y, 0}, Vector3::Down(), {h.x, 0, 0}, {0, 0, -h.z});
  return b.Done("Box");
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  Builder b;
  const float h = height * 0.5f;
  for (int s = 0; s < segments; ++s) {
    // The last segment ends at a full turn with u = 1 instead of reusing the first vertices, whose
    // u is 0; sharing them would squeeze the whole texture backwards into one segment.
    const float a0 = 2.f * Mathf::kPi * s / segments, a1 = 2.f * Mathf::kPi * (s + 1) / segments;
    const float u0 = float(s) / segments, u1 = float(s + 1) / segments;
    const Vector3 n0 = Ring(a0, 1.f, 0.f), n1 = Ring(a1, 1.f, 0.f);
    // C++ does not fix the order in which these Add calls run. That is harmless, as each index is
    // passed in its own corner's place.
    b.Quad(b.Add(Ring(a0, radius, -h), n0, {u0, 0}), b.Add(Ring(a1, radius, -h), n1, {u1, 0}),
           b.Add(Ring(a1, radius, h), n1, {u1, 1}), b.Add(Ring(a0, radius, h), n0, {u0, 1}));
  }
  // The caps need vertices of their own, since their normals point along y and not outward. Their
  // texture coordinates trace a circle of radius 0.5 around (0.5, 0.5).
  for (float y : {h, -h}) {
    const Vector3 n = y > 0 ? Vector3::Up() : Vector3::Down();
    const uint32_t c = b.Add({0, y, 0}, n, {0.5f, 0.5f});
    for (int s = 0; s < segments; ++s) {
      const float a0 = 2.f * Mathf::kPi * s / segments, a1 = 2.f * Mathf::kPi * (s + 1) / segments;
      b.Tri(c, b.Add(Ring(a0, radius, y), n, {0.5f + std::cos(a0) * 0.5f, 0.5f + std::sin(a0) * 0.5f}),
            b.Add(Ring(a1, radius, y), n, {0.5f + std::cos(a1) * 0.5f, 0.5f + std::sin(a1) * 0.5f}));
    }
  }
  return b.Done("Cylinder");
}

namespace {
// Latitude-longitude rows of a sphere of `radius`, from latitude lat0 to lat1 (radians, -pi/2 is
// the bottom pole), moved up or down by `yShift`; used by the sphere and the capsule's caps.
void SphereBand(Builder& b, float radius, int segments, int rings, float lat0, float lat1, float yShift, float v0,
                float v1) {
  // The builder may already hold other bands, so the indices below count from here.
  const uint32_t first = uint32_t(b.v.size());
  for (int r = 0; r <= rings; ++r) {
    const float lat = lat0 + (lat1 - lat0) * r / rings;
    for (int s = 0; s <= segments; ++s) {
      const float lon = 2.f * Mathf::kPi * s / segments;
      // The normal is a unit vector, so scaling it by the radius gives the position; yShift moves
      // the position alone.
      const Vector3 n{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
      b.Add(n * radius + Vector3{0, yShift, 0}, n, {float(s) / segments, v0 + (v1 - v0) * r / rings});
    }
  }
  // Each row has one extra vertex, where u = 1 closes the seam. With 24 segments a row is 25 long,
  // so with first = 0 the cell r = 1, s = 2 uses 27, 28, 53 and 52.
  const uint32_t row = uint32_t(segments + 1);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = first + r * row + s;
      b.Quad(a, a + 1, a + row + 1, a + row);
    }
}
}  // namespace

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
  Builder b;
  SphereBand(b, radius, std::max(segments, 3), std::max(rings, 2), -Mathf::kPi / 2, Mathf::kPi / 2, 0.f, 0.f, 1.f);
  return b.Done("Sphere");
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 1);
  // Half the length of the straight part: height 2 and radius 0.5 give 0.5. A height below the
  // diameter gives 0, and the shape becomes a sphere of that radius.
  const float half = std::max(height * 0.5f - radius, 0.f);
  Builder b;
  // The caps take the texture's lower and upper quarters, the wall the half between. At the joins
  // the cap normals are horizontal like the wall's, so the shading runs on smoothly.
  SphereBand(b, radius, segments, rings, -Mathf::kPi / 2, 0.f, -half, 0.f, 0.25f);
  SphereBand(b, radius, segments, rings, 0.f, Mathf::kPi / 2, half, 0.75f, 1.f);
  for (int s = 0; s < segments; ++s) {
    const float a0 = 2.f * Mathf::kPi * s / segments, a1 = 2.f * Mathf::kPi * (s + 1) / segments;
    const Vector3 n0 = Ring(a0, 1.f, 0.f), n1 = Ring(a1, 1.f, 0.f);
    const float u0 = float(s) / segments, u1 = float(s + 1) / segments;
    b.Quad(b.Add(Ring(a0, radius, -half), n0, {u0, 0.25f}), b.Add(Ring(a1, radius, -half), n1, {u1, 0.25f}),
           b.Add(Ring(a1, radius, half), n1, {u1, 0.75f}), b.Add(Ring(a0, radius, half), n0, {u0, 0.75f}));
  }
  return b.Done("Capsule");
}

std::shared_ptr<Mesh> Mesh::Plane(Vector2 size) {
  // Divided into cells of about 10 m, so per-vertex lighting and fog hold across it.
  const int nx = std::clamp(int(std::ceil(size.x / 10.f)), 1, 40),
            nz = std::clamp(int(std::ceil(size.y / 10.f)), 1, 40);
  Builder b;
  for (int z = 0; z <= nz; ++z)
    for (int x = 0; x <= nx; ++x) {
      // size.y is the extent along z. The cell count stops at 40 each way, so beyond 400 m the
      // cells grow longer than 10 m.
      const float u = float(x) / nx, v = float(z) / nz;
      b.Add({(u - 0.5f) * size.x, 0.f, (v - 0.5f) * size.y}, Vector3::Up(), {u, v});
    }
  for (int z = 0; z < nz; ++z)
    for (int x = 0; x < nx; ++x) {
      // A row holds nx + 1 vertices, so the vertex one row on is a + nx + 1. A width of 25 m gives
      // 3 cells and rows of 4.
      const uint32_t a = uint32_t(z * (nx + 1) + x);
      b.Quad(a, a + 1, a + uint32_t(nx) + 2, a + uint32_t(nx) + 1);
    }
  return b.Done("Plane");
}

std::shared_ptr<Mesh> Mesh::Quad(Vector2 size) {
  Builder b;
  b.Face({}, Vector3::Back(), {size.x * 0.5f, 0, 0}, {0, size.y * 0.5f, 0});
  return b.Done("Quad");
}

std::vector<uint32_t> TriangulatePolygon(const std::vector<Vector2>& poly) {
  std::vector<uint32_t> out;
  const size_t n = poly.size();
  if (n < 3) return out;
  // Twice the signed area, positive for a counter-clockwise outline. Its sign, kept in orient,
  // lets the tests below treat both windings alike.
  double area = 0;
  for (size_t k = 0; k < n; ++k) {
    const Vector2 a = poly[k], b = poly[(k + 1) % n];
    area += double(a.x) * b.y - double(b.x) * a.y;
  }
  const float orient = area >= 0 ? 1.f : -1.f;
  // The corners not yet clipped, as indices into poly and in outline order.
  std::vector<uint32_t> rest(n);
  for (size_t k = 0; k < n; ++k) rest[k] = uint32_t(k);
  auto cross = [](Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  size_t guard = 0;
  // Each pass clips one corner or ends the loop, so n corners take at most n - 3 passes.
  while (rest.size() > 3 && guard++ < n * n) {
    bool clipped = false;
    for (size_t k = 0; k < rest.size(); ++k) {
      const uint32_t ia = rest[(k + rest.size() - 1) % rest.size()], ib = rest[k], ic = rest[(k + 1) % rest.size()];
      const Vector2 a = poly[ia], b = poly[ib], c = poly[ic];
      // Corners on a straight line give 0 and are passed over too, as their triangle would have no
      // area.
      if (cross(a, b, c) * orient <= 0.f) continue;  // reflex corner
      bool inside = false;
      for (uint32_t ip : rest) {
        if (ip == ia || ip == ib || ip == ic) continue;
        const Vector2 p = poly[ip];
        // A point on the triangle's edge counts as inside, so an ear touching another corner is
        // not cut.
        if (cross(a, b, p) * orient >= 0 && cross(b, c, p) * orient >= 0 && cross(c, a, p) * orient >= 0) {
          inside = true;
          break;
        }
      }
      if (inside) continue;
      out.insert(out.end(), {ia, ib, ic});
      // Removing the ear's tip joins its two neighbours, which may make new ears, so the search
      // starts again from the first corner.
      rest.erase(rest.begin() + long(k));
      clipped = true;
      break;
    }
    if (!clipped) break;  // not a simple polygon: keep what was found
  }
  // The last three corners form the final triangle: a pentagon gives two ears and this one. If the
  // loop stopped early, more than three remain and are left out.
  if (rest.size() == 3) out.insert(out.end(), {rest[0], rest[1], rest[2]});
  return out;
}

std::shared_ptr<Mesh> Mesh::ExtrudeProfile(const std::vector<Vector2>& profile, float depth, float baseDepth,
                                           bool closed, float uvMetres) {
  Builder b;
  const float hz = depth * 0.5f;
  // Texture repeats per metre: 4 m gives 0.25. Zero or negative lengths fall back to one repeat
  // per metre.
  const float uvScale = uvMetres > 0 ? 1.f / uvMetres : 1.f;
  const size_t n = profile.size();
  // Written as a negation so that a NaN depth also gives the empty mesh.
  if (n < 2 || !(depth > 0.f)) return b.Done("Profile");

  // Twice the signed area; its sign tells which side of a closed outline is outside. Open profiles
  // do not use it.
  double area = 0;
  for (size_t k = 0; k < n; ++k) {
    const Vector2 a = profile[k], c = profile[(k + 1) % n];
    area += double(a.x) * c.y - double(c.x) * a.y;
  }
  // The surface: one flat strip per segment, its normal perpendicular to the segment (upward for
  // a ground line that runs toward +x; outward for a closed outline).
  const size_t segments = closed ? n : n - 1;
  const int strips = closed ? 1 : std::max(1, int(std::ceil(depth / kProfileAcross)));
  // Length covered so far, so the texture runs on across segments without a jump.
  float along = 0.f;
  for (size_t k = 0; k < segments; ++k) {
    const Vector2 p = profile[k], q = profile[(k + 1) % n];
    const Vector2 d = q - p;
    const float len = d.Magnitude();
    // A segment this short has no usable direction for a normal.
    if (len < 1e-6f) continue;
    // For a counter-clockwise outline the outside lies to the right of the direction of travel: a
    // bottom edge with d = (1, 0) gets (0, -1).
    Vector3 normal = closed ? (area >= 0 ? Vector3{d.y, -d.x, 0} : Vector3{-d.y, d.x, 0}) : Vector3{-d.y, d.x, 0};
    normal = normal.Normalized();
    // An open ground line's long segments are cut into pieces of at most kProfilePiece metres,
    // and its width into strips of at most kProfileAcross, so that its chunks can be small (see
    // SetChunkSize below).
    const int pieces = closed ? 1 : std::max(1, int(std::ceil(len / kProfilePiece)));
    // A 10 m segment is cut into ceil(10 / 4) = 3 pieces of about 3.33 m.
    for (int j = 0; j < pieces; ++j) {
      const Vector2 a = PointAlong(p, q, j, pieces), c = PointAlong(p, q, j + 1, pieces);
      const float u0 = (along + len * float(j) / float(pieces)) * uvScale,
                  u1 = (along + len * float(j + 1) / float(pieces)) * uvScale;
      for (int strip = 0; strip < strips; ++strip) {
        const float z0 = StripEdge(hz, strip, strips), z1 = StripEdge(hz, strip + 1, strips);
        b.Quad(b.Add({a.x, a.y, z0}, normal, {u0, z0 * uvScale}), b.Add({c.x, c.y, z0}, normal, {u1, z0 * uvScale}),
               b.Add({c.x, c.y, z1}, normal, {u1, z1 * uvScale}), b.Add({a.x, a.y, z1}, normal, {u0, z1 * uvScale}));
      }
    }
    along += len;
  }

  auto capVertex = [&](Vector2 p, float z) {
    return b.Add({p.x, p.y, z}, z < 0 ? Vector3::Back() : Vector3::Forward(), {p.x * uvScale, p.y * uvScale});
  };
  if (closed) {
    // Both caps use the same triangles, each offset to its own copy of the outline; Set then turns
    // each cap to face its own way.
    const std::vector<uint32_t> tris = TriangulatePolygon(profile);
    for (float z : {-hz, hz}) {
      const uint32_t first = uint32_t(b.v.size());
      for (const Vector2& p : profile) capVertex(p, z);
      for (size_t t = 0; t + 2 < tris.size(); t += 3) b.Tri(first + tris[t], first + tris[t + 1], first + tris[t + 2]);
    }
  } else if (baseDepth > 0.f) {
    float bottom = profile[0].y;
    for (const Vector2& p : profile) bottom = std::min(bottom, p.y);
    bottom -= baseDepth;
    // The side walls are cut where the surface is, so that their top edges meet it without gaps.
    for (float z : {-hz, hz})
      for (size_t k = 0; k + 1 < n; ++k) {
        const Vector2 p = profile[k], q = profile[k + 1];
        const float len = (q - p).Magnitude();
        // Must match the piece count used for the surface, or the wall's top corners would fall
        // between the surface's.
        const int pieces = len < 1e-6f ? 1 : std::max(1, int(std::ceil(len / kProfilePiece)));
        for (int j = 0; j < pieces; ++j) {
          const Vector2 a = PointAlong(p, q, j, pieces), c = PointAlong(p, q, j + 1, pieces);
          b.Quad(capVertex({a.x, bottom}, z), capVertex({c.x, bottom}, z), capVertex(c, z), capVertex(a, z));
        }
      }
  }
  std::shared_ptr<Mesh> mesh = b.Done("Profile");
  // Set has already made chunks without length limits; this cuts them again. On ground 10 m deep
  // the strips are 2 m wide, so a second strip would make a box 4 m wide and starts a new chunk.
  if (!closed) mesh->SetChunkSize(kProfilePiece, kProfileAcross);
  return mesh;
}

}  // namespace engine
