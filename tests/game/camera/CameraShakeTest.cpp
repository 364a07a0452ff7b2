// The crash's camera shake: how long it jitters for each strength, at normal and slowed game
// time, that it always ends exactly at its rest pose, and how a second shake takes its rest pose.

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/camera/CameraShake.h"

using engine::Quaternion;
using engine::Vector3;
using game::CameraShake;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class CameraShakeTest : public ::testing::Test {
protected:
  CameraShakeTest() {
    engine::GameObject& parent = scene.CreateObject("Rig");
    parent.GetTransform().SetPosition({100.f, 0.f, 0.f});
    engine::GameObject& o = scene.CreateObject("Main Camera", &parent.GetTransform());
    o.GetTransform().SetLocalPosition(kRestPosition);
    o.GetTransform().SetRotation(kRestRotation);
    shake = &o.AddComponent<CameraShake>();
    scene.RunFrame(kFrame);  // Start
  }

  engine::Transform& Camera() { return shake->GetTransform(); }
  bool AtRest() {
    return Camera().LocalPosition() == kRestPosition && Camera().Rotation().x == kRestRotation.x &&
           Camera().Rotation().y == kRestRotation.y && Camera().Rotation().z == kRestRotation.z &&
           Camera().Rotation().w == kRestRotation.w;
  }
  // Frames until Shaking clears, up to `limit`; each frame's pose checked against the strength.
  int FramesShaking(int limit, float radius, Vector3 rest = kRestPosition) {
    for (int frames = 0; frames < limit; ++frames) {
      scene.RunFrame(kFrame);
      if (!shake->Shaking) return frames + 1;
      EXPECT_LE((Camera().LocalPosition() - rest).Magnitude(), radius + 1e-5f);
      EXPECT_NEAR(Quaternion::Dot(Camera().Rotation(), Camera().Rotation()), 1.f, 1e-5f);
    }
    return limit;
  }

  static constexpr Vector3 kRestPosition{1.f, 2.f, -8.f};
  static inline const Quaternion kRestRotation = Quaternion::Euler(10.f, 5.f, 0.f);
  engine::Scene scene;
  CameraShake* shake = nullptr;
};

TEST_F(CameraShakeTest, StrengthIsClampedAndSetsHowLongTheShakeLasts) {
  struct Case {
    float strength;
    float seconds;  // of game time
    float radius;
  };
  const Case cases[] = {{0.1f, 1.f, 0.1f}, {0.f, 1.f, 0.1f}, {5.f, 2.5f, 0.25f}, {0.2f, 2.f, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strength);
    shake->DoShake(c.strength);
    EXPECT_TRUE(shake->Shaking);
    const int expected = static_cast<int>(c.seconds * 60.0 + 0.5);
    const int frames = FramesShaking(1000, c.radius);
    EXPECT_NEAR(frames, expected + 1, 1);  // the frame after the strength runs out restores
    EXPECT_TRUE(AtRest());
  }
}

TEST_F(CameraShakeTest, SlowedGameTimeStretchesTheShake) {
  engine::Time::SetTimeScale(1.f / 3.f);
  shake->DoShake(0.1f);
  const int frames = FramesShaking(1000, 0.1f);
  EXPECT_NEAR(frames, 3 * 60 + 1, 2);  // 3 s of real time
  EXPECT_TRUE(AtRest());
}

TEST_F(CameraShakeTest, StopShakeRestoresAtOnceAndASecondShakeRestsAtTheJitteredPose) {
  shake->DoShake(0.25f);
  scene.RunFrame(kFrame);
  EXPECT_FALSE(AtRest());
  shake->StopShake();
  EXPECT_FALSE(shake->Shaking);
  EXPECT_TRUE(AtRest());

  shake->DoShake(0.25f);
  scene.RunFrame(kFrame);
  const Vector3 jittered = Camera().LocalPosition();
  const Quaternion jitteredRotation = Camera().Rotation();
  shake->DoShake(0.1f);
  FramesShaking(1000, 0.1f, jittered);
  EXPECT_EQ(Camera().LocalPosition(), jittered);
  EXPECT_EQ(Camera().Rotation().w, jitteredRotation.w);
}

}  // namespace
