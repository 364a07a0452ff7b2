#include "engine/render/ShadowReach.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace engine {
namespace {

// Overlaps narrower than this (metres, across the light) are taken for neighbours that touch:
// float rounding on a course 1 km long is about a tenth of a millimetre.
constexpr double kTouch = 1e-3;
// A caster nearer the sun than the receiver by less than this (metres) cannot shade it: the
// shadow map's depth offset is larger.
constexpr double kNearer = 1e-3;

struct Tri2 {
  double u[3], v[3], d[3];
  double d0, d1;  // depth range (away from the sun)
  double u0, u1, v0, v1;
  double area;  // twice the signed area across the light: positive when it faces the sun
};

// Depth over a triangle as a function of the point across the light: d = a u + b v + c.
struct Plane {
  double a = 0.0, b = 0.0, c = 0.0;
  explicit Plane(const Tri2& t) {
    const double du1 = t.u[1] - t.u[0], dv1 = t.v[1] - t.v[0], dd1 = t.d[1] - t.d[0];
    const double du2 = t.u[2] - t.u[0], dv2 = t.v[2] - t.v[0], dd2 = t.d[2] - t.d[0];
    a = (dd1 * dv2 - dd2 * dv1) / t.area;
    b = (du1 * dd2 - du2 * dd1) / t.area;
    c = t.d[0] - a * t.u[0] - b * t.v[0];
  }
  double At(double u, double v) const { return a * u + b * v + c; }
};

// Whether the caster `c` (facing either way, not edge on) hides part of the receiver `r` from the
// sun: the part of `r` inside `c` (shrunk by kTouch, so neighbours that only touch have none) has
// a point where `c` is nearer the sun by more than kNearer.
bool Hides(const Tri2& c, const Tri2& r) {
  double pu[9], pv[9], qu[9], qv[9];
  int n = 3;
  for (int k = 0; k < 3; ++k) pu[k] = r.u[k], pv[k] = r.v[k];
  const double turn = c.area > 0.0 ? 1.0 : -1.0;
  for (int e = 0; e < 3 && n > 0; ++e) {
    const int f = (e + 1) % 3;
    // Inside: to the left of the edge (for a counter-clockwise caster), by at least kTouch.
    const double nu = -(c.v[f] - c.v[e]) * turn, nv = (c.u[f] - c.u[e]) * turn;
    const double len = std::sqrt(nu * nu + nv * nv);
    auto side = [&](double u, double v) { return ((u - c.u[e]) * nu + (v - c.v[e]) * nv) / len - kTouch; };
    int m = 0;
    for (int k = 0; k < n; ++k) {
      const int l = (k + 1) % n;
      const double sk = side(pu[k], pv[k]), sl = side(pu[l], pv[l]);
      if (sk >= 0.0) qu[m] = pu[k], qv[m] = pv[k], ++m;
      if ((sk >= 0.0) != (sl >= 0.0)) {
        const double t = sk / (sk - sl);
        qu[m] = pu[k] + (pu[l] - pu[k]) * t, qv[m] = pv[k] + (pv[l] - pv[k]) * t, ++m;
      }
    }
    n = m;
    for (int k = 0; k < n; ++k) pu[k] = qu[k], pv[k] = qv[k];
  }
  if (n == 0) return false;
  const Plane caster(c);
  const bool flat = std::fabs(r.area) < 1e-9;  // seen edge on: take its farthest depth
  const Plane receiver = flat ? caster : Plane(r);
  for (int k = 0; k < n; ++k) {
    const double behind = flat ? r.d1 : receiver.At(pu[k], pv[k]);
    if (caster.At(pu[k], pv[k]) < behind - kNearer) return true;
  }
  return false;
}

}  // namespace

LightBox ToLightBox(const Bounds& world, const Matrix4& lightViewProj) {
  LightBox box;
  for (int i = 0; i < 8; ++i) {
    const Vector3 corner{(i & 1) ? world.max.x : world.min.x, (i & 2) ? world.max.y : world.min.y,
                         (i & 4) ? world.max.z : world.min.z};
    const Vector3 p = lightViewProj.MultiplyPoint3x4(corner);  // orthographic: w is 1
    if (i == 0) {
      box = {p.x, p.x, p.y, p.y, p.z, p.z};
      continue;
    }
    box.x0 = std::min(box.x0, p.x), box.x1 = std::max(box.x1, p.x);
    box.y0 = std::min(box.y0, p.y), box.y1 = std::max(box.y1, p.y);
    box.z0 = std::min(box.z0, p.z), box.z1 = std::max(box.z1, p.z);
  }
  return box;
}

bool NearMapEdge(const LightBox& c, float margin) {
  return c.x0 - margin <= -1.f || c.y0 - margin <= -1.f || c.x1 + margin >= 1.f || c.y1 + margin >= 1.f;
}

