/*
 * Turns control points into a curve queried by distance travelled. Position, tangent, length and
 * nearest-point queries go through Current, which returns a cached length table and rebuilds it
 * only when its inputs changed. Locate then maps a path parameter to a segment and a local t, and
 * Evaluate maps those to a world position. The cache sits in mutable members that const queries
 * rewrite, so two threads must not query one path at once.
 */
#include "engine/spline/SplinePath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/scene/FieldTypes.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// Sub-samples per segment for the length table; the length-to-parameter map is linear between
// them, which keeps the parameter within a fraction of a percent of true length on course curves.
constexpr int kSubsamples = 32;
// Serves twice: neighbours no farther apart than this merge into one point, and it is the floor
// that keeps the knot spacing in CatmullRom above zero.
constexpr float kSamePoint = 1e-6f;

float Clamp01OrDefault(float v, float fallback) { return std::isnan(v) ? fallback : Mathf::Clamp01(v); }

// Centripetal Catmull-Rom between p1 and p2 (Barry and Goldman's pyramid), knots spaced by the
// square root of the distance between neighbours.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  // The floor makes each knot interval at least sqrt(1e-6) = 0.001, so no division below is by
  // zero, even for coinciding points.
  const float d01 = std::sqrt(std::max(Vector3::Distance(p0, p1), kSamePoint));
  const float d12 = std::sqrt(std::max(Vector3::Distance(p1, p2), kSamePoint));
  const float d23 = std::sqrt(std::max(Vector3::Distance(p2, p3), kSamePoint));
  const float t0 = 0.f, t1 = d01, t2 = t1 + d12, t3 = t2 + d23;
  // Maps t onto the middle knot interval only, so t = 0 gives p1 and t = 1 gives p2. With
  // neighbour distances 1, 4 and 9 the knots are 0, 1, 3 and 6, and t = 0.5 gives u = 2.
  const float u = t1 + (t2 - t1) * t;
  const Vector3 a1 = p0 * ((t1 - u) / (t1 - t0)) + p1 * ((u - t0) / (t1 - t0));
  const Vector3 a2 = p1 * ((t2 - u) / (t2 - t1)) + p2 * ((u - t1) / (t2 - t1));
  const Vector3 a3 = p2 * ((t3 - u) / (t3 - t2)) + p3 * ((u - t2) / (t3 - t2));
  const Vector3 b1 = a1 * ((t2 - u) / (t2 - t0)) + a2 * ((u - t0) / (t2 - t0));
  const Vector3 b2 = a2 * ((t3 - u) / (t3 - t1)) + a3 * ((u - t1) / (t3 - t1));
  return b1 * ((t2 - u) / (t2 - t1)) + b2 * ((u - t1) / (t2 - t1));
}

}  // namespace

RIDGERUN_DEFINE_COMPONENT(SplinePath)

void SplinePath::Reflect(TypeBuilder<SplinePath>& t) {
  // Bound straight to the member, so a write through it does not raise m_pointsGeneration;
  // SourceChanged compares storage, count and end points as well.
  t.Field("points", &SplinePath::m_points);
  t.Field("interpolation", &SplinePath::m_interpolation);
}

std::vector<Vector3> SplinePath::WorldPoints() const {
  std::vector<Vector3> world;
  CollectWorldPoints(world);
  return world;
}

void SplinePath::CollectWorldPoints(std::vector<Vector3>& world) const {
  const Transform& own = GetTransform();
  world.clear();
  // Compares with the last kept point only: a run of repeats shrinks to its first, while a closed
  // course may still end on its starting point.
  auto add = [&world](Vector3 p) {
    if (world.empty() || Vector3::Distance(world.back(), p) > kSamePoint) world.push_back(p);
  };
  if (!m_points.empty()) {
    for (Vector3 p : m_points) add(own.TransformPoint(p));
  } else {
    for (const Transform* child : own.Children()) add(child->Position());
  }
}

bool SplinePath::SourceChanged() const {
  const Source& s = m_source;
  const Transform& own = GetTransform();
  if (!s.valid || !m_table.valid || m_table.interpolation != m_interpolation) return true;
  // Once the path is in use, points must change through SetPoints: its generation reveals an
  // edited interior point even when count, storage and ends match.
  if (s.pointCount != m_points.size() || s.pointData != m_points.data() || s.pointsGeneration != m_pointsGeneration)
    return true;
  if (!m_points.empty())
    return s.ownVersion != own.Version() || !(s.firstPoint == m_points.front()) || !(s.lastPoint == m_points.back());
  const std::vector<Transform*>& children = own.Children();
  if (s.children.size() != children.size()) return true;
  // Compared position by position, so a reordered or replaced child counts as a change just as a
  // moved one does.
  for (size_t i = 0; i < children.size(); ++i)
    if (s.children[i].first != children[i] || s.children[i].second != children[i]->Version()) return true;
  return false;
}

