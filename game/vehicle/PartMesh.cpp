/*
 * Turns kit parts into flat-lit triangle meshes. BuildPart lays out a shape about one unit across,
 * PartPlacer moves each corner into place, and PartBatch::Tri stores the triangle under its
 * colour, with indices local to that colour. Build and BuildPaletted then join the colours into
 * one vertex list; both leave the batch unchanged. BuildPropMesh runs the whole chain for a single
 * prop.
 */
#include "game/vehicle/PartMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace game {

using engine::Vector3;

namespace {
constexpr float kPi = 3.14159265358979f;
}  // namespace

// Only the normal is turned towards `facing`; the corners are stored in the order given, so the
// winding stays the caller's.
void PartBatch::Tri(const std::string& colour, Vector3 a, Vector3 b, Vector3 c, Vector3 facing) {
  Vector3 n = Vector3::Cross(b - a, c - a);
  const float len = n.Magnitude();
  // The cross product's length is twice the triangle's area. A sliver is dropped here, before the
  // division by that length and before PartOf could add a colour with no triangles.
  if (len < 1e-8f) return;
  n = n * (1.f / len);
  if (Vector3::Dot(n, facing) < 0.f) n = n * -1.f;
  Part& p = PartOf(colour);
  // A corner already made with the same normal (a neighbouring face in the same plane: the
  // ground's front, a box's side) is shared: the software renderer shades each vertex once.
  for (const Vector3& v : {a, b, c}) {
    // Floats are matched without tolerance, so corners that differ by rounding stay separate. The
    // normal is in the key so that faces meeting at an edge keep their own vertices and stay flat.
    const Key key{v.x, v.y, v.z, n.x, n.y, n.z};
    // The size before the push is the index a new vertex will get. A quad whose halves have equal
    // normals stores 4 vertices and the indices 0 1 2 0 2 3.
    auto [it, fresh] = p.shared.try_emplace(key, static_cast<uint32_t>(p.vertices.size()));
    if (fresh) p.vertices.push_back({v, n, {v.x * 0.25f, v.y * 0.25f}});
    p.indices.push_back(it->second);
  }
}

void PartBatch::Quad(const std::string& colour, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 facing) {
  Tri(colour, a, b, c, facing);
  Tri(colour, a, c, d, facing);
}

std::shared_ptr<engine::Mesh> PartBatch::Build(const SceneryKit& kit,
                                               std::vector<std::shared_ptr<engine::Material>>& materials,
                                               const std::string& name) const {
  std::vector<engine::MeshVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<engine::Mesh::Submesh> submeshes;
  for (const auto& part : m_parts) {
    if (part.indices.empty()) continue;
    // Part indices count from 0, so they are shifted past the vertices already joined: after a
    // part with 4 vertices, the next part's index 2 becomes 6.
    const auto base = static_cast<uint32_t>(vertices.size());
    submeshes.push_back({static_cast<uint32_t>(indices.size()), static_cast<uint32_t>(part.indices.size())});
    vertices.insert(vertices.end(), part.vertices.begin(), part.vertices.end());
    for (uint32_t i : part.indices) indices.push_back(base + i);
    materials.push_back(engine::Material::Lit(kit.Colour(part.colour)));
  }
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = name;
  mesh->Set(std::move(vertices), std::move(indices), std::move(submeshes));
  return mesh;
}

std::shared_ptr<engine::Mesh> PartBatch::BuildPaletted(const SceneryKit& kit,
                                                       std::shared_ptr<engine::Material>& material,
                                                       const std::string& name) const {
  std::vector<engine::MeshVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<uint8_t> palette;
  // At least one texel, so an empty batch still gets a valid texture; the resize below fills it.
  const int width = std::max(1, static_cast<int>(m_parts.size()));
  int texel = 0;
  for (const auto& part : m_parts) {
    const auto base = static_cast<uint32_t>(vertices.size());
    // Aims at the texel's centre, away from its neighbours: four colours give u = 0.125, 0.375,
    // 0.625 and 0.875. Texels are pushed in this same part order.
    const float u = (static_cast<float>(texel++) + 0.5f) / static_cast<float>(width);
    for (engine::MeshVertex v : part.vertices) {
      v.uv = {u, 0.5f};
      vertices.push_back(v);
    }
    for (uint32_t i : part.indices) indices.push_back(base + i);
    const engine::Color c = kit.Colour(part.colour);
    for (float channel : {c.r, c.g, c.b, 1.f})
      palette.push_back(static_cast<uint8_t>(std::lround(std::clamp(channel, 0.f, 1.f) * 255.f)));
  }
  auto texture = std::make_shared<engine::Texture>();
  texture->filter = engine::Texture::Filter::Nearest;
  texture->wrap = engine::Texture::Wrap::Clamp;
  texture->mipmaps = false;
  palette.resize(static_cast<std::size_t>(width) * 4, 255);
  texture->SetPixels(width, 1, std::move(palette));
  material = engine::Material::Lit(engine::Color::White(), std::move(texture));
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = name;
  mesh->Set(std::move(vertices), std::move(indices));
  return mesh;
}

std::size_t PartBatch::KeyHash::operator()(const Key& k) const {
  std::size_t h = 1469598103934665603ull;
  for (float f : k) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
  }
  return h;
}

// Parts stay in order of first use, which sets the submesh and palette order. The reference lasts
// only until another new colour is added, since the vector may then move its parts.
PartBatch::Part& PartBatch::PartOf(const std::string& colour) {
  for (Part& p : m_parts)
    if (p.colour == colour) return p;
  m_parts.push_back({colour, {}, {}, {}});
  return m_parts.back();
}