bool CanShade(const Bounds& caster, const Bounds& receiver, Vector3 travel, float margin) {
  // The ray t * travel (t >= 0) against the box of all offsets from a caster point to a receiver
  // point (the receiver's box less the caster's, widened).
  float t0 = 0.f, t1 = std::numeric_limits<float>::max();
  for (int a = 0; a < 3; ++a) {
    const float lo = receiver.min[a] - caster.max[a] - margin, hi = receiver.max[a] - caster.min[a] + margin;
    const float d = travel[a];
    if (std::fabs(d) < 1e-9f) {
      if (lo > 0.f || hi < 0.f) return false;
      continue;
    }
    float ta = lo / d, tb = hi / d;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

std::vector<bool> SelfShadowedChunks(const Mesh& mesh, const Matrix4& model, Quaternion toLight, bool bothSides) {
  const auto& chunks = mesh.Chunks();
  std::vector<bool> out(chunks.size(), false);
  const auto& vertices = mesh.Vertices();
  const auto& indices = mesh.Indices();
  const size_t triangles = indices.size() / 3;
  if (triangles < 2) return out;

  std::vector<Vector3> light(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) light[i] = toLight * model.MultiplyPoint3x4(vertices[i].position);
  std::vector<Tri2> tris(triangles);
  std::vector<bool> casts(triangles, false);
  double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
  for (size_t t = 0; t < triangles; ++t) {
    Tri2& r = tris[t];
    r.u0 = r.v0 = r.d0 = 1e300;
    r.u1 = r.v1 = r.d1 = -1e300;
    for (int k = 0; k < 3; ++k) {
      const Vector3& p = light[indices[t * 3 + size_t(k)]];
      r.u[k] = p.x, r.v[k] = p.y, r.d[k] = p.z;
      r.u0 = std::min(r.u0, double(p.x)), r.u1 = std::max(r.u1, double(p.x));
      r.v0 = std::min(r.v0, double(p.y)), r.v1 = std::max(r.v1, double(p.y));
      r.d0 = std::min(r.d0, double(p.z)), r.d1 = std::max(r.d1, double(p.z));
    }
    // Seen from the sun a front face winds counter-clockwise; a triangle seen edge on casts nothing.
    r.area = (r.u[1] - r.u[0]) * (r.v[2] - r.v[0]) - (r.v[1] - r.v[0]) * (r.u[2] - r.u[0]);
    casts[t] = bothSides ? std::fabs(r.area) > 1e-6 : r.area > 1e-6;
    if (casts[t]) u0 = std::min(u0, r.u0), u1 = std::max(u1, r.u1), v0 = std::min(v0, r.v0), v1 = std::max(v1, r.v1);
  }
  if (u0 > u1) return out;  // nothing casts

  // The casters in a grid across the light, so that each triangle meets only those near it.
  const double cell = std::max({1.0, (u1 - u0) / 256.0, (v1 - v0) / 256.0});
  const int cols = int((u1 - u0) / cell) + 1, rows = int((v1 - v0) / cell) + 1;
  auto column = [&](double u) { return std::clamp(int((u - u0) / cell), 0, cols - 1); };
  auto row = [&](double v) { return std::clamp(int((v - v0) / cell), 0, rows - 1); };
  std::vector<std::vector<uint32_t>> grid(size_t(cols) * size_t(rows));
  for (size_t t = 0; t < triangles; ++t) {
    if (!casts[t]) continue;
    for (int y = row(tris[t].v0); y <= row(tris[t].v1); ++y)
      for (int x = column(tris[t].u0); x <= column(tris[t].u1); ++x)
        grid[size_t(y) * size_t(cols) + size_t(x)].push_back(uint32_t(t));
  }

  std::vector<uint32_t> seen(triangles, UINT32_MAX);
  auto shaded = [&](size_t r) {
    const Tri2& rt = tris[r];
    if (rt.u1 < u0 || rt.u0 > u1 || rt.v1 < v0 || rt.v0 > v1) return false;
    for (int y = row(rt.v0); y <= row(rt.v1); ++y)
      for (int x = column(rt.u0); x <= column(rt.u1); ++x)
        for (uint32_t c : grid[size_t(y) * size_t(cols) + size_t(x)]) {
          if (c == r || seen[c] == r) continue;
          seen[c] = uint32_t(r);
          const Tri2& ct = tris[c];
          if (ct.d0 >= rt.d1 - kNearer) continue;
          if (ct.u1 <= rt.u0 + kTouch || rt.u1 <= ct.u0 + kTouch || ct.v1 <= rt.v0 + kTouch || rt.v1 <= ct.v0 + kTouch)
            continue;
          if (Hides(ct, rt)) return true;
        }
    return false;
  };
  for (size_t k = 0; k < chunks.size(); ++k) {
    const size_t first = chunks[k].firstIndex / 3, end = (chunks[k].firstIndex + chunks[k].indexCount) / 3;
    for (size_t t = first; t < end && t < triangles && !out[k]; ++t) out[k] = shaded(t);
  }
  return out;
}

}  // namespace engine
