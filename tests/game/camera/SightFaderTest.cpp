#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/spline/SplinePath.h"
#include "game/camera/CameraController.h"
#include "game/camera/SightFader.h"
#include "game/progress/ProgressKeys.h"
#include "game/vehicle/RideFixture.h"

using engine::MeshRenderer;
using engine::Quaternion;
using engine::Vector3;
using game::SightFader;

namespace {

constexpr double kFrame = 1.0 / 60.0;

MeshRenderer& Box(engine::Scene& scene, engine::GameObject* parent, Vector3 at, Vector3 size, float turnZ = 0.f) {
  engine::GameObject& o = scene.CreateObject("Box");
  if (parent) o.GetTransform().SetParent(&parent->GetTransform());
  o.GetTransform().SetPositionAndRotation(at, Quaternion::Euler({0.f, 0.f, turnZ}));
  auto& r = o.AddComponent<MeshRenderer>();
  r.shape = engine::MeshShape::Box;
  r.size = size;
  r.EnsureBuilt();
  return r;
}

TEST(SightFaderGeometry, ASegmentCrossesABoxOnlyWhereTheBoxIs) {
  engine::Scene scene;
  // A post 0.25 m square and 3.2 m high at x 0, z -3.6, and a bar 12 m long turned 45 degrees.
  MeshRenderer& post = Box(scene, nullptr, {0.f, 1.6f, -3.6f}, {0.25f, 3.2f, 0.25f});
  MeshRenderer& bar = Box(scene, nullptr, {20.f, 3.f, 0.f}, {12.f, 0.4f, 0.4f}, 45.f);
  struct Case {
    const char* what;
    const MeshRenderer* box;
    Vector3 from, to;
    bool crosses;
  };
  const Case cases[] = {
      {"camera square on, rider behind the post", &post, {0.f, 3.5f, -8.f}, {0.f, 1.f, 0.f}, true},
      {"camera 1 m along the course", &post, {1.f, 3.5f, -8.f}, {1.f, 1.f, 0.f}, false},
      {"within the margin of the post's side", &post, {0.2f, 3.5f, -8.f}, {0.2f, 1.f, 0.f}, true},
      {"a line of sight over the post", &post, {0.f, 6.f, -8.f}, {0.f, 4.f, 0.f}, false},
      {"a segment that stops short of the post", &post, {0.f, 3.5f, -8.f}, {0.f, 3.f, -6.f}, false},
      {"under the turned bar's low end", &bar, {16.f, 1.f, -8.f}, {16.f, 1.f, 0.f}, false},
      {"through the turned bar", &bar, {20.f, 3.f, -8.f}, {20.f, 3.f, 0.f}, true},
      {"where the bar's world box reaches but the bar does not", &bar, {16.f, 5.f, -8.f}, {16.f, 5.f, 0.f}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SightFader::Crosses(*c.box, c.from, c.to, SightFader::kMargin), c.crosses) << c.what;
}

// A main camera with the chase camera and the fader on a straight path, a level with one post,
// and a target that the camera follows past it.
class SightFaderScene : public ::testing::Test {
protected:
  SightFaderScene() {
    engine::GameObject& cam = scene.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<engine::Camera>();
    chase = &cam.AddComponent<game::CameraController>();
    fader = &cam.AddComponent<SightFader>();
    auto& path = scene.CreateObject("CameraSpline").AddComponent<engine::SplinePath>();
    path.SetInterpolation(engine::SplineInterpolation::Linear);
    path.SetPoints({{-100.f, 3.5f, -8.f}, {400.f, 3.5f, -8.f}});
    chase->_CameraSpline = &path;
    engine::GameObject& level = scene.CreateObject("Level1");
    level.SetTag("Level");
    post = &Box(scene, &level, {20.f, 1.6f, -3.6f}, {0.25f, 3.2f, 0.25f});
    post->GetMaterial(0)->SetColor({0.2f, 0.3f, 0.4f, 1.f});
    outside = &Box(scene, nullptr, {20.f, 1.6f, -3.7f}, {0.25f, 3.2f, 0.25f});  // not the level's
    target = &scene.CreateObject("Chassis").GetTransform();
  }
  // The target stands at x; frames pass.
  void StandAt(float x, int frames) {
    target->SetPosition({x, 0.5f, 0.f});
    for (int i = 0; i < frames; ++i) scene.RunFrame(kFrame);
  }

  engine::Scene scene;
  game::CameraController* chase = nullptr;
  SightFader* fader = nullptr;
  MeshRenderer* post = nullptr;
  MeshRenderer* outside = nullptr;
  engine::Transform* target = nullptr;
};

TEST_F(SightFaderScene, APostInTheWayFadesAndComesBackAsItWas) {
  chase->ResetCamera(*target);
  StandAt(20.f, 120);  // the camera settles square on, the post between it and the rider
  EXPECT_TRUE(fader->IsFaded(*post));
  EXPECT_EQ(post->GetMaterial(0)->blend, engine::BlendMode::Transparent);
  EXPECT_NEAR(post->GetMaterial(0)->GetColor().a, fader->fadedAlpha, 1e-6f);
  EXPECT_FALSE(fader->IsFaded(*outside)) << "only the level's own objects fade";

  StandAt(40.f, 120);  // past it: the line of sight is clear again
  EXPECT_FALSE(fader->IsFaded(*post));
  EXPECT_EQ(post->GetMaterial(0)->blend, engine::BlendMode::Opaque);
  const engine::Color c = post->GetMaterial(0)->GetColor();
  EXPECT_EQ(c.r, 0.2f);
  EXPECT_EQ(c.a, 1.f);
}

TEST_F(SightFaderScene, WithoutATargetNothingStaysFaded) {
  chase->ResetCamera(*target);
  StandAt(20.f, 120);
  ASSERT_TRUE(fader->IsFaded(*post));
  chase->target = nullptr;  // a crash: the camera holds still
  StandAt(20.f, 60);
  EXPECT_FALSE(fader->IsFaded(*post));
  EXPECT_EQ(post->GetMaterial(0)->blend, engine::BlendMode::Opaque);
}

// The level's renderers drawn opaque that stand between the camera and the rider's root body.
std::vector<std::string> Hiding(ridetest::Ride& ride) {
  std::vector<std::string> hiding;
  const engine::Camera* camera = engine::Camera::Main();
  const game::Motorcycle_Controller* v = ride.Vehicle();
  if (!camera || !v || !v->rider) return hiding;
  const Vector3 eye = camera->GetTransform().Position();
  const Vector3 rider = v->rider->Position();
  for (MeshRenderer* r : ride.scene.FindObjectsOfType<MeshRenderer>()) {
    if (!SightFader::MayFade(*r) || !SightFader::Crosses(*r, eye, rider, 0.f)) continue;
    bool opaque = false;
    for (int slot = 0; slot < r->MaterialCount(); ++slot) {
      const engine::Material* m = r->SharedMaterial(slot);
      opaque = opaque || (m && m->blend == engine::BlendMode::Opaque && m->GetColor().a > 0.5f);
    }
    const engine::Transform* parent = r->GetTransform().Parent();
    if (opaque) hiding.push_back((parent ? parent->GetGameObject().Name() + "/" : "") + r->GetGameObject().Name());
  }
  return hiding;
}

struct RestartCase {
  game::GameName edition;
  int level;
  const char* setting;  // the folder of the edition's own courses
};

// A run restored at a level's first checkpoint, as a restart after a crash places it: 2 m above
// the checkpoint, under its gate, then the countdown and 4 s on the throttle through the gate's
// neighbourhood. Every frame from the vehicle's placing on, nothing of the level is drawn opaque
// between the camera and the rider, and the checkpoint's near post was in the way (and faded).
class CheckpointRestartSight : public ::testing::TestWithParam<RestartCase> {};

TEST_P(CheckpointRestartSight, NothingHidesTheRider) {
  const RestartCase c = GetParam();
  ridetest::Ride ride(c.edition, c.level, c.setting);
  ASSERT_TRUE(ride.built);
  engine::Template* level = ride.store->GetTemplate("Level" + std::to_string(c.level));
  ASSERT_TRUE(level);
  std::string checkpoint;
  for (const engine::Transform* child : level->Root().GetTransform().Children())
    if (checkpoint.empty() && child->GetGameObject().Tag() == "CheckPoint") checkpoint = child->GetGameObject().Name();
  ASSERT_FALSE(checkpoint.empty()) << "the level has no checkpoint";
  ride.progress->WriteText(game::ProgressKeys::CheckPoint(c.level), checkpoint);
  ride.progress->WriteFloat(game::ProgressKeys::CheckPointTime(c.level), 20.f);

  const std::string script = "3.0 tap 640 360\n4.6 keydown Up\n";
  std::string error;
  auto parsed = engine::InputScript::Parse(script, error);
  ASSERT_TRUE(parsed) << error;
  ride.script = std::move(*parsed);
  int sampled = 0;
  bool postFaded = false;
  std::vector<std::string> seen;
  for (int frame = 0; frame < static_cast<int>(8.6 / kFrame); ++frame) {
    ride.Frame();
    if (!ride.Vehicle()) continue;
    ++sampled;
    for (const std::string& what : Hiding(ride)) seen.push_back("at " + std::to_string(frame * kFrame) + " s " + what);
    const SightFader* fader = engine::Camera::Main()->GetGameObject().GetComponent<SightFader>();
    engine::GameObject* gate = ride.scene.Find(checkpoint);
    engine::Transform* post = gate ? gate->GetTransform().Find("PostNear") : nullptr;
    const MeshRenderer* postRenderer = post ? post->GetGameObject().GetComponent<MeshRenderer>() : nullptr;
    postFaded = postFaded || (fader && postRenderer && fader->IsFaded(*postRenderer));
  }
  ASSERT_GT(sampled, 300);
  EXPECT_TRUE(postFaded) << "the checkpoint's near post stood in the way at the restart";
  engine::GameObject* gate = ride.scene.Find(checkpoint);
  ASSERT_TRUE(gate);
  EXPECT_NEAR(ride.Chassis()->Position().x - gate->GetTransform().Position().x, 60.f, 55.f) << "ridden on from it";
  EXPECT_TRUE(seen.empty()) << seen.size() << " frames, the first " << seen.front();
}

INSTANTIATE_TEST_SUITE_P(Levels, CheckpointRestartSight,
                         ::testing::Values(RestartCase{game::GameName::BikeCoast, 1, ""},
                                           RestartCase{game::GameName::QuadWorks, 10, "works"}));

}  // namespace
