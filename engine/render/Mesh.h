#pragma once
// Triangle meshes: positions, normals and texture coordinates, with index ranges (submeshes) that
// each take one material slot. Front faces wind counter-clockwise as seen from outside. The
// builders make the procedural shapes content uses; sizes in metres, centred on the origin.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector.h"
#include "engine/render/GpuResource.h"

namespace engine {

struct MeshVertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
};

struct Bounds {
  Vector3 min{0.f, 0.f, 0.f};
  Vector3 max{0.f, 0.f, 0.f};
  Vector3 Center() const { return (min + max) * 0.5f; }
  Vector3 Size() const { return max - min; }
};

class Mesh : public GpuResource {
public:
  static constexpr std::string_view kAssetKind = "Mesh";

  struct Submesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
  };
  /// A run of consecutive triangles of one submesh and the box around them.
  struct Chunk {
    uint32_t submesh = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    Bounds bounds;
  };
  /// Triangles a chunk holds at most.
  static constexpr uint32_t kChunkTriangles = 128;

  std::string name;

  const std::vector<MeshVertex>& Vertices() const { return m_vertices; }
  const std::vector<uint32_t>& Indices() const { return m_indices; }
  const std::vector<Submesh>& Submeshes() const { return m_submeshes; }
  size_t TriangleCount() const { return m_indices.size() / 3; }
  const Bounds& LocalBounds() const { return m_bounds; }
  /// Each submesh cut into runs of at most kChunkTriangles triangles in index order, with their
  /// boxes, in submesh order: the renderer draws only the runs in view, so that a long mesh (a
  /// course's ground, built in order along the course) costs what its visible part costs. Worked
  /// out whenever the data changes.
  const std::vector<Chunk>& Chunks() const { return m_chunks; }
  /// Also ends a chunk where its box would grow longer than `alongX` metres along x or `alongZ`
  /// along z (0: no limit that way; both 0: chunks end by their triangle count alone), and works
  /// the chunks out again. A course's ground is long and flat: cut finely, the renderer can tell
  /// which few square metres of it a shadow may fall on.
  void SetChunkSize(float alongX, float alongZ);

  /// Replaces the data. With no submeshes given, all indices form one. Triangles are turned to
  /// face the way their vertex normals point.
  void Set(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices, std::vector<Submesh> submeshes = {});
  /// Appends another mesh's triangles as a new submesh, moved by `offset`.
  void Append(const Mesh& other, Vector3 offset = {});

  /// Box of the given full size.
  static std::shared_ptr<Mesh> Box(Vector3 size = Vector3::One());
  /// Upright cylinder (along y) with caps.
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.f, int segments = 24);
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
  /// Upright capsule (along y); `height` is the full height including the caps.
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.f, int segments = 24, int rings = 8);
  /// Flat ground facing up (+y), `size` along x and z, divided into cells of about 10 m.
  static std::shared_ptr<Mesh> Plane(Vector2 size = {10.f, 10.f});
  /// Upright rectangle facing -z (toward a camera that looks along +z), `size` along x and y.
  static std::shared_ptr<Mesh> Quad(Vector2 size = {1.f, 1.f});
  /// A course: the profile is a list of points in x-y (a ground line along x) extruded along z
  /// over `depth`, centred on z = 0. An open profile gets a top surface and side walls down to
  /// `baseDepth` below its lowest point (0: the surface alone); a closed one (`closed`) is a solid
  /// outline with its own end caps. `uvMetres` is the texture repeat length. Fewer than two points
  /// give an empty mesh.
  static std::shared_ptr<Mesh> ExtrudeProfile(const std::vector<Vector2>& profile, float depth, float baseDepth = 2.f,
                                              bool closed = false, float uvMetres = 4.f);

private:
  void ComputeBounds();
  void ComputeChunks();
  std::vector<MeshVertex> m_vertices;
  std::vector<uint32_t> m_indices;
  std::vector<Submesh> m_submeshes;
  Bounds m_bounds;
  std::vector<Chunk> m_chunks;
  float m_chunkX = 0.f, m_chunkZ = 0.f;
};

/// Indices of a triangulation of a simple polygon (either winding), by ear clipping; empty when
/// the polygon has fewer than three points.
std::vector<uint32_t> TriangulatePolygon(const std::vector<Vector2>& polygon);

}  // namespace engine
