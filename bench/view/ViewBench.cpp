// What the chase camera shows a player, measured through the real game scene on every shipped
// course: the level loaded as a ride loads it, its own camera path, the main camera's field of
// view and the chase camera itself, at the two screen shapes a player meets most (1280x720 and a
// phone's 2400x1080).
//
// - At top speed: the chase camera follows a point run along each course's ridden line (the
//   ground, with pits bridged) at the vehicles' top speed, at the chassis's height above the
//   ground, frame by frame at 1/60 s. Each frame, how far ahead the ridden line is still on the
//   screen (up to 60 m, or to the course's end when that comes first), in seconds at that speed;
//   and how long the vehicle (its rear wheel's back to its front wheel's front, both vehicles) is
//   on the screen there. The figures are the worst frame over every course.
// - Landings: every course's motorbike and quad solution replayed through the game as a player
//   rides it; for every flight of at least 0.3 s, whether the ground where it lands was on the
//   screen over the flight's last 0.3 s, and the share of all flight frames in which it was.
//
// Each figure prints as `figure camera_<name> = <value> <unit>`.
//   bench_view [CONTENT_DIR]   another content folder (the view of an older build's content)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/ui/TextLabel.h"
#include "game/camera/CameraController.h"
#include "game/camera/SightFader.h"
#include "game/content/GameContent.h"
#include "game/flow/Edition.h"
#include "game/flow/GameName.h"
#include "game/flow/GameStart.h"
#include "game/flow/MenuManager.h"
#include "game/vehicle/Motorcycle_Controller.h"
#include "support/Bench.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

std::filesystem::path kContent = std::filesystem::path(RIDGERUN_SOURCE_DIR) / "content";
constexpr double kFrame = 1.0 / 60.0;
constexpr float kTopSpeed = 22.f;     // m/s, both vehicles' top speed on the flat
constexpr float kRunUp = 40.f;        // metres before the first measured frame: the camera's lag settles
constexpr float kHorizon = 60.f;      // metres ahead counted at most
constexpr float kRunOut = 15.f;       // the ground after a finish that a course keeps
constexpr float kLandingLook = 0.3f;  // s before touching down in which the landing must be seen
constexpr int kSightEvery = 6;        // frames between two looks at what stands before the rider
const Vector2 kScreens[] = {{1280.f, 720.f}, {2400.f, 1080.f}};
constexpr int kShapes = 2;

const char* const kSettings[] = {"Hills",  "Coast", "Hills2", "Scrap", "Scrap2",
                                 "Coast2", "Snow",  "Snow2",  "Works", "Ruins"};

// The ground line of a course with its pits bridged: a rider at speed flies over a pit, so the
// course a player looks ahead at runs straight from one rim to the other.
class RiddenLine {
public:
  explicit RiddenLine(const std::vector<Vector2>& profile) {
    for (std::size_t i = 0; i < profile.size(); ++i) {
      m_points.push_back(profile[i]);
      if (i + 1 < profile.size() && IsWall(profile[i], profile[i + 1], -1.f)) {
        // A pit: a wall down and, within kWidestPit, one up. (The wall behind the start and a
        // drop to lower ground have none.)
        std::size_t j = i + 1;
        while (j + 1 < profile.size() && profile[j].x - profile[i].x <= kWidestPit &&
               !IsWall(profile[j], profile[j + 1], 1.f))
          ++j;
        if (j + 1 < profile.size() && profile[j].x - profile[i].x <= kWidestPit) i = j;  // the far rim comes next
      }
    }
  }
  float At(float x) const {
    if (m_points.empty()) return 0.f;
    if (x <= m_points.front().x) return m_points.front().y;
    for (std::size_t i = 1; i < m_points.size(); ++i) {
      const Vector2 a = m_points[i - 1], b = m_points[i];
      if (x <= b.x) return b.x <= a.x ? std::max(a.y, b.y) : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    }
    return m_points.back().y;
  }

private:
  static constexpr float kWidestPit = 40.f;  // metres
  // A pit's side: at least 4 m of height within 0.1 m along the course, down (-1) or up (+1).
  static bool IsWall(Vector2 a, Vector2 b, float direction) {
    return (b.y - a.y) * direction >= 4.f && b.x - a.x <= 0.1f;
  }
  std::vector<Vector2> m_points;
};

bool OnScreen(const engine::Camera& camera, Vector3 world, Vector2 screen) {
  const Vector3 p = camera.WorldToScreenPoint(world, screen);
  return p.z > camera.NearClip() && p.x >= 0.f && p.x <= screen.x && p.y >= 0.f && p.y <= screen.y;
}

