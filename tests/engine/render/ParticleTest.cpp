/*
 * Steps particle systems through scene frames of fixed length and checks how many particles live,
 * where they are and when their object goes. Emitter makes a system with exact lifetimes and
 * Frames advances the scene, so expected counts follow from rate times elapsed time. The tests
 * also cover the emission handle, which may outlive its system, and the coarser stepping of
 * systems that no camera sees.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

ParticleSystem& Emitter(Scene& scene, float rate, float lifetime) {
  auto& p = scene.CreateObject("Exhaust").AddComponent<ParticleSystem>();
  p.emissionRate = rate;
  p.startLifetime = lifetime;
  // Without this spread a particle lives exactly its lifetime, which the exact counts and the
  // run-out test depend on.
  p.lifetimeRandomness = 0.f;
  return p;
}

void Frames(Scene& scene, int frames, float dt = 0.02f) {
  for (int i = 0; i < frames; ++i) scene.RunFrame(dt);
}

TEST(Particles, EmissionRateSetsHowManyLive) {
  Scene scene;
  ParticleSystem& p = Emitter(scene, 20.f, 10.f);
  Frames(scene, 50);  // 1 s at 20 per second
  EXPECT_EQ(p.ParticleCount(), 20);
  // The handle another component keeps sets the rate as a constant.
  ParticleEmission em = p.Emission();
  em.SetRateOverTime(0.f);
  Frames(scene, 50);
  EXPECT_EQ(p.ParticleCount(), 20);
  // Particles live 10 s here and the test lasts 3 s, so none die: the 20 stay through the second
  // without emission, and one more second at 1 per second makes 21.
  em.SetRateOverTime(1.f);
  EXPECT_FLOAT_EQ(p.EmissionRate(), 1.f);
  Frames(scene, 50);
  EXPECT_EQ(p.ParticleCount(), 21);
}

TEST(Particles, StopEndsEmissionAndTheLiveOnesRunOut) {
  Scene scene;
  ParticleSystem& flame = Emitter(scene, 50.f, 0.5f);
  Frames(scene, 50);
  EXPECT_TRUE(flame.IsPlaying());
  // At 50 per second and 0.5 s of life about 25 are alive at once; the bound leaves room for frame
  // rounding.
  EXPECT_GT(flame.ParticleCount(), 20);
  flame.Stop();
  EXPECT_FALSE(flame.IsEmitting());
  EXPECT_TRUE(flame.IsAlive());
  Frames(scene, 30);  // 0.6 s: past every particle's lifetime
  EXPECT_EQ(flame.ParticleCount(), 0);
  flame.Play();
  Frames(scene, 10);
  EXPECT_GT(flame.ParticleCount(), 0);
  // Passing true also clears the live particles at once, where the plain Stop above let them run
  // out.
  flame.Stop(true);
  EXPECT_EQ(flame.ParticleCount(), 0);
}

TEST(Particles, PausedGameTimeFreezesThem) {
  Scene scene;
  ParticleSystem& p = Emitter(scene, 20.f, 1.f);
  Frames(scene, 25);
  const int n = p.ParticleCount();
  const Vector3 pos = p.Particles().front().position;
  scene.GetClock().timeScale = 0.f;
  // These 2 s are longer than the 1 s lifetime, so particles aging on unscaled time would be gone
  // or replaced.
  Frames(scene, 100);
  EXPECT_EQ(p.ParticleCount(), n);
  EXPECT_TRUE(Vector3::Approximately(p.Particles().front().position, pos));
}

TEST(Particles, ABurstThatEndsDestroysItsObjectWhenAsked) {
  Scene scene;
  std::optional<Scene::BuildScope> build(scene);  // set up as content is, before it wakes
  auto& explosion = scene.CreateObject("Explosion").AddComponent<ParticleSystem>();
  explosion.playOnAwake = false;
  explosion.looping = false;
  explosion.duration = 0.1f;
  explosion.emissionRate = 0.f;
  explosion.burstCount = 30;
  explosion.startLifetime = 0.3f;
  explosion.stopAction = StopAction::Destroy;
  build.reset();
  // The explosion reference dangles once the object is destroyed. The Ref turns false instead, so
  // it is what gets checked at the end.
  Ref<GameObject> object(&explosion.GetGameObject());
  EXPECT_EQ(explosion.ParticleCount(), 0) << "does not play by itself";
  explosion.Play();
  // The burst comes out within Play itself, before any frame has run.
  EXPECT_EQ(explosion.ParticleCount(), 30);
  // 0.6 s covers the 0.1 s duration and the 0.3 s lifetime.
  Frames(scene, 30);
  EXPECT_FALSE(object) << "gone once its last particle died";
}

TEST(Particles, GravityAndSpeedMoveThemAndTheHandleOutlivesTheSystem) {
  Scene scene;
  ParticleSystem& p = Emitter(scene, 0.f, 5.f);
  p.startSpeed = 10.f;
  p.speedRandomness = 0.f;
  p.coneAngle = 0.f;  // straight along +z
  p.gravity = {0.f, -10.f, 0.f};
  // With a rate of 0 this is the sole particle, so front() is sure to be it.
  p.Emit(1);
  Frames(scene, 50);
  const Vector3 at = p.Particles().front().position;
  EXPECT_NEAR(at.z, 10.f, 0.01f);
  EXPECT_NEAR(at.y, -5.f, 0.15f);  // half g t squared, integrated in 0.02 s steps
  ParticleEmission em = p.Emission();
  // From here p must not be used; the handle is what remains, and it reads as empty.
  scene.Destroy(p.GetGameObject());
  Frames(scene, 1);
  EXPECT_FALSE(em);
  em.SetRateOverTime(5.f);  // harmless
  EXPECT_FLOAT_EQ(em.RateOverTime(), 0.f);
}

TEST(Particles, ASystemNoCameraSeesStepsCoarselyAndCatchesUpWhenSeen) {
  Scene scene;
  GameObject& eye = scene.CreateObject("Main Camera");
  eye.AddComponent<Camera>();  // at the origin, looking along +z
  ParticleSystem& seen = Emitter(scene, 20.f, 10.f);
  seen.GetTransform().SetPosition({0.f, 0.f, 10.f});
  ParticleSystem& behind = Emitter(scene, 20.f, 10.f);
  behind.GetTransform().SetPosition({0.f, 0.f, -50.f});
  Frames(scene, 5);  // 0.1 s
  EXPECT_EQ(seen.ParticleCount(), 2);
  EXPECT_EQ(behind.ParticleCount(), 0) << "its time is gathered, not yet simulated";
  Frames(scene, 10);  // 0.3 s: one coarse step, of 0.26 s, ran at the frame that made a quarter second
  // The 13th frame brings the gathered time to 0.26 s, which at 20 per second is 5.2, so 5
  // particles. The two frames after it are gathered again.
  EXPECT_EQ(behind.ParticleCount(), 5);
  // Seen again, it catches up at once and then runs frame by frame.
  Frames(scene, 5);
  behind.GetTransform().SetPosition({0.f, 0.f, 20.f});
  Frames(scene, 1);
  // Both have now lived 0.42 s, which makes 8 particles each; time lost while out of view would
  // show as a lower count.
  EXPECT_EQ(behind.ParticleCount(), seen.ParticleCount());
}

}  // namespace
}  // namespace engine
