#pragma once
// A smooth path through authored points, for cameras and anything else that rides beside a
// course. The points are the `points` field (positions local to the object) when it has any,
// otherwise the positions of the object's children (active or not), in child order. The path
// passes through every point: a centripetal Catmull-Rom curve (no loops or cusps between close
// points), or straight lines with `interpolation` Linear.
//
// The path parameter u runs from 0 at the first point to 1 at the last, in proportion to the
// distance travelled along the path, so equal steps of u are equal lengths of path. Every query
// works in world space and follows the object and its children when they move.
//
// Content fields: points (Vector3 array), interpolation (CatmullRom or Linear).

#include <utility>
#include <vector>

#include "engine/core/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

class Scene;
class Transform;

enum class SplineInterpolation { CatmullRom, Linear };

class SplinePath final : public Component {
  RIDGERUN_COMPONENT(SplinePath, Component)

public:
  /// Most samples one ClosestParameter call takes in its coarse pass; a smaller step is widened.
  static constexpr int kMaxCoarseSamples = 100000;
  /// Most refinement iterations honoured.
  static constexpr int kMaxIterations = 30;

  SplinePath() = default;

  /// The path point at parameter u (clipped to [0, 1]) in world space. A path with no points is
  /// the object's own position; one point, or points all in one place, is that place.
  Vector3 GetPoint(float u) const;
  /// Unit direction of travel at u in world space; the zero vector when the path has no length.
  Vector3 GetTangent(float u) const;
  /// Length of the path in world metres.
  float Length() const;

  /// The parameter of the path point nearest to `worldPoint`: the range [start, end] (clipped to
  /// [0, 1]) is sampled every `step`, ends included, and the best sample is refined `iterations`
  /// times, each halving the distance it looks to either side (so the answer is within
  /// step / 2^iterations of the nearest point's parameter, unless the path doubles back so that
  /// a farther stretch is sampled closer). A step that is not positive covers the range with
  /// kMaxCoarseSamples samples. A NaN point gives `start`.
  float ClosestParameter(Vector3 worldPoint, int iterations = 5, float start = 0.f, float end = 1.f,
                         float step = 0.01f) const;
  /// GetPoint(ClosestParameter(worldPoint)) with the default search.
  Vector3 ClosestPoint(Vector3 worldPoint) const { return GetPoint(ClosestParameter(worldPoint)); }

  /// Replaces the authored points (local positions). An empty list makes the children the points.
  void SetPoints(std::vector<Vector3> localPoints) {
    m_points = std::move(localPoints);
    ++m_pointsGeneration;
  }
  /// The authored local points; empty when the children are the points.
  const std::vector<Vector3>& Points() const { return m_points; }
  /// The points the path passes through now, in world space, consecutive repeats removed.
  std::vector<Vector3> WorldPoints() const;

  /// Curve (default) or straight lines between the points.
  SplineInterpolation Interpolation() const { return m_interpolation; }
  void SetInterpolation(SplineInterpolation interpolation) { m_interpolation = interpolation; }

  /// The first active path component in `scene` (creation order), or null: the "any path" a
  /// camera falls back on when it was given none.
  static SplinePath* FindAny(const Scene& scene);
  /// The same in the current scene (Scene::Current); null when there is none.
  static SplinePath* FindAny();

  /// Content fields: points, interpolation.
  static void Reflect(TypeBuilder<SplinePath>& t);

private:
  // The curve sampled by length, rebuilt when the world points or the interpolation change.
  struct Table {
    std::vector<Vector3> points;  // world control points the table was built from
    SplineInterpolation interpolation = SplineInterpolation::CatmullRom;
    std::vector<float> segmentStart;  // cumulative length at the start of each segment
    std::vector<float> sampleLength;  // per segment, cumulative length at each sub-sample
    float length = 0.f;
    bool valid = false;
  };

  const Table& Current() const;
  // Whether the world points may have changed since the table was built: the path's transform or
  // a child's moved, the children or the authored points changed.
  bool SourceChanged() const;
  void RememberSource() const;
  void CollectWorldPoints(std::vector<Vector3>& world) const;
  // World position at segment `segment`, local parameter t in [0, 1].
  Vector3 Evaluate(const Table& table, int segment, float t) const;
  Vector3 Derivative(const Table& table, int segment, float t) const;
  // Segment and local parameter of path parameter u.
  void Locate(const Table& table, float u, int& segment, float& t) const;

  std::vector<Vector3> m_points;
  SplineInterpolation m_interpolation = SplineInterpolation::CatmullRom;
  mutable Table m_table;
  mutable std::vector<Vector3> m_scratch;
  // What the table's world points were made from: the transforms' versions and the authored
  // points. While they hold, a query transforms no point.
  struct Source {
    unsigned long long ownVersion = 0;
    // The authored points as last seen: their count, storage and SetPoints generation, and the
    // ends (content sets the field directly, only before the path is first used).
    size_t pointCount = 0;
    const Vector3* pointData = nullptr;
    unsigned pointsGeneration = 0;
    Vector3 firstPoint, lastPoint;
    std::vector<std::pair<const Transform*, unsigned long long>> children;
    bool valid = false;
  };
  mutable Source m_source;
  unsigned m_pointsGeneration = 0;
};

}  // namespace engine

RIDGERUN_ENUM_NAMES(engine::SplineInterpolation, {"CatmullRom", engine::SplineInterpolation::CatmullRom},
                    {"Linear", engine::SplineInterpolation::Linear})
