#pragma once
// Where the sun's shadows can fall. The shadow lookup is the dearest part of a lit pixel on a
// software renderer (four depth comparisons, filtered), and most of what receives shadows (a
// course's ground) lies in no shadow at all: only near the rider, an obstacle or a step up is any
// texel of the shadow map nearer the sun than the surface. A receiver that no caster can reach is
// drawn without the lookup, which gives the same pixels: every texel it would read holds a depth
// beyond its own. Internal to engine/render.

#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/render/Matrix4.h"
#include "engine/render/Mesh.h"

namespace engine {

/// A box in the light's clip space: x and y across the shadow map (-1 to 1), z its depth (-1
/// nearest the sun).
struct LightBox {
  float x0 = 0.f, x1 = 0.f, y0 = 0.f, y1 = 0.f, z0 = 0.f, z1 = 0.f;
};

/// The box around a world-space box, seen through the light's (orthographic) view-projection.
LightBox ToLightBox(const Bounds& world, const Matrix4& lightViewProj);

/// Whether a caster's box comes within `margin` (clip units) of the shadow map's edge: a lookup
/// beyond the edge reads the edge's texels, so such a caster may shade anything.
bool NearMapEdge(const LightBox& caster, float margin);

/// Whether a caster can shade a receiver: some point of the caster's box, moved along the light
/// (`travel`, the direction the light goes), lands in the receiver's box widened by `margin`
/// metres on every side (the filtered lookup reads the texels around its point).
bool CanShade(const Bounds& caster, const Bounds& receiver, Vector3 travel, float margin);

/// For each of a mesh's chunks (Mesh::Chunks), whether the mesh can shade that chunk itself: some
/// triangle of the chunk lies, seen from the sun, behind a triangle of the mesh that the shadow
/// map keeps (one facing the sun; any with `bothSides`). `toLight` turns world directions into
/// the light's view (x and y across, z away from the sun). Triangles that only touch (neighbours
/// on one surface) do not count: a ground line shades itself only where it folds over, at a step
/// up or an overhang.
std::vector<bool> SelfShadowedChunks(const Mesh& mesh, const Matrix4& model, Quaternion toLight, bool bothSides);

}  // namespace engine