void SplinePath::RememberSource() const {
  Source& s = m_source;
  const Transform& own = GetTransform();
  s.ownVersion = own.Version();
  s.children.clear();
  s.pointCount = m_points.size();
  s.pointData = m_points.data();
  s.pointsGeneration = m_pointsGeneration;
  if (!m_points.empty()) {
    s.firstPoint = m_points.front();
    s.lastPoint = m_points.back();
  } else {
    for (const Transform* child : own.Children()) s.children.emplace_back(child, child->Version());
  }
  s.valid = true;
}

const SplinePath::Table& SplinePath::Current() const {
  // The world points are transformed again only when the path or its points moved or changed: a
  // query every frame on a long course costs no more than on a short one.
  if (!SourceChanged()) return m_table;
  // Remembered even if the points prove equal below, so the next query can return early.
  RememberSource();
  // Collected into a kept buffer: a query every frame allocates nothing once the table exists.
  CollectWorldPoints(m_scratch);
  // A transform's version can change while the points stay put; the existing samples are then
  // still right.
  if (m_table.valid && m_table.interpolation == m_interpolation && m_table.points == m_scratch) return m_table;

  Table& t = m_table;
  // The swap leaves the old points' storage in m_scratch for the next collection.
  std::swap(t.points, m_scratch);
  t.interpolation = m_interpolation;
  t.segmentStart.clear();
  t.sampleLength.clear();
  t.length = 0.f;
  t.valid = true;
  // Converted to int before subtracting: no points give -1 and one point gives 0, so the loop is
  // skipped and the length stays 0.
  const int segments = static_cast<int>(t.points.size()) - 1;
  for (int s = 0; s < segments; ++s) {
    t.segmentStart.push_back(t.length);
    Vector3 previous = Evaluate(t, s, 0.f);
    // Each segment stores kSubsamples + 1 = 33 entries, the first repeating the previous segment's
    // end, so Locate finds a block by multiplication. Three points make two segments and 66
    // entries.
    t.sampleLength.push_back(t.length);
    for (int k = 1; k <= kSubsamples; ++k) {
      const Vector3 p = Evaluate(t, s, static_cast<float>(k) / kSubsamples);
      t.length += Vector3::Distance(previous, p);
      t.sampleLength.push_back(t.length);
      previous = p;
    }
  }
  return t;
}

// The segment must lie in 0 to n - 2, since the point after it is read too.
Vector3 SplinePath::Evaluate(const Table& table, int segment, float t) const {
  const auto& p = table.points;
  const int n = static_cast<int>(p.size());
  const Vector3 p1 = p[static_cast<size_t>(segment)];
  const Vector3 p2 = p[static_cast<size_t>(segment) + 1];
  if (table.interpolation == SplineInterpolation::Linear) return Vector3::LerpUnclamped(p1, p2, t);
  // Past the ends the curve continues straight: a mirrored neighbour stands in for the missing point.
  const Vector3 p0 = segment > 0 ? p[static_cast<size_t>(segment) - 1] : p1 * 2.f - p2;
  const Vector3 p3 = segment + 2 < n ? p[static_cast<size_t>(segment) + 2] : p2 * 2.f - p1;
  return CatmullRom(p0, p1, p2, p3, t);
}

Vector3 SplinePath::Derivative(const Table& table, int segment, float t) const {
  if (table.interpolation == SplineInterpolation::Linear)
    return table.points[static_cast<size_t>(segment) + 1] - table.points[static_cast<size_t>(segment)];
  constexpr float h = 1e-3f;
  // The window is cut at the segment's ends, so the divisor is its real width: 0.002 in the
  // middle, 0.001 at t = 0.
  const float a = std::max(0.f, t - h);
  const float b = std::min(1.f, t + h);
  return (Evaluate(table, segment, b) - Evaluate(table, segment, a)) / (b - a);
}

