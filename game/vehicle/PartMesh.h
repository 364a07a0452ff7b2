#pragma once
// Low-poly meshes made of a kit's parts (boxes, cylinders, cones, balls; see SceneryKit.h): the
// scenery batches a whole course's ground and props with them, and a vehicle's drawn look is a
// kit whose props are its bodies (DrawnParts). Every face is lit flat (one normal per face), and
// the triangles are gathered per palette colour, so that a mesh draws with one call per colour.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Vector.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "game/courses/SceneryKit.h"

namespace game {

/// Triangles gathered per palette colour, flat-shaded.
class PartBatch {
public:
  /// A triangle whose normal is turned to point along `facing`.
  void Tri(const std::string& colour, engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, engine::Vector3 facing);
  /// A quad a-b-c-d (in order round its edge) facing along `facing`.
  void Quad(const std::string& colour, engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, engine::Vector3 d,
            engine::Vector3 facing);
  /// One mesh named `name`, a submesh per colour in the order the colours were first used (the
  /// near things first, so that the depth test spares the software renderer the far ones behind
  /// them); the materials, one per submesh in the same order, are appended to `materials`.
  std::shared_ptr<engine::Mesh> Build(const SceneryKit& kit, std::vector<std::shared_ptr<engine::Material>>& materials,
                                      const std::string& name = "Scenery") const;
  /// The same triangles as one submesh drawn with one material: each colour is a texel of a small
  /// palette texture (nearest texel, no mipmaps, so colours never blend) that the vertices point
  /// at, so that the whole mesh is one draw call however many colours it has. For meshes that
  /// move as one (a vehicle's body); `material` is set to the mesh's material.
  std::shared_ptr<engine::Mesh> BuildPaletted(const SceneryKit& kit, std::shared_ptr<engine::Material>& material,
                                              const std::string& name) const;
  bool Empty() const { return m_parts.empty(); }

private:
  using Key = std::array<float, 6>;
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Part {
    std::string colour;
    std::vector<engine::MeshVertex> vertices;
    std::vector<uint32_t> indices;
    std::unordered_map<Key, uint32_t, KeyHash> shared;
  };
  Part& PartOf(const std::string& colour);
  std::vector<Part> m_parts;
};

/// Where a part goes: its unit shape scaled to `size`, tilted about z, turned about y and moved to
/// `at` (the part's own placing), then scaled, turned about y and moved to `foot` (the prop's).
struct PartPlacer {
  engine::Vector3 size, at;
  float tiltSin = 0.f, tiltCos = 1.f, turnSin = 0.f, turnCos = 1.f;
  float propScale = 1.f, propSin = 0.f, propCos = 1.f;
  engine::Vector3 foot{0.f, 0.f, 0.f};
  engine::Vector3 operator()(engine::Vector3 p) const;
  /// The placing of `part` alone, in its prop's own frame.
  static PartPlacer Of(const KitPart& part);
};

/// Adds one part's faces to the batch.
void BuildPart(PartBatch& batch, const KitPart& part, const PartPlacer& place);

/// One prop's parts as a mesh in the prop's own frame (its foot or centre at the origin), drawn
/// with one paletted material (BuildPaletted), appended to `materials`.
std::shared_ptr<engine::Mesh> BuildPropMesh(const SceneryKit& kit, const KitProp& prop,
                                            std::vector<std::shared_ptr<engine::Material>>& materials);

}  // namespace game