// The order matters: scaling comes first so that it stretches the shape along its own axes. With
// size (2, 1, 1) and a tilt of 90 degrees, (0.5, 0, 0) becomes (1, 0, 0), then (0, 1, 0).
Vector3 PartPlacer::operator()(Vector3 p) const {
  p = {p.x * size.x, p.y * size.y, p.z * size.z};
  p = {p.x * tiltCos - p.y * tiltSin, p.x * tiltSin + p.y * tiltCos, p.z};
  p = {p.x * turnCos + p.z * turnSin, p.y, -p.x * turnSin + p.z * turnCos};
  p = p + at;
  p = p * propScale;
  p = {p.x * propCos + p.z * propSin, p.y, -p.x * propSin + p.z * propCos};
  return p + foot;
}

PartPlacer PartPlacer::Of(const KitPart& part) {
  const float tilt = part.tiltDeg * kPi / 180.f, spin = part.turnDeg * kPi / 180.f;
  PartPlacer place;
  place.size = part.size;
  place.at = part.at;
  place.tiltSin = std::sin(tilt), place.tiltCos = std::cos(tilt);
  place.turnSin = std::sin(spin), place.turnCos = std::cos(spin);
  return place;
}

void BuildPart(PartBatch& batch, const KitPart& part, const PartPlacer& place) {
  const std::string& c = part.colour;
  // Each face points away from the part's centre (true of these convex shapes).
  const Vector3 centre = place({0.f, 0.f, 0.f});
  // Facing runs from the placed centre to the triangle's middle, so the corner order used below
  // does not affect the normals.
  auto tri = [&](Vector3 a, Vector3 b, Vector3 d) {
    const Vector3 pa = place(a), pb = place(b), pd = place(d);
    batch.Tri(c, pa, pb, pd, (pa + pb + pd) * (1.f / 3.f) - centre);
  };
  switch (part.shape) {
    case KitShape::Box: {
      const Vector3 v[8] = {{-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, .5f, -.5f}, {-.5f, .5f, -.5f},
                            {-.5f, -.5f, .5f},  {.5f, -.5f, .5f},  {.5f, .5f, .5f},  {-.5f, .5f, .5f}};
      // Each row goes round its face's edge, so the two triangles split on the first-to-third
      // diagonal cover it.
      const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
      for (const auto& f : faces) {
        tri(v[f[0]], v[f[1]], v[f[2]]);
        tri(v[f[0]], v[f[2]], v[f[3]]);
      }
      break;
    }
    case KitShape::Cylinder:
    case KitShape::Cone: {
      const int sides = part.sides > 0 ? part.sides : 6;
      // With a zero top radius both top corners meet at the apex, so one side triangle is enough
      // and the top cap is skipped. Six sides give 24 triangles for a cylinder and 12 for a cone.
      const float topR = part.shape == KitShape::Cone ? 0.f : 0.5f;
      for (int s = 0; s < sides; ++s) {
        const float a0 = 2.f * kPi * s / sides, a1 = 2.f * kPi * (s + 1) / sides;
        const Vector3 b0{0.5f * std::cos(a0), -0.5f, 0.5f * std::sin(a0)},
            b1{0.5f * std::cos(a1), -0.5f, 0.5f * std::sin(a1)};
        const Vector3 t0{topR * std::cos(a0), 0.5f, topR * std::sin(a0)},
            t1{topR * std::cos(a1), 0.5f, topR * std::sin(a1)};
        tri(b0, t1, b1);
        if (topR > 0.f) {
          tri(b0, t0, t1);
          tri({0.f, 0.5f, 0.f}, t1, t0);
        }
        tri({0.f, -0.5f, 0.f}, b0, b1);
      }
      break;
    }
    case KitShape::Ball: {
      const int sides = part.sides > 0 ? part.sides : 5;
      // Three rings is the least: 5 sides give 3 rings, 8 give 4.
      const int rings = part.sides > 0 ? std::max(3, part.sides / 2) : 3;
      auto at = [&](int s, int r) {
        const float lat = -kPi / 2.f + kPi * static_cast<float>(r) / static_cast<float>(rings);
        const float lon = 2.f * kPi * static_cast<float>(s) / static_cast<float>(sides) + (r % 2) * 0.5f;
        return Vector3{0.5f * std::cos(lat) * std::cos(lon), 0.5f * std::sin(lat),
                       0.5f * std::cos(lat) * std::sin(lon)};
      };
      for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sides; ++s) {
          const Vector3 a = at(s, r), b = at(s + 1, r), d = at(s, r + 1), e = at(s + 1, r + 1);
          // The first and last rows shrink to the poles, where one triangle of each cell would
          // have no area. The default 5 sides and 3 rings leave 20 triangles.
          if (r > 0) tri(a, b, e);
          if (r + 1 < rings) tri(a, e, d);
        }
      break;
    }
  }
}

std::shared_ptr<engine::Mesh> BuildPropMesh(const SceneryKit& kit, const KitProp& prop,
                                            std::vector<std::shared_ptr<engine::Material>>& materials) {
  PartBatch batch;
  for (const KitPart& part : prop.parts) BuildPart(batch, part, PartPlacer::Of(part));
  std::shared_ptr<engine::Material> material;
  std::shared_ptr<engine::Mesh> mesh = batch.BuildPaletted(kit, material, kit.name + "/" + prop.name);
  materials.push_back(std::move(material));
  return mesh;
}

}  // namespace game
