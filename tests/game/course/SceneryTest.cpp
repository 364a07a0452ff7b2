#include <gtest/gtest.h>

#include <string>

#include "engine/render/Animation.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/course/AnimationDelay.h"
#include "game/course/AnimationMod.h"
#include "game/course/AnimationReverser.h"
#include "game/course/CourseWorld.h"
#include "game/course/MoodSetter.h"
#include "game/course/RotateRect.h"

namespace {

using coursetest::CourseWorld;
using engine::Vector3;

class SceneryTest : public CourseWorld {
protected:
  // An object whose animation player holds "Idle" (the default, 1 s) and "Slide": x from 0 to 4
  // over 2 s, played once.
  engine::Animation& Animated(const std::string& name) {
    engine::GameObject& o = scene.CreateObject(name);
    auto& animation = o.AddComponent<engine::Animation>();
    engine::AnimationClip idle{"Idle", 1.f, engine::WrapMode::Loop, {}};
    engine::AnimationTrack slide{
        "", engine::AnimatedProperty::Position, {{0.f, {0.f, 0.f, 0.f}}, {2.f, {4.f, 0.f, 0.f}}}};
    engine::AnimationClip slideClip{"Slide", 2.f, engine::WrapMode::Once, {slide}};
    animation.clips = {idle, slideClip};
    animation.defaultClip = "Idle";
    return animation;
  }
  float X(const engine::Animation& a) const { return a.GetTransform().LocalPosition().x; }
};

// No clip plays for the delay's 2 s of game time; then the default clip does.
TEST_F(SceneryTest, AnimationDelayHoldsEveryClipForItsDelayThenPlaysTheDefault) {
  engine::Animation* animation = nullptr;
  {
    engine::Scene::BuildScope build(scene);
    animation = &Animated("Windmill");
    animation->GetGameObject().AddComponent<game::AnimationDelay>()._Delay = 2.f;
  }
  Step(99);  // 1.98 s
  EXPECT_FALSE(animation->IsPlaying());
  Step(3);
  EXPECT_TRUE(animation->IsPlaying("Idle"));
  EXPECT_FALSE(animation->IsPlaying("Slide"));
}

// Reversed at half speed: after the delay the clip runs from its last frame to its first at
// half speed; forward at double speed it runs from its start.
TEST_F(SceneryTest, AnimationModPlaysItsClipReversedAtHalfSpeedOrForwardAtDoubleSpeed) {
  struct Case {
    bool reverse;
    float speed;
    float xAfterHalfASecond;  // of play, after the delay
    float secondsToEnd;
  };
  for (const Case c : {Case{true, 0.5f, 3.5f, 4.f}, Case{false, 2.f, 2.f, 1.f}}) {
    SCOPED_TRACE(c.reverse ? "reversed" : "forward");
    engine::Animation* animation = nullptr;
    {
      engine::Scene::BuildScope build(scene);
      animation = &Animated("Sign");
      auto& mod = animation->GetGameObject().AddComponent<game::AnimationMod>();
      mod._ClipName = "Slide";
      mod._Reverse = c.reverse;
      mod._Speed = c.speed;
      mod._Delay = 1.f;
    }
    Step(49);
    EXPECT_FALSE(animation->IsPlaying()) << "held for the delay";
    Step(2);
    ASSERT_TRUE(animation->IsPlaying("Slide"));
    const engine::AnimationState* state = animation->GetState("Slide");
    EXPECT_FLOAT_EQ(state->speed, c.reverse ? -c.speed : c.speed);
    Step(25);
    EXPECT_NEAR(X(*animation), c.xAfterHalfASecond, 0.15f);
    Step(int(c.secondsToEnd * 50) - 25 + 5);
    EXPECT_FALSE(animation->IsPlaying("Slide")) << "played out";
    scene.DestroyImmediate(animation->GetGameObject());
  }
}

TEST_F(SceneryTest, AnimationModAndReverserWithAnUnknownClipPlayNothing) {
  engine::Animation *modded = nullptr, *reversed = nullptr;
  {
    engine::Scene::BuildScope build(scene);
    modded = &Animated("Modded");
    modded->GetGameObject().AddComponent<game::AnimationMod>()._ClipName = "Swing";
    reversed = &Animated("Reversed");
    reversed->playAutomatically = false;
    reversed->GetGameObject().AddComponent<game::AnimationReverser>()._ClipName = "Swing";
  }
  Step(5);
  EXPECT_FALSE(modded->IsPlaying());
  EXPECT_FALSE(reversed->IsPlaying());
}

// The reverser plays its clip backwards from its end at once.
TEST_F(SceneryTest, AnimationReverserPlaysItsClipBackwardsFromTheEnd) {
  engine::Animation* animation = nullptr;
  {
    engine::Scene::BuildScope build(scene);
    animation = &Animated("Gear");
    animation->GetGameObject().AddComponent<game::AnimationReverser>()._ClipName = "Slide";
  }
  Step(1);
  ASSERT_TRUE(animation->IsPlaying("Slide"));
  EXPECT_FLOAT_EQ(animation->GetState("Slide")->speed, -1.f);
  Step(25);  // 0.5 s of play
  EXPECT_NEAR(X(*animation), 3.f, 0.1f);
}

// 30 degrees a second of game time: 90 degrees in 3 s, and still while the time scale is 0.
TEST_F(SceneryTest, RotateRectTurnsNinetyDegreesInThreeSecondsAndStopsWithGameTime) {
  engine::GameObject& canvas = scene.CreateObject("Canvas");
  canvas.AddComponent<engine::Canvas>();
  engine::GameObject& cog = scene.CreateObject("Cog", &canvas.GetTransform());
  auto& rect = cog.AddComponent<engine::RectTransform>();
  cog.AddComponent<game::RotateRect>();
  Step(150);
  EXPECT_NEAR(rect.RotationZ(), 90.f, 0.05f);
  engine::Time::SetTimeScale(0.f);
  Step(100);
  EXPECT_NEAR(rect.RotationZ(), 90.f, 0.05f);
  engine::Time::SetTimeScale(1.f);
  Step(50);
  EXPECT_NEAR(rect.RotationZ(), 120.f, 0.05f);
}

// Enabled with its defaults, a mood sets ambient 1, sun 1, exposure 1.3 and atmosphere 1; with no
// object tagged "Sun" the rest still applies. The values outlive the mood's object.
TEST_F(SceneryTest, MoodSetterAppliesItsValuesAndDefaults) {
  engine::RenderSettings& settings = scene.GetOrAddSystem<engine::Renderer>().Settings();
  engine::GameObject& sunObject = scene.CreateObject("Sun");
  sunObject.SetTag("Sun");
  auto& sun = sunObject.AddComponent<engine::Light>();
  sun.intensity = 0.2f;
  settings.ambientIntensity = 0.3f;
  settings.skybox->SetFloat("_Exposure", 0.5f);
  settings.skybox->SetFloat("_AtmosphereThickness", 3.f);

  engine::GameObject& mood = scene.CreateObject("Mood");
  mood.AddComponent<game::MoodSetter>();
  EXPECT_EQ(settings.ambientIntensity, 1.f);
  EXPECT_EQ(sun.intensity, 1.f);
  EXPECT_EQ(settings.skybox->GetFloat("_Exposure"), 1.3f);
  EXPECT_EQ(settings.skybox->GetFloat("_AtmosphereThickness"), 1.f);
  scene.DestroyImmediate(mood);
  EXPECT_EQ(settings.skybox->GetFloat("_Exposure"), 1.3f) << "left in force";

  sunObject.SetTag("Untagged");
  engine::GameObject* dusk = nullptr;
  {
    engine::Scene::BuildScope build(scene);
    dusk = &scene.CreateObject("Dusk");
    auto& setter = dusk->AddComponent<game::MoodSetter>();
    setter.ambientIntensity = 0.6f;
    setter.sunIntensity = 0.4f;
    setter.skyExposure = 0.8f;
    setter.atmosphereThickness = 2.2f;
  }
  EXPECT_EQ(settings.ambientIntensity, 0.6f);
  EXPECT_EQ(sun.intensity, 1.f) << "no sun found: skipped";
  EXPECT_EQ(settings.skybox->GetFloat("_Exposure"), 0.8f);
  EXPECT_EQ(settings.skybox->GetFloat("_AtmosphereThickness"), 2.2f);
  // Enabled again, it applies again.
  settings.ambientIntensity = 1.f;
  dusk->SetActive(false);
  dusk->SetActive(true);
  EXPECT_EQ(settings.ambientIntensity, 0.6f);
}

}  // namespace