float ScreenDistance(const engine::Camera& camera, Vector3 a, Vector3 b, Vector2 screen) {
  const Vector3 pa = camera.WorldToScreenPoint(a, screen), pb = camera.WorldToScreenPoint(b, screen);
  if (pa.z <= 0.f || pb.z <= 0.f) return 0.f;
  return std::hypot(pa.x - pb.x, pa.y - pb.y);
}

// One edition's game scene with level `level` loaded and waiting at "Tap To Start" (the vehicle
// placed, the camera given its path), or with the ride going on once a script is fed.
struct Game {
  engine::Scene scene;
  std::unique_ptr<engine::ResourceStore> store;
  game::MenuManager* flow = nullptr;

  bool Load(game::GameName edition, int level) {
    std::string error;
    store = game::OpenContent(kContent, &scene, error, game::SettingName(edition));
    flow = store ? game::LoadGameScene(scene, *store, edition, error) : nullptr;
    if (!flow) {
      std::fprintf(stderr, "bench_view: %s\n", error.c_str());
      return false;
    }
    game::StartRide(*flow, level);
    for (int i = 0; i < 600 && !Prompt(); ++i) scene.RunFrame(kFrame);
    // The vehicle placed in the prompt's frame starts (and hands itself to the camera) after it.
    for (int i = 0; i < 5; ++i) scene.RunFrame(kFrame);
    return Prompt() && game::Motorcycle_Controller::Instance && engine::Camera::Main();
  }
  bool Prompt() const { return flow->_LoadingLabel && flow->_LoadingLabel->GetText() == "Tap To Start"; }
  ~Game() { engine::Layers::Reset(); }
};

std::vector<Vector2> GroundProfile(const engine::Scene& scene) {
  const engine::GameObject* ground = scene.Find("Ground");
  const engine::MeshCollider* collider = ground ? ground->GetComponent<engine::MeshCollider>() : nullptr;
  return collider ? collider->Profile() : std::vector<Vector2>{};
}

// Rear wheel's back to front wheel's front, metres.
float VehicleLength(const game::Motorcycle_Controller& v) {
  auto radius = [](const engine::Rigidbody& wheel) {
    const auto* sphere = wheel.GetGameObject().GetComponent<engine::SphereCollider>();
    return sphere ? sphere->Radius() : 0.f;
  };
  return Vector3::Distance(v.frontWheel->Position(), v.rearWheel->Position()) + radius(*v.frontWheel) +
         radius(*v.rearWheel);
}

constexpr float kAheadGoal = 1.2f;  // s of course ahead wanted on the screen at top speed

struct TopSpeedView {
  float aheadSeconds[kShapes] = {1e9f, 1e9f};
  long frames = 0, short_[kShapes] = {0, 0};  // measured frames, and those under kAheadGoal
  std::string shortAt;                        // where the first few of them were (1280x720)
  float vehiclePx[kShapes] = {1e9f, 1e9f};
  std::string worstAhead, worstPx;
};

// The camera follows a point run along the course at top speed; the worst frame of the course is
// folded into `view`.
bool MeasureTopSpeed(game::GameName edition, int level, TopSpeedView& view) {
  Game g;
  if (!g.Load(edition, level)) return false;
  const game::Motorcycle_Controller& vehicle = *game::Motorcycle_Controller::Instance;
  const RiddenLine line(GroundProfile(g.scene));
  const float startX = vehicle.body->Position().x;
  const float chassisHeight = vehicle.body->Position().y - line.At(startX);
  const float length = VehicleLength(vehicle);
  const float finishX = game::FinishX(g.scene);
  const float endX = finishX + kRunOut;
  const std::string name = std::string(game::EditionName(edition)) + " level " + std::to_string(level);

  engine::GameObject& target = g.scene.CreateObject("TopSpeed");
  float x = startX;
  target.GetTransform().SetPosition({x, line.At(x) + chassisHeight, 0.f});
  game::CameraController::Instance->ResetCamera(target.GetTransform());
  const engine::Camera& camera = *engine::Camera::Main();
  const float step = kTopSpeed * static_cast<float>(kFrame);
  while (x < finishX) {
    x += step;
    const Vector3 at{x, line.At(x) + chassisHeight, 0.f};
    target.GetTransform().SetPosition(at);
    g.scene.RunFrame(kFrame);
    if (x < startX + kRunUp) continue;
    const float reach = std::min(kHorizon, endX - x);
    view.frames += 1;
    const Vector3 heading = Vector3(step, line.At(x + step) - line.At(x), 0.f).Normalized() * (length * 0.5f);
    for (int s = 0; s < kShapes; ++s) {
      float seen = 0.f;
      for (float ahead = 0.f; ahead <= reach; ahead += 0.5f)
        if (OnScreen(camera, {x + ahead, line.At(x + ahead), 0.f}, kScreens[s])) seen = ahead;
      if (seen >= reach - 0.5f) seen = kHorizon;  // to the end of the course or past the horizon
      const float seconds = seen / kTopSpeed;
      if (seconds < kAheadGoal) {
        view.short_[s] += 1;
        const std::string here = name + " x " + std::to_string(static_cast<int>(x / 10.f) * 10);
        if (s == 0 && view.shortAt.size() < 300 && view.shortAt.find(here) == std::string::npos)
          view.shortAt += " " + here;
      }
      if (seconds < view.aheadSeconds[s]) {
        view.aheadSeconds[s] = seconds;
        if (s == 0) view.worstAhead = name + " at x " + std::to_string(static_cast<int>(x));
      }
      const float px = ScreenDistance(camera, at - heading, at + heading, kScreens[s]);
      if (px < view.vehiclePx[s]) {
        view.vehiclePx[s] = px;
        if (s == 0) view.worstPx = name + " at x " + std::to_string(static_cast<int>(x));
      }
    }
  }
  return true;
}

