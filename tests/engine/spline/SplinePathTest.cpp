/*
 * Checks SplinePath through its public calls: position, tangent, length, closest-point search, the
 * source of its points, lookup in a scene and copying. Most tests take their path from MakePath,
 * which puts points and interpolation on a new object in the fixture's scene. The parameter runs
 * from 0 to 1 in proportion to distance along the path, so on straight lines the expected values
 * can be worked out by hand. Closest parameters are mostly compared within kParamTolerance, which
 * is tied to the step and the number of refinements.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/scene/ObjectStore.h"
#include "engine/scene/Scene.h"
#include "engine/spline/SplinePath.h"

using namespace engine;

namespace {

// The default search ends within step / 2^5 of the true parameter.
constexpr float kParamTolerance = 0.01f / 32.f + 1e-5f;

class SplinePathTest : public ::testing::Test {
protected:
  SplinePath& MakePath(std::vector<Vector3> points, SplineInterpolation kind = SplineInterpolation::CatmullRom) {
    auto& path = scene.CreateObject("CameraSpline").AddComponent<SplinePath>();
    path.SetPoints(std::move(points));
    path.SetInterpolation(kind);
    return path;
  }
  // GoogleTest builds a new fixture for each test, so a scene starts without paths; the FindAny
  // test depends on that.
  Scene scene;
};

// Checks each axis by itself, so the distance between the points may exceed the tolerance a
// little. Failures point at these lines, which is why looping callers add a SCOPED_TRACE.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(SplinePathTest, ClosestPointOnAStraightSegmentIsTheFootOfThePerpendicularOrAnEnd) {
  struct Case {
    const char* name;
    Vector3 query;
    float u;
    Vector3 point;
  };
  // The path is 10 long on the x axis, so u is x / 10 held to [0, 1]: x = 7.25 gives 0.725
  // whatever y and z are, and x = -4 gives 0.
  const Case cases[] = {
      {"beside the middle", {3.f, 5.f, 0.f}, 0.3f, {3.f, 0.f, 0.f}},
      {"off to the side in depth", {7.25f, -2.f, 4.f}, 0.725f, {7.25f, 0.f, 0.f}},
      {"on the path", {5.f, 0.f, 0.f}, 0.5f, {5.f, 0.f, 0.f}},
      {"before the start", {-4.f, 2.f, 0.f}, 0.f, {0.f, 0.f, 0.f}},
      {"past the end", {14.f, -1.f, 3.f}, 1.f, {10.f, 0.f, 0.f}},
  };
  // With only two points the curve has to be the same straight line as the linear path, so one
  // table serves both kinds.
  for (const auto kind : {SplineInterpolation::CatmullRom, SplineInterpolation::Linear}) {
    SplinePath& path = MakePath({{0.f, 0.f, 0.f}, {10.f, 0.f, 0.f}}, kind);
    EXPECT_NEAR(path.Length(), 10.f, 1e-4f);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (kind == SplineInterpolation::Linear ? ", linear" : ", curve"));
      const float u = path.ClosestParameter(c.query, 5, 0.f, 1.f, 0.01f);
      EXPECT_NEAR(u, c.u, kParamTolerance);
      // An error in u grows by the path's length of 10 when it becomes a position: about 0.00032
      // in u is 0.0032 units.
      ExpectNear(path.GetPoint(u), c.point, 10.f * kParamTolerance);
      ExpectNear(path.ClosestPoint(c.query), c.point, 10.f * kParamTolerance);
    }
  }
}

TEST_F(SplinePathTest, CurvePassesThroughItsPointsAndClosestPointsLieAlongTheNormal) {
  // An arch, symmetric about x = 5.
  SplinePath& path = MakePath({{0.f, 0.f, 0.f}, {5.f, 5.f, 0.f}, {10.f, 0.f, 0.f}});
  ExpectNear(path.GetPoint(0.f), {0.f, 0.f, 0.f}, 1e-5f);
  // The two halves of the arch mirror each other and are equally long, so half the distance is
  // exactly at the middle point.
  ExpectNear(path.GetPoint(0.5f), {5.f, 5.f, 0.f}, 1e-3f);
  ExpectNear(path.GetPoint(1.f), {10.f, 0.f, 0.f}, 1e-5f);
  ExpectNear(path.GetTangent(0.5f), {1.f, 0.f, 0.f}, 5e-3f);
  EXPECT_GT(path.Length(), 2.f * std::sqrt(50.f)) << "longer than the chords";
  EXPECT_NEAR(path.ClosestParameter({5.f, 12.f, 0.f}), 0.5f, kParamTolerance);

  // A point moved off the curve along its normal (outward, or inward by less than the radius of
  // curvature), and in depth, comes back to where it started.
  for (const float u0 : {0.1f, 0.27f, 0.5f, 0.64f, 0.9f}) {
    for (const float offset : {-0.5f, 0.5f, 3.f}) {
      SCOPED_TRACE(testing::Message() << "u " << u0 << ", offset " << offset);
      const Vector3 on = path.GetPoint(u0);
      // With forward along +z, the tangent (1, 0, 0) at the top gives (0, 1, 0), which points away
      // from the inside of the arch.
      const Vector3 outward = Vector3::Cross(Vector3::Forward(), path.GetTangent(u0)).Normalized();
      const float u = path.ClosestParameter(on + outward * offset);
      EXPECT_NEAR(u, u0, 4.f * kParamTolerance);
      // The curve lies in the plane z = 0, so a shift of 6 in depth adds the same 36 to every
      // squared distance and cannot change which point is nearest.
      EXPECT_NEAR(path.ClosestParameter(on + outward * offset + Vector3(0.f, 0.f, 6.f)), u0, 4.f * kParamTolerance);
    }
  }
}

TEST_F(SplinePathTest, ParameterFollowsDistanceAlongThePath) {
  // Points unevenly spaced on a line: half the parameter is half the length.
  SplinePath& path = MakePath({{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {10.f, 0.f, 0.f}});
  EXPECT_NEAR(path.Length(), 10.f, 1e-3f);
  // 0.1 falls on the middle point, at x = 1. If each segment took an equal share of the parameter,
  // 0.5 would land there instead of at x = 5.
  for (const float u : {0.05f, 0.1f, 0.5f, 0.95f}) {
    SCOPED_TRACE(u);
    ExpectNear(path.GetPoint(u), {10.f * u, 0.f, 0.f}, 0.02f);
    ExpectNear(path.GetTangent(u), {1.f, 0.f, 0.f}, 1e-3f);
  }
  // Outside [0, 1] the parameter is clipped to the ends.
  ExpectNear(path.GetPoint(-1.f), {0.f, 0.f, 0.f}, 1e-5f);
  ExpectNear(path.GetPoint(2.f), {10.f, 0.f, 0.f}, 1e-5f);
}

TEST_F(SplinePathTest, CoarseSearchHonoursItsRangeStepAndIterations) {
  SplinePath& path = MakePath({{0.f, 0.f, 0.f}, {100.f, 0.f, 0.f}}, SplineInterpolation::Linear);
  // The true answer, 0.314159, lies between grid steps, so the result shows how far the search was
  // refined.
  const Vector3 query{31.4159f, 2.f, 0.f};
  struct Case {
    const char* name;
    int iterations;
    float start, end, step;
    float expected, tolerance;
  };
  // With a step of 0.07 the grid reaches 0.28 and would next jump to 0.35, past the end, so 0.3 is
  // found only if the end itself is tried. Ten refinements halve 0.01 ten times, hence the
  // division by 1024.
  const Case cases[] = {
      {"no refinement stays on the grid", 0, 0.f, 1.f, 0.01f, 0.31f, 1e-5f},
      {"refinement closes in", 10, 0.f, 1.f, 0.01f, 0.314159f, 0.01f / 1024.f + 1e-5f},
      {"range excludes the nearest point", 5, 0.5f, 1.f, 0.01f, 0.5f, 1e-6f},
      {"range given backwards", 5, 0.4f, 0.1f, 0.01f, 0.314159f, kParamTolerance},
      {"step that does not divide the range still tries the end", 0, 0.f, 0.3f, 0.07f, 0.3f, 1e-6f},
      {"zero step does not hang", 0, 0.f, 1.f, 0.f, 0.314159f, 1e-4f},
      {"negative iterations mean none", -3, 0.f, 1.f, 0.1f, 0.3f, 1e-6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(path.ClosestParameter(query, c.iterations, c.start, c.end, c.step), c.expected, c.tolerance);
  }
  // Distances to a NaN query compare false with everything, so no sample can count as nearer and
  // the start of the range comes back unchanged.
  EXPECT_EQ(path.ClosestParameter({std::numeric_limits<float>::quiet_NaN(), 0.f, 0.f}, 5, 0.2f, 1.f), 0.2f);
}

TEST_F(SplinePathTest, ChildrenAreThePointsAndThePathFollowsThemWhenTheyMove) {
  GameObject& root = scene.CreateObject("CameraSpline");
  auto& path = root.AddComponent<SplinePath>();
  for (int i = 0; i < 3; ++i) {
    GameObject& marker = root.CreateChild("Point" + std::to_string(i));
    marker.GetTransform().SetLocalPosition({5.f * i, 0.f, -8.f});
  }
  EXPECT_NEAR(path.Length(), 10.f, 1e-3f);
  ExpectNear(path.GetPoint(1.f), {10.f, 0.f, -8.f}, 1e-5f);

  // Nothing tells the path about this move or the later ones; each query after a change must pick
  // it up by itself. The last child's local (10, 0, -8) becomes (110, 2, -8).
  root.GetTransform().SetPosition({100.f, 2.f, 0.f});
  ExpectNear(path.GetPoint(1.f), {110.f, 2.f, -8.f}, 1e-4f);
  EXPECT_NEAR(path.ClosestParameter({105.f, 0.f, 0.f}), 0.5f, kParamTolerance);

  root.GetTransform().GetChild(2)->SetLocalPosition({20.f, 0.f, -8.f});
  EXPECT_NEAR(path.Length(), 20.f, 1e-3f);
  ExpectNear(path.GetPoint(1.f), {120.f, 2.f, -8.f}, 1e-4f);

  // A child added later is a point too.
  GameObject& extra = root.CreateChild("Point3");
  extra.GetTransform().SetLocalPosition({30.f, 0.f, -8.f});
  EXPECT_NEAR(path.Length(), 30.f, 1e-3f);

  // Authored points take over from the children, relative to the object.
  path.SetPoints({{0.f, 0.f, 0.f}, {0.f, 4.f, 0.f}});
  ExpectNear(path.GetPoint(1.f), {100.f, 6.f, 0.f}, 1e-4f);
  // New points of the same count are new points; and they follow the object.
  path.SetPoints({{0.f, 0.f, 0.f}, {3.f, 0.f, 0.f}});
  ExpectNear(path.GetPoint(1.f), {103.f, 2.f, 0.f}, 1e-4f);
  root.GetTransform().SetPosition({0.f, 0.f, 0.f});
  ExpectNear(path.GetPoint(1.f), {3.f, 0.f, 0.f}, 1e-4f);
}

TEST_F(SplinePathTest, PathsWithoutLengthAnswerWithTheirOnePlace) {
  struct Case {
    const char* name;
    std::vector<Vector3> points;
    Vector3 place;
  };
  // Points are relative to the object, which is moved to (1, 2, 3) below: the point (1, 0, 0)
  // therefore ends up at (2, 2, 3).
  const Case cases[] = {
      {"no points: the object's position", {}, {1.f, 2.f, 3.f}},
      {"one point", {{1.f, 0.f, 0.f}}, {2.f, 2.f, 3.f}},
      {"repeated point", {{1.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {1.f, 0.f, 0.f}}, {2.f, 2.f, 3.f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SplinePath& path = MakePath(c.points);
    path.GetTransform().SetPosition({1.f, 2.f, 3.f});
    EXPECT_EQ(path.Length(), 0.f);
    ExpectNear(path.GetPoint(0.7f), c.place, 1e-6f);
    // There is no direction to normalise here, so the tangent is exactly zero.
    EXPECT_EQ(path.GetTangent(0.7f), Vector3::Zero());
    EXPECT_EQ(path.ClosestParameter({50.f, 0.f, 0.f}, 5, 0.25f, 1.f), 0.25f);
  }
}

TEST_F(SplinePathTest, FindAnyReturnsTheFirstActivePath) {
  EXPECT_EQ(SplinePath::FindAny(scene), nullptr);
  SplinePath& hidden = MakePath({});
  hidden.GetGameObject().SetActive(false);
  EXPECT_EQ(SplinePath::FindAny(scene), nullptr);
  SplinePath& first = MakePath({});
  MakePath({});
  EXPECT_EQ(SplinePath::FindAny(scene), &first);
  EXPECT_EQ(SplinePath::FindAny(), &first) << "the current scene is the newest one";
}

TEST_F(SplinePathTest, CopiesOfATemplateKeepPointsAndInterpolation) {
  Template level("Level1");
  GameObject& spline = level.Root().CreateChild("CameraSpline");
  auto& original = spline.AddComponent<SplinePath>();
  original.SetPoints({{0.f, 0.f, 0.f}, {3.f, 4.f, 0.f}});
  original.SetInterpolation(SplineInterpolation::Linear);
  // The path sits on a child of the copied root and moves with it: its end (3, 4, 0) lands at (13,
  // 4, 0), while the length stays 5.
  GameObject& copy = scene.Instantiate(level.Root(), {10.f, 0.f, 0.f}, Quaternion::Identity());
  auto* path = copy.GetComponentInChildren<SplinePath>();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->Interpolation(), SplineInterpolation::Linear);
  EXPECT_NEAR(path->Length(), 5.f, 1e-5f);
  ExpectNear(path->GetPoint(1.f), {13.f, 4.f, 0.f}, 1e-5f);
  // The fields are looked up by their text names, so renaming one in the type description breaks
  // these checks.
  const TypeInfo& type = SplinePath::StaticType();
  ASSERT_NE(type.FindField("points"), nullptr);
  EXPECT_EQ(type.FindField("interpolation")->type->enumValues.size(), 2u);
}

}  // namespace
