#pragma once
// Draws a mesh with materials at its object's transform. The mesh is either an asset (`mesh`) or
// a procedural shape built from the shape fields when the component wakes; each material slot
// draws one submesh. Without materials a lit material of `color` (and `texture`) is made.
//
// Materials are shared until GetMaterial(slot) is called: that gives the renderer its own copy
// (for a texture offset or a colour of its own) and keeps it for the renderer's life. The
// material made from `color` follows that field until GetMaterial is first called.

#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldTypes.h"

namespace engine {

enum class MeshShape { None, Box, Cylinder, Sphere, Capsule, Plane, Quad, Profile };

}  // namespace engine

RIDGERUN_ENUM_NAMES(engine::MeshShape, {"None", engine::MeshShape::None}, {"Box", engine::MeshShape::Box},
                    {"Cylinder", engine::MeshShape::Cylinder}, {"Sphere", engine::MeshShape::Sphere},
                    {"Capsule", engine::MeshShape::Capsule}, {"Plane", engine::MeshShape::Plane},
                    {"Quad", engine::MeshShape::Quad}, {"Profile", engine::MeshShape::Profile})

namespace engine {

class MeshRenderer : public Component {
  RIDGERUN_COMPONENT(MeshRenderer, Component)

public:
  std::shared_ptr<Mesh> mesh;                        ///< drawn as is when set
  std::vector<std::shared_ptr<Material>> materials;  ///< shared materials, one per submesh
  // Procedural shape (used when `mesh` is empty at wake):
  MeshShape shape = MeshShape::None;
  /// Box: full size. Cylinder, capsule: x = diameter, y = height. Sphere: x = diameter.
  /// Plane: x, z. Quad: x, y.
  Vector3 size = Vector3::One();
  int segments = 24;             ///< round shapes, >= 3
  std::vector<Vector2> profile;  ///< Profile: points in x-y
  float profileDepth = 10.f;     ///< Profile: extrusion along z, metres
  float profileBaseDepth = 2.f;  ///< Profile: side walls below the lowest point
  bool profileClosed = false;    ///< Profile: an outline instead of a ground line
  // The default material's look (used when `materials` is empty at wake):
  Color color = Color::White();
  std::shared_ptr<Texture> texture;
  Vector2 textureScale{1.f, 1.f};
  BlendMode blend = BlendMode::Opaque;
  bool castShadows = true;
  bool receiveShadows = true;
  /// Metres from the camera beyond which a mesh cut into chunks (see Mesh::Chunks) draws none of
  /// the chunks there: small scenery far off, too small to see, costs nothing. 0: no limit.
  float cullDistance = 0.f;

  static void Reflect(TypeBuilder<MeshRenderer>& t);

  /// The renderer's own material in `slot` (copied from the shared one on first use), or
  /// nullptr for a slot that does not exist.
  Material* GetMaterial(int slot = 0);
  /// The shared material in a slot, or nullptr.
  Material* SharedMaterial(int slot = 0) const;
  int MaterialCount() const { return int(materials.size()); }
  /// Builds the procedural mesh and the default material if they are missing (done when the
  /// component wakes, and again before drawing, so fields set right after AddComponent count).
  void EnsureBuilt();
  /// Rebuilds the procedural mesh from the shape fields (after changing them).
  void RebuildShape();
  /// World-space box around the mesh.
  Bounds WorldBounds() const;

protected:
  void Awake() override;
  void OnDestroy() override;

private:
  std::vector<bool> m_ownMaterial;           // slot holds this renderer's own copy
  const Material* m_autoMaterial = nullptr;  // made from the look fields; follows them while in slot 0
};

}  // namespace engine