struct Landings {
  int flights = 0, seenLate = 0;  // flights, and those whose landing was on screen before touchdown
  long flightFrames = 0, seenFrames = 0;
  std::string missed;
  long sightFrames = 0, hiddenFrames = 0;  // sampled frames, and those with the rider hidden
  std::string hidden;                      // the first few that hid it
};

// Whether something of the level, drawn opaque, stands between the camera and the rider's root
// body: the name of the first such object, or "".
std::string Hiding(const std::vector<engine::Ref<engine::MeshRenderer>>& level, Vector3 eye, Vector3 rider) {
  for (const engine::Ref<engine::MeshRenderer>& ref : level) {
    engine::MeshRenderer* r = ref.Get();
    if (!r || !r->Enabled() || !r->GetGameObject().ActiveInHierarchy()) continue;
    if (!game::SightFader::Crosses(*r, eye, rider, 0.f)) continue;
    for (int slot = 0; slot < r->MaterialCount(); ++slot) {
      const engine::Material* m = r->SharedMaterial(slot);
      if (m && m->blend == engine::BlendMode::Opaque && m->GetColor().a > 0.5f) return r->GetGameObject().Name();
    }
  }
  return "";
}

struct Frame {
  Vector3 cameraPosition;
  Quaternion cameraRotation;
  Vector3 chassis;
  bool inAir = false;
};

// Replays a solution through the game and checks every flight's landing against the camera.
bool MeasureLandings(game::GameName edition, int level, Landings& out) {
  const std::string editionName(game::EditionName(edition));
  std::ifstream in(kContent / "solutions" / editionName / ("Level" + std::to_string(level) + ".txt"));
  if (!in) return true;  // no solution for this course
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto script = engine::InputScript::Parse(text.str(), error);
  if (!script) {
    std::fprintf(stderr, "bench_view: %s level %d: %s\n", editionName.c_str(), level, error.c_str());
    return false;
  }
  auto progress = engine::Store::OpenInMemory();
  Game g;
  std::string loadError;
  g.store = game::OpenContent(kContent, &g.scene, loadError, game::SettingName(edition));
  g.flow = g.store ? game::LoadGameScene(g.scene, *g.store, edition, loadError) : nullptr;
  if (!g.flow) {
    std::fprintf(stderr, "bench_view: %s\n", loadError.c_str());
    return false;
  }
  game::StartRide(*g.flow, level);
  float finishX = NAN;
  std::vector<Frame> frames;
  std::vector<engine::Ref<engine::MeshRenderer>> levelRenderers;  // what of the level could hide the rider
  for (int i = 0; i < static_cast<int>(200.0 / kFrame); ++i) {
    script->Feed(g.scene.Input(), g.scene.GetClock().unscaledTime);
    g.scene.RunFrame(kFrame);
    if (std::isnan(finishX)) finishX = game::FinishX(g.scene);
    const game::Motorcycle_Controller* v = game::Motorcycle_Controller::Instance.Get();
    const engine::Camera* camera = engine::Camera::Main();
    if (!v || !v->body || !camera || v->crashed) {
      frames.clear();  // a crash or a restart: flights are counted on the ride that goes on
      continue;
    }
    if (i % kSightEvery == 0 && v->rider) {
      if (levelRenderers.empty() || i % (kSightEvery * 50) == 0) {
        levelRenderers.clear();
        for (engine::MeshRenderer* r : g.scene.FindObjectsOfType<engine::MeshRenderer>())
          if (game::SightFader::MayFade(*r)) levelRenderers.emplace_back(r);
      }
      const std::string what = Hiding(levelRenderers, camera->GetTransform().Position(), v->rider->Position());
      out.sightFrames += 1;
      if (!what.empty()) {
        out.hiddenFrames += 1;
        if (out.hidden.size() < 200)
          out.hidden += " " + editionName + " " + std::to_string(level) + " x " +
                        std::to_string(static_cast<int>(v->body->Position().x)) + " " + what;
      }
    }
    frames.push_back(
        {camera->GetTransform().Position(), camera->GetTransform().Rotation(), v->body->Position(), v->inAir});
    if (v->body->Position().x >= finishX) break;
  }
  engine::Camera& camera = *engine::Camera::Main();
  const Vector3 keptPosition = camera.GetTransform().Position();
  const Quaternion keptRotation = camera.GetTransform().Rotation();
  const RiddenLine ground(GroundProfile(g.scene));
  const int lookFrames = static_cast<int>(std::lround(kLandingLook / kFrame));
  for (std::size_t i = 0; i < frames.size();) {
    if (!frames[i].inAir) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < frames.size() && frames[end].inAir) ++end;
    if (end < frames.size() && static_cast<double>(end - i) * kFrame >= kLandingLook) {
      const Vector3 landing{frames[end].chassis.x, ground.At(frames[end].chassis.x), 0.f};
      bool late = true;
      for (std::size_t k = i; k < end; ++k) {
        camera.GetTransform().SetPositionAndRotation(frames[k].cameraPosition, frames[k].cameraRotation);
        bool seen = true;
        for (Vector2 screen : kScreens) seen = seen && OnScreen(camera, landing, screen);
        out.flightFrames += 1;
        out.seenFrames += seen ? 1 : 0;
        if (!seen && static_cast<int>(end - k) <= lookFrames) late = false;
      }
      out.flights += 1;
      out.seenLate += late ? 1 : 0;
      if (!late && out.missed.size() < 200)
        out.missed +=
            " " + editionName + " " + std::to_string(level) + " x " + std::to_string(static_cast<int>(landing.x));
    }
    i = end;
  }
  camera.GetTransform().SetPositionAndRotation(keptPosition, keptRotation);
  return true;
}

}  // namespace

