#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/spline/SplinePath.h"
#include "game/camera/CameraController.h"
#include "game/camera/StartController.h"

using engine::Quaternion;
using engine::Vector3;
using game::CameraController;
using game::StartController;

namespace {

constexpr double kFrame = 1.0 / 60.0;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

Vector3 ForwardOf(Quaternion q) { return q * Vector3::Forward(); }

// A scene with a main camera carrying the chase camera, a straight camera path 2 m up along
// z = -8, and a target object standing in for the chassis.
class ChaseCameraTest : public ::testing::Test {
protected:
  ChaseCameraTest() {
    engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    camera = &cameraObject.AddComponent<engine::Camera>();
    chase = &cameraObject.AddComponent<CameraController>();
    path = &scene.CreateObject("CameraSpline").AddComponent<engine::SplinePath>();
    path->SetInterpolation(engine::SplineInterpolation::Linear);
    path->SetPoints({{-100.f, 2.f, -8.f}, {400.f, 2.f, -8.f}});
    chassis = &scene.CreateObject("Chassis").GetTransform();
  }

  engine::Transform& CameraTransform() { return chase->GetTransform(); }

  engine::Scene scene;
  engine::Camera* camera = nullptr;
  CameraController* chase = nullptr;
  engine::SplinePath* path = nullptr;
  engine::Transform* chassis = nullptr;
};

TEST_F(ChaseCameraTest, PublishesItselfAsInstanceWhenCreated) {
  EXPECT_EQ(CameraController::Instance.Get(), chase);
  scene.DestroyImmediate(chase->GetGameObject());
  EXPECT_FALSE(CameraController::Instance);
}

TEST_F(ChaseCameraTest, ResetSnapsBesideTheTargetLookingJustAheadOfIt) {
  chassis->SetPosition({10.f, 3.f, 0.f});
  chase->ResetCamera(*chassis);

  EXPECT_EQ(chase->target.Get(), chassis);
  EXPECT_EQ(CameraTransform().Position(), (Vector3{11.f, 5.f, -8.f}));
  // From (11, 5, -8) toward (11, 3, 0): straight across the course and a little down.
  ExpectNear(ForwardOf(CameraTransform().Rotation()), Vector3{0.f, -2.f, 8.f}.Normalized(), 1e-6f);
  EXPECT_GT((CameraTransform().Rotation() * Vector3::Up()).y, 0.9f);
}

TEST_F(ChaseCameraTest, ApproachRateFallsWithDistanceFromThePathPoint) {
  struct Case {
    float distance;
    float rate;
  };
  const Case cases[] = {{0.f, 5.f}, {0.01f, 4.99f}, {1.f, 4.f}, {2.5f, 2.5f}, {10.f, 2.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    EXPECT_FLOAT_EQ(CameraController::ApproachRate(c.distance), c.rate);
  }
}

TEST_F(ChaseCameraTest, OneFrameMovesTheShareOfTheWayGivenByTheRate) {
  // The chassis at x = 20 puts the path point at (20, 2, -8). The camera starts `distance`
  // metres above it; one 1/60 s frame moves it 1/60 x rate of the way.
  struct Case {
    float distance;
    float share;  // worked by hand: rate / 60
  };
  const Case cases[] = {{0.01f, 4.99f / 60.f}, {1.f, 4.f / 60.f}, {2.5f, 2.5f / 60.f}, {10.f, 2.5f / 60.f}};
  const Vector3 pathPoint{20.f, 2.f, -8.f};
  chassis->SetPosition({20.f, 0.5f, 0.f});
  chase->target = chassis;
  chase->_CameraSpline = path;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    const Vector3 start = pathPoint + Vector3{0.f, c.distance, 0.f};
    CameraTransform().SetPosition(start);
    scene.RunFrame(kFrame);
    const Vector3 now = CameraTransform().Position();
    EXPECT_NEAR(now.x, 20.f, 1e-4f);
    EXPECT_NEAR(now.z, -8.f, 1e-5f);
    EXPECT_NEAR((start.y - now.y) / c.distance, c.share, 2e-4f);
  }
}

TEST_F(ChaseCameraTest, WorkedShareAtSixtyFramesASecondIsEightAndFourPercent) {
  // The chassis at x = 0 sits on a sample of the path search, so the path point is exact.
  chassis->SetPosition({0.f, 0.f, 0.f});
  chase->target = chassis;
  chase->_CameraSpline = path;
  // A millimetre off its path point the camera approaches at 5 per second: 8.33 % of the way.
  CameraTransform().SetPosition({0.f, 2.001f, -8.f});
  scene.RunFrame(kFrame);
  EXPECT_NEAR((2.001f - CameraTransform().Position().y) / 0.001f, 0.0833f, 1e-3f);
  // Far from it: 2.5 per second, 4.17 %.
  CameraTransform().SetPosition({0.f, 32.f, -8.f});
  scene.RunFrame(kFrame);
  EXPECT_NEAR((32.f - CameraTransform().Position().y) / 30.f, 0.0417f, 1e-4f);
}

TEST_F(ChaseCameraTest, RotationTurnsFivePercentOfTheWayPerFrame) {
  // Camera on its path point and the chassis still, so only the rotation changes.
  chassis->SetPosition({5.f, 0.f, 0.f});
  chase->target = chassis;
  chase->_CameraSpline = path;
  CameraTransform().SetPositionAndRotation({5.f, 2.f, -8.f}, Quaternion::Identity());
  const Quaternion desired = Quaternion::LookRotation(Vector3{7.f, 0.f, 0.f} - Vector3{5.f, 2.f, -8.f});
  const float before = Quaternion::Angle(Quaternion::Identity(), desired);
  scene.RunFrame(kFrame);
  const float turned = Quaternion::Angle(Quaternion::Identity(), CameraTransform().Rotation());
  EXPECT_NEAR(turned / before, 0.05f, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(CameraTransform().Rotation(), desired), 0.95f * before, 0.01f);
}

TEST_F(ChaseCameraTest, HalfSecondFrameLandsExactlyOnThePathPointFacingTheTarget) {
  struct Case {
    const char* name;
    Vector3 cameraStart;
  };
  const Case cases[] = {
      {"10 m away, rate 2.5", {-3.f, 12.f, -8.f}},
      {"1 m away, rate 4", {17.f, 2.f, -7.f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chassis->SetPosition({17.3f, 0.7f, 0.1f});
    chase->target = chassis;
    chase->_CameraSpline = path;
    CameraTransform().SetPositionAndRotation(c.cameraStart, Quaternion::Euler(0.f, -40.f, 0.f));
    // The engine caps a frame at 1/3 s of real time; a time scale of 1.5 makes it 0.5 s.
    engine::Time::SetTimeScale(1.5f);
    scene.RunFrame(1.0 / 3.0);
    ASSERT_FLOAT_EQ(engine::Time::DeltaTime(), 0.5f);
    const Vector3 pathPoint = path->GetPoint(path->ClosestParameter(chassis->Position(), 5, 0.f, 1.f, 0.01f));
    EXPECT_EQ(CameraTransform().Position(), pathPoint);
    const Quaternion desired = Quaternion::LookRotation(chassis->Position() + Vector3{2.f, 0.f, 0.f} - pathPoint);
    EXPECT_EQ(CameraTransform().Rotation(), desired);
  }
}

TEST_F(ChaseCameraTest, HoldsItsPoseWithoutATargetOrOnceTheTargetIsDestroyed) {
  chassis->SetPosition({3.f, 0.f, 0.f});
  chase->ResetCamera(*chassis);
  chase->_CameraSpline = path;
  scene.RunFrame(kFrame);
  const Vector3 heldPosition = CameraTransform().Position();
  const Quaternion heldRotation = CameraTransform().Rotation();

  // The crash clears the target: every later frame keeps the pose.
  chase->target = nullptr;
  for (int i = 0; i < 5; ++i) scene.RunFrame(kFrame);
  EXPECT_EQ(CameraTransform().Position(), heldPosition);
  EXPECT_EQ(CameraTransform().Rotation(), heldRotation);

  // A destroyed target (the old vehicle removed by a level load) is no target either.
  chase->target = chassis;
  scene.Destroy(chassis->GetGameObject());
  for (int i = 0; i < 3; ++i) scene.RunFrame(kFrame);
  EXPECT_EQ(CameraTransform().Position(), heldPosition);
  EXPECT_EQ(CameraTransform().Rotation(), heldRotation);
}

TEST_F(ChaseCameraTest, WithoutAPathTheFirstFrameOnlyAdoptsOneAndMovingStartsNext) {
  chassis->SetPosition({40.f, 0.f, 0.f});
  chase->ResetCamera(*chassis);
  const Vector3 reset = CameraTransform().Position();
  const Quaternion resetRotation = CameraTransform().Rotation();
  ASSERT_FALSE(chase->_CameraSpline);

  scene.RunFrame(kFrame);
  EXPECT_EQ(chase->_CameraSpline.Get(), path);
  EXPECT_EQ(CameraTransform().Position(), reset);
  EXPECT_EQ(CameraTransform().Rotation(), resetRotation);

  scene.RunFrame(kFrame);
  EXPECT_NE(CameraTransform().Position(), reset);
}

TEST_F(ChaseCameraTest, WithNoPathInTheSceneTheCameraNeverMoves) {
  scene.DestroyImmediate(path->GetGameObject());
  chassis->SetPosition({40.f, 0.f, 0.f});
  chase->ResetCamera(*chassis);
  const Vector3 reset = CameraTransform().Position();
  for (int i = 0; i < 4; ++i) {
    chassis->Translate({1.f, 0.f, 0.f});
    scene.RunFrame(kFrame);
  }
  EXPECT_FALSE(chase->_CameraSpline);
  EXPECT_EQ(CameraTransform().Position(), reset);
}

TEST_F(ChaseCameraTest, OverviewHoldsTheFixedWideShotOnlyWhileATargetExists) {
  chase->isOverview = true;
  chase->_CameraSpline = path;
  CameraTransform().SetPosition({1.f, 1.f, 1.f});
  scene.RunFrame(kFrame);
  EXPECT_EQ(CameraTransform().Position(), (Vector3{1.f, 1.f, 1.f}));
  EXPECT_FALSE(camera->Orthographic());

  chase->target = chassis;
  for (float x : {0.f, 50.f, 120.f}) {
    chassis->SetPosition({x, 1.f, 0.f});
    scene.RunFrame(kFrame);
    EXPECT_EQ(CameraTransform().Position(), (Vector3{-164.f, 48.4f, -16.2f}));
    EXPECT_EQ(CameraTransform().Rotation(), Quaternion::Euler(15.f, 77.f, 8.f));
  }
  EXPECT_TRUE(camera->Orthographic());
  EXPECT_FLOAT_EQ(camera->orthographicSize, 40.f);
  EXPECT_FLOAT_EQ(camera->farClipPlane, 500.f);
}

TEST_F(ChaseCameraTest, FollowsTheChassisAlongTheCourseOntoItsPathPoint) {
  chassis->SetPosition({0.f, 0.f, 0.f});
  chase->ResetCamera(*chassis);
  chase->_CameraSpline = path;
  // Ride at 10 m/s for 4 s: the camera settles near the moving path point, trailing a little.
  for (int i = 0; i < 240; ++i) {
    chassis->Translate({10.f / 60.f, 0.f, 0.f});
    scene.RunFrame(kFrame);
  }
  const Vector3 cam = CameraTransform().Position();
  EXPECT_NEAR(cam.y, 2.f, 0.05f);
  EXPECT_NEAR(cam.z, -8.f, 0.05f);
  EXPECT_LT(cam.x, 40.f);
  EXPECT_GT(cam.x, 36.f);
  // It looks toward the point 2 m ahead of the chassis.
  const Vector3 look = (chassis->Position() + Vector3{2.f, 0.f, 0.f} - cam).Normalized();
  EXPECT_GT(Vector3::Dot(ForwardOf(CameraTransform().Rotation()), look), 0.99f);
}

TEST(StartControllerTest, GuideLineRunsFiveHundredMetresAlongX) {
  engine::Scene scene;
  auto& marker = scene.CreateObject("Start").AddComponent<StartController>();
  marker.GetTransform().SetPosition({3.f, 1.f, -2.f});
  EXPECT_EQ(marker.GuideStart(), (Vector3{3.f, 1.f, -2.f}));
  EXPECT_EQ(marker.GuideEnd(), (Vector3{503.f, 1.f, -2.f}));
}

}  // namespace
