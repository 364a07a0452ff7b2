// What a scene hands out: a service found by type in its own scene only, one published by an
// object gone with that object, one provided with a token gone with the token, and state the
// scene keeps made once and freed with it.

#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/Scene.h"

namespace {

struct Clock {
  int ticks = 0;
};
struct Counter {
  int count = 0;
};

TEST(SceneServices, EachSceneFindsOnlyWhatItWasHanded) {
  engine::Scene a, b;
  Clock clockA, clockB;
  a.Services().Provide(clockA);
  EXPECT_EQ(engine::FindService<Clock>(&a), &clockA);
  EXPECT_EQ(engine::FindService<Clock>(&b), nullptr);
  EXPECT_EQ(engine::FindService<Counter>(&a), nullptr) << "another type is another service";
  EXPECT_EQ(engine::FindService<Clock>(nullptr), nullptr);
  b.Services().Provide(clockB);
  a.Services().Provide(clockB);  // handing out again replaces
  EXPECT_EQ(engine::FindService<Clock>(&a), &clockB);
  a.Services().Withdraw(clockA);  // not the one handed out: nothing changes
  EXPECT_EQ(engine::FindService<Clock>(&a), &clockB);
  a.Services().Withdraw(clockB);
  EXPECT_EQ(engine::FindService<Clock>(&a), nullptr);
  EXPECT_EQ(engine::FindService<Clock>(&b), &clockB);
}

TEST(SceneServices, APublishedServiceGoesWithItsObjectAndAProvidedOneWithItsToken) {
  engine::Scene scene;
  Clock clock;
  engine::GameObject& owner = scene.CreateObject("Owner");
  scene.Services().Publish(clock, owner);
  EXPECT_EQ(engine::FindService<Clock>(&scene), &clock);
  scene.Destroy(owner);
  scene.RunFrame(1.0 / 60.0);
  EXPECT_EQ(engine::FindService<Clock>(&scene), nullptr) << "its object was destroyed";

  Counter counter;
  auto token = std::make_shared<int>(0);
  scene.Services().Provide(counter, token);
  EXPECT_EQ(engine::FindService<Counter>(&scene), &counter);
  token.reset();
  EXPECT_EQ(engine::FindService<Counter>(&scene), nullptr) << "its token expired";
}

TEST(SceneServices, StateTheSceneKeepsIsMadeOnceAndIsTheScenesOwn) {
  engine::Scene a, b;
  a.Services().Own<Counter>().count = 3;
  EXPECT_EQ(a.Services().Own<Counter>().count, 3);
  EXPECT_EQ(&a.Services().Own<Counter>(), engine::FindService<Counter>(&a));
  EXPECT_EQ(engine::FindService<Counter>(&b), nullptr);
  EXPECT_EQ(b.Services().Own<Counter>().count, 0);
}

}  // namespace