namespace {

int RunBench(const std::vector<std::string>& args) {
  engine::Log::SetStderr(false);
  engine::AudioDevice::OpenSilent();
  if (!args.empty()) kContent = args[0];

  TopSpeedView view;
  Landings landings;
  for (const char* setting : kSettings) {
    for (const char* vehicle : {"Bike", "Quad"}) {
      const auto edition = game::ParseEdition(std::string(vehicle) + setting);
      if (!edition) return 1;
      for (int level = 1; level <= 10; ++level) {
        if (!MeasureTopSpeed(*edition, level, view) || !MeasureLandings(*edition, level, landings)) {
          std::fprintf(stderr, "bench_view: %s%s level %d does not load\n", vehicle, setting, level);
          return 1;
        }
      }
    }
  }
  std::printf(
      "figure camera_lookahead_s = %.2f s of course ahead on screen at %.0f m/s, the worst frame of every course at "
      "1280x720 and 2400x1080\n",
      std::min(view.aheadSeconds[0], view.aheadSeconds[1]), kTopSpeed);
  std::printf("figure camera_lookahead_1280x720_s = %.2f s (%s)\n", view.aheadSeconds[0], view.worstAhead.c_str());
  std::printf("figure camera_lookahead_2400x1080_s = %.2f s\n", view.aheadSeconds[1]);
  std::printf(
      "figure camera_lookahead_short_frames = %ld at 1280x720, %ld at 2400x1080, of %ld frames under %.1f s%s\n",
      view.short_[0], view.short_[1], view.frames, kAheadGoal,
      view.shortAt.empty() ? "" : (" (where:" + view.shortAt + ")").c_str());
  std::printf("figure camera_vehicle_1280x720_px = %.0f px long at top speed, the smallest frame (%s)\n",
              view.vehiclePx[0], view.worstPx.c_str());
  std::printf("figure camera_vehicle_2400x1080_px = %.0f px\n", view.vehiclePx[1]);
  std::printf(
      "figure camera_landings_seen = %d of %d flights of the solutions, the landing on screen for the last %.1f s%s\n",
      landings.seenLate, landings.flights, kLandingLook,
      landings.missed.empty() ? "" : (" (missed:" + landings.missed + ")").c_str());
  std::printf(
      "figure camera_rider_hidden_frames = %ld of %ld frames of the solutions' rides (every 0.1 s) have the rider "
      "hidden by something of the level drawn opaque%s\n",
      landings.hiddenFrames, landings.sightFrames,
      landings.hidden.empty() ? "" : (" (first:" + landings.hidden + ")").c_str());
  std::printf("figure camera_landing_frames_seen = %.1f %% of flight frames show the landing\n",
              landings.flightFrames > 0
                  ? 100.0 * static_cast<double>(landings.seenFrames) / static_cast<double>(landings.flightFrames)
                  : 0.0);
  engine::AudioDevice::Close();
  return 0;
}

}  // namespace

bench::Program bench::Define() { return {.run = RunBench}; }