void SplinePath::Locate(const Table& table, float u, int& segment, float& t) const {
  const int segments = static_cast<int>(table.segmentStart.size());
  const float target = Mathf::Clamp01(u) * table.length;
  // Last segment starting at or before the target length.
  auto it = std::upper_bound(table.segmentStart.begin(), table.segmentStart.end(), target);
  // With segments starting at 0, 10 and 25, a target of 10 finds index 2 and steps back to segment
  // 1.
  segment = std::max(0, static_cast<int>(it - table.segmentStart.begin()) - 1);
  segment = std::min(segment, segments - 1);
  const float* lengths = table.sampleLength.data() + static_cast<size_t>(segment) * (kSubsamples + 1);
  int k = static_cast<int>(std::upper_bound(lengths, lengths + kSubsamples + 1, target) - lengths) - 1;
  // A target at the segment's end gives k = 32; clamping to 31 keeps lengths[k + 1] inside this
  // segment's block.
  k = std::clamp(k, 0, kSubsamples - 1);
  const float span = lengths[k + 1] - lengths[k];
  const float within = span > 0.f ? Mathf::Clamp01((target - lengths[k]) / span) : 0.f;
  // For k = 8 and within = 0.5, t is 8.5 / 32 = 0.265625.
  t = (static_cast<float>(k) + within) / kSubsamples;
}

Vector3 SplinePath::GetPoint(float u) const {
  const Table& table = Current();
  if (table.points.empty()) return GetTransform().Position();
  if (table.points.size() == 1 || table.length <= 0.f) return table.points.front();
  int segment = 0;
  float t = 0.f;
  Locate(table, Clamp01OrDefault(u, 0.f), segment, t);
  return Evaluate(table, segment, t);
}

Vector3 SplinePath::GetTangent(float u) const {
  const Table& table = Current();
  // Locate needs at least one segment, and a path without length has no direction to normalise.
  if (table.points.size() < 2 || table.length <= 0.f) return Vector3::Zero();
  int segment = 0;
  float t = 0.f;
  Locate(table, Clamp01OrDefault(u, 0.f), segment, t);
  return Derivative(table, segment, t).Normalized();
}

float SplinePath::Length() const { return Current().length; }

float SplinePath::ClosestParameter(Vector3 worldPoint, int iterations, float start, float end, float step) const {
  float lo = Clamp01OrDefault(start, 0.f);
  float hi = Clamp01OrDefault(end, 1.f);
  if (lo > hi) std::swap(lo, hi);
  const Table& table = Current();
  if (!worldPoint.IsFinite() || table.points.size() < 2 || table.length <= 0.f || hi == lo) return lo;

  auto distance = [&](float u) {
    int segment = 0;
    float t = 0.f;
    Locate(table, u, segment, t);
    return (Evaluate(table, segment, t) - worldPoint).SqrMagnitude();
  };
  const float range = hi - lo;
  // Written as a negation so that a NaN step is replaced along with zero and negative ones.
  if (!(step > 0.f) || step < range / kMaxCoarseSamples) step = range / kMaxCoarseSamples;

  float best = lo;
  float bestDistance = distance(lo);
  auto consider = [&](float u) {
    const float d = distance(u);
    // Strictly less, so on a tie the sample tried first wins.
    if (d < bestDistance) {
      bestDistance = d;
      best = u;
    }
  };
  // Samples at lo + i * step up to hi; hi itself is always one of them.
  const int count = static_cast<int>(std::floor(range / step + 1e-4f));
  for (int i = 1; i <= count; ++i) consider(std::min(hi, lo + static_cast<float>(i) * step));
  // Needed when step does not divide the range: from 0 to 1 by 0.3 the loop ends at 0.9.
  consider(hi);

  for (int i = 0; i < std::clamp(iterations, 0, kMaxIterations); ++i) {
    step *= 0.5f;
    // Fixed before either probe, so both sides are measured from the same centre even if the first
    // one moves best. A step of 0.01 probes 0.005 away, then 0.0025, and so on.
    const float around = best;
    consider(std::max(lo, around - step));
    consider(std::min(hi, around + step));
  }
  return best;
}

SplinePath* SplinePath::FindAny(const Scene& scene) { return scene.FindObjectOfType<SplinePath>(); }

SplinePath* SplinePath::FindAny() {
  // Checked before it is dereferenced, so this may be called while no scene is current.
  const Scene* scene = Scene::Current();
  return scene ? FindAny(*scene) : nullptr;
}

}  // namespace engine
