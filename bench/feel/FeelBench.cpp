// How the two vehicles feel to a player, measured by scripted headless rides of the real vehicle
// templates on small courses built in code: flat ground, a 30 degree ramp after a 3 m run-up,
// 2 m and 4 m drops, 3 m and 6 m gaps over a pit, a long flat. Inputs are the vehicle's flags,
// set before each frame as a player's keys would set them; frames are 1/60 s unless a figure says
// otherwise, and the physics step is the project's. Each figure prints as
//   figure feel_<vehicle>_<figure> = <value> <unit>
// and docs/development.md lists the targets the vehicles are tuned to.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/ui/TextLabel.h"
#include "game/content/GameContent.h"
#include "game/flow/FlowStates.h"
#include "game/flow/GameStart.h"
#include "game/flow/MenuManager.h"
#include "game/vehicle/Motorcycle_Controller.h"
#include "support/Bench.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// The content folder: the project's, or another one given on the command line (for trying out
// vehicle settings without touching the project's templates).
std::filesystem::path kContent = std::filesystem::path(RIDGERUN_SOURCE_DIR) / "content";
constexpr double kFrame = 1.0 / 60.0;
constexpr float kRad2Deg = engine::Mathf::kRad2Deg;

// What the rider presses in one frame.
struct Keys {
  bool throttle = false, brake = false, back = false, forward = false;
};

// One vehicle on one course built in code, in a fresh scene.
class Course {
public:
  Course(const std::string& vehicle, std::vector<Vector2> profile) : m_profile(std::move(profile)) {
    std::string error;
    m_store = game::OpenContent(kContent, &m_scene, error);
    if (!m_store) {
      std::fprintf(stderr, "bench_feel: %s\n", error.c_str());
      std::exit(1);
    }
    engine::GameObject& ground = m_scene.CreateObject("Ground");
    ground.SetTag("Ground");
    auto& collider = ground.AddComponent<engine::MeshCollider>();
    collider.SetProfile(m_profile, 8.f);
    collider.SetMaterial({.friction = 1.f, .frictionCombine = engine::PhysicsMaterialCombine::Multiply});
    m_vehicleName = vehicle;
  }
  ~Course() { engine::Layers::Reset(); }
  Course(const Course&) = delete;
  Course& operator=(const Course&) = delete;

  // The vehicle with its wheel bottoms at `at` (turned by `pitch` degrees about z, positive nose
  // up), after its start sequence, wheels released.
  void Spawn(Vector3 at, float pitch = 0.f) {
    engine::Template* t = m_store->GetTemplate(m_vehicleName);
    if (!t) {
      std::fprintf(stderr, "bench_feel: no vehicle template \"%s\"\n", m_vehicleName.c_str());
      std::exit(1);
    }
    m_scene.Instantiate(t->Root(), at, engine::Quaternion::Euler(0.f, 0.f, pitch));
    v = game::Motorcycle_Controller::Instance.Get();
    m_scene.RunFrame(0.01);
    v->UnFreezeWheels();
    if (engine::Transform* trigger = v->GetGameObject().GetTransform().Find("Chassis/BodyTrigger"))
      m_trigger = &trigger->GetGameObject();
  }
  // Every body of the vehicle moving along +x at `speed`, wheels rolling with it.
  void Launch(float speed) {
    for (engine::Rigidbody* rb : v->GetGameObject().GetComponentsInChildren<engine::Rigidbody>())
      if (!rb->IsKinematic()) rb->SetVelocity({speed, 0.f, 0.f});
    for (engine::Rigidbody* wheel : {v->frontWheel.Get(), v->rearWheel.Get()})
      wheel->SetAngularVelocity({0.f, 0.f, -speed / WheelRadius()});
  }
  // The faster-spinning wheel's spin, radians a second.
  float WheelSpin() const {
    return std::max(v->frontWheel->AngularVelocity().Magnitude(), v->rearWheel->AngularVelocity().Magnitude());
  }
  float WheelRadius() const { return v->frontWheel->GetGameObject().GetComponent<engine::SphereCollider>()->Radius(); }
  // One frame of `dt` with these keys held.
  void Frame(const Keys& k, double dt = kFrame) {
    v->accelerate = k.throttle;
    v->brake = k.brake;
    v->left = k.back;
    v->right = k.forward;
    m_scene.RunFrame(dt);
    time += dt;
    maxPitch = std::max(maxPitch, std::fabs(Pitch()));
    if (Crashed()) crashed = true;
  }
  void Run(double seconds, const std::function<Keys()>& rider, double dt = kFrame) {
    const int frames = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) Frame(rider(), dt);
  }
  // The chassis's pitch in degrees, in (-180, 180]: positive nose up.
  float Pitch() const {
    const float z = v->body->Rotation().EulerAngles().z;
    return z > 180.f ? z - 360.f : z;
  }
  float PitchRate() const { return v->body->AngularVelocity().z * kRad2Deg; }
  float X() const { return v->body->Position().x; }
  float Speed() const { return v->body->Velocity().x; }
  float FrontLift() const {
    return v->frontWheel->Position().y - WheelRadius() - GroundAt(v->frontWheel->Position().x);
  }
  // The ground's height under x (the highest profile segment there).
  float GroundAt(float x) const {
    float best = -1e9f;
    for (size_t i = 1; i < m_profile.size(); ++i) {
      const Vector2 a = m_profile[i - 1], b = m_profile[i];
      if (x < a.x || x > b.x || b.x <= a.x) continue;
      best = std::max(best, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x));
    }
    return best;
  }
  // Upside down, or the rider's crash point (where the body trigger sits) on the ground.
  bool Crashed() const {
    if (v->crash || std::fabs(Pitch()) > 100.f) return true;
    if (!m_trigger) return false;
    const Vector3 p = m_trigger->GetTransform().Position();
    return p.y < GroundAt(p.x) + 0.1f;
  }
  bool Upright() const { return !crashed && std::fabs(Pitch()) < 15.f && v->frontGround && v->rearGround; }

  game::Motorcycle_Controller* v = nullptr;
  double time = 0.0;
  float maxPitch = 0.f;
  bool crashed = false;

private:
  std::vector<Vector2> m_profile;
  engine::Scene m_scene;
  std::unique_ptr<engine::ResourceStore> m_store;
  std::string m_vehicleName;
  engine::GameObject* m_trigger = nullptr;
};

std::vector<Vector2> Flat(float length = 600.f) { return {{-30.f, 0.f}, {length, 0.f}}; }

Keys Throttle() { return {.throttle = true}; }

// Seconds from rest to 10 m/s on the throttle (99 when never).
float TimeToTen(const std::string& vehicle) {
  Course c(vehicle, Flat());
  c.Spawn({0.f, 0.f, 0.f});
  while (c.time < 10.0) {
    c.Frame(Throttle());
    if (c.Speed() >= 10.f) return static_cast<float>(c.time);
  }
  return 99.f;
}

// Speed after 10 s of throttle on the long flat.
float TopSpeed(const std::string& vehicle) {
  Course c(vehicle, Flat(1000.f));
  c.Spawn({0.f, 0.f, 0.f});
  c.Run(10.0, Throttle);
  return c.Speed();
}

// Spin after a lean held for 1 s in the air, the weaker of the two directions, degrees a second.
float AirLeanRate(const std::string& vehicle) {
  float weakest = 1e9f;
  for (bool back : {true, false}) {
    Course c(vehicle, Flat());
    c.Spawn({0.f, 40.f, 0.f});
    c.Run(1.0, [&] { return Keys{.back = back, .forward = !back}; });
    weakest = std::min(weakest, std::fabs(c.PitchRate()));
  }
  return weakest;
}

// At top speed on the throttle, a 0.1 s lean tap (back, then in a second ride forward), then 3 s
// more on the throttle: the largest pitch seen, and whether either ride ended upside down or
// with the rider on the ground.
struct Tap {
  bool flips = false;
  float maxPitch = 0.f;
};
Tap LeanTapAtTopSpeed(const std::string& vehicle) {
  Tap tap;
  for (bool back : {true, false}) {
    Course c(vehicle, Flat(1000.f));
    c.Spawn({0.f, 0.f, 0.f});
    c.Run(10.0, Throttle);
    c.maxPitch = 0.f;
    c.Run(0.1, [&] { return Keys{.throttle = true, .back = back, .forward = !back}; });
    c.Run(3.0, Throttle);
    tap.flips = tap.flips || c.crashed;
    tap.maxPitch = std::max(tap.maxPitch, c.maxPitch);
  }
  return tap;
}

// The lowest speed (m/s, in steps of 1) at which throttle held to that speed plus lean back
// lifts the front wheel 0.3 m within 1.5 s.
float WheelieLiftSpeed(const std::string& vehicle) {
  for (float speed = 3.f; speed <= 16.f; speed += 1.f) {
    Course c(vehicle, Flat());
    c.Spawn({0.f, 0.f, 0.f});
    c.Launch(speed);
    bool lifted = false;
    while (c.time < 1.5 && !lifted && !c.crashed) {
      c.Frame({.throttle = c.Speed() < speed, .back = true});
      lifted = c.FrontLift() > 0.3f;
    }
    if (lifted && !c.crashed) return speed;
  }
  return 99.f;
}

// A simple closed-loop wheelie rider: every 0.1 s it looks at the pitch (plus `lead` seconds of
// its rate) and the speed, and keys with some hysteresis as a player does: lean back from 5
// degrees below `centre` until 5 above it, lean forward from 15 above until 5 above, throttle
// while under `speed` and below `centre` (the throttle lifts the nose) until 5 above it. Like a
// player it changes keys at most 5 times in any second: a wanted change waits while the last
// second already holds 5 (the lean comes first). A setting holds when the front wheel stays off
// the ground, without a crash, for 8 s on end within 16 s.
bool HoldsWheelie(const std::string& vehicle, float centre, float speed, float lead) {
  Course c(vehicle, Flat(1000.f));
  c.Spawn({0.f, 0.f, 0.f});
  Keys keys;
  std::vector<double> changes;
  double nextLook = 0.0, upSince = -1.0;
  auto change = [&](bool& key, bool want) {
    if (key == want) return;
    std::erase_if(changes, [&](double t) { return t <= c.time - 1.0; });
    if (changes.size() >= 5) return;
    key = want;
    changes.push_back(c.time);
  };
  while (c.time < 16.0 && !c.crashed) {
    if (c.time >= nextLook) {
      nextLook += 0.1;
      const float seen = c.Pitch() + lead * c.PitchRate();
      const auto hold = [](bool now, bool on, bool off) { return on || (now && !off); };
      const bool below = seen < centre - 5.f;
      const bool above = seen > centre + 5.f;
      const bool far = seen > centre + 15.f;
      const bool fast = c.Speed() >= speed;
      change(keys.back, hold(keys.back, below, above));
      change(keys.forward, hold(keys.forward, far, !above));
      change(keys.throttle, hold(keys.throttle, !fast && seen < centre, fast || above));
    }
    c.Frame(keys);
    const bool up = c.FrontLift() > 0.05f && !c.v->frontGround;
    if (!up) upSince = -1.0;
    if (up && upSince < 0.0) upSince = c.time;
    if (up && c.time - upSince >= 8.0) return true;
  }
  return false;
}

float WheelieShare(const std::string& vehicle) {
  int held = 0, tried = 0;
  for (float centre : {25.f, 35.f, 45.f})
    for (float speed : {8.f, 12.f, 16.f, 20.f})
      for (float lead : {0.1f, 0.25f, 0.4f}) {
        ++tried;
        held += HoldsWheelie(vehicle, centre, speed, lead) ? 1 : 0;
      }
  return 100.f * static_cast<float>(held) / static_cast<float>(tried);
}

// A gap of `width` metres over an 8 m pit after a flat run-up, landing at the same height, ridden
// from rest on the throttle. With `timedLean` the rider presses one lean key once: lean back
// from take-off until the nose is 8 degrees up (at most 0.5 s), so that the front wheel clears
// the far lip. Take-off is the front wheel passing the lip: the lean then pitches the chassis up
// about the rear wheel while it still rolls on the lip, as a player pops the front over a gap.
// Cleared: never crashed, and upright on both wheels on the far side within 2 s of
// passing 10 m beyond the gap.
bool ClearsGap(const std::string& vehicle, float runUp, float width, bool timedLean) {
  const float edge = runUp;
  Course c(vehicle, {{-30.f, 0.f},
                     {edge, 0.f},
                     {edge + 0.01f, -8.f},
                     {edge + width - 0.01f, -8.f},
                     {edge + width, 0.f},
                     {edge + width + 200.f, 0.f}});
  c.Spawn({0.f, 0.f, 0.f});
  bool pressed = false, released = false;
  double leanUntil = 0.0;
  while (c.time < 20.0 && !c.crashed && c.X() < edge + width + 10.f) {
    Keys k = Throttle();
    if (timedLean && !pressed && c.v->frontWheel->Position().x > edge) {
      pressed = true;
      leanUntil = c.time + 0.5;
    }
    released = released || (pressed && (c.time >= leanUntil || c.Pitch() >= 8.f));
    k.back = pressed && !released;
    c.Frame(k);
  }
  if (c.crashed || c.X() < edge + width + 10.f) return false;
  for (double t = 0.0; t < 2.0 && !c.crashed; t += kFrame) {
    c.Frame(Throttle());
    if (c.Upright() && c.v->body->Position().y > 0.f) return true;
  }
  return false;
}

int GapsCleared(const std::string& vehicle, float width, bool timedLean) {
  int cleared = 0;
  for (int i = 0; i < 10; ++i) cleared += ClearsGap(vehicle, 15.f + 2.5f * static_cast<float>(i), width, timedLean);
  return cleared;
}

// Metres from 10 m/s to a stop on the brake (99 when it never stops within 10 s).
float BrakingDistance(const std::string& vehicle) {
  Course c(vehicle, Flat());
  c.Spawn({0.f, 0.f, 0.f});
  while (c.Speed() < 10.f && c.time < 10.0) c.Frame(Throttle());
  const float from = c.X();
  for (double t = 0.0; t < 10.0; t += kFrame) {
    c.Frame({.brake = true});
    if (c.Speed() <= 0.f) return c.X() - from;
  }
  return 99.f;
}

// Mean acceleration on the throttle from 10 to 20 m/s, metres a second squared (0 when 20 m/s is
// never reached within 10 s).
float AccelTenToTwenty(const std::string& vehicle) {
  Course c(vehicle, Flat(1000.f));
  c.Spawn({0.f, 0.f, 0.f});
  double at10 = -1.0;
  while (c.time < 10.0) {
    c.Frame(Throttle());
    if (at10 < 0.0 && c.Speed() >= 10.f) at10 = c.time;
    if (c.Speed() >= 20.f) return static_cast<float>(10.0 / (c.time - at10));
  }
  return 0.f;
}

// From top speed (10 s of throttle) on the flat, the throttle let go and the brake held at once:
// the seconds until both wheels spin slower than the brake's reach (half the drive limit), and
// the metres until the vehicle stands (99 when not within 15 s).
struct Stop {
  float toBrakeSeconds = 99.f;
  float metres = 99.f;
};
Stop StopFromTopSpeed(const std::string& vehicle) {
  Course c(vehicle, Flat(1500.f));
  c.Spawn({0.f, 0.f, 0.f});
  c.Run(10.0, Throttle);
  Stop stop;
  const float from = c.X();
  const double released = c.time;
  while (c.time < released + 15.0) {
    c.Frame({.brake = true});
    if (stop.toBrakeSeconds > 98.f && c.WheelSpin() < 0.5f * c.v->speed * c.v->BoostAmount())
      stop.toBrakeSeconds = static_cast<float>(c.time - released);
    if (c.Speed() <= 0.f) {
      stop.metres = c.X() - from;
      break;
    }
  }
  return stop;
}

// Off a 4 m drop at 10 m/s with the chassis turned `pitch` degrees (negative: nose down), no key
// held: whether the vehicle crashed (the game's own crash, the rider's body on the ground) within
// 3 s of leaving.
bool CrashesLanding(const std::string& vehicle, float pitch) {
  Course c(vehicle, Flat());
  // The template's origin is at its wheel bottoms; turned nose down, the front wheel hangs lower.
  const float frontBelow = std::max(0.f, 0.65f * std::sin(-pitch * engine::Mathf::kDeg2Rad));
  c.Spawn({0.f, 4.f + frontBelow, 0.f}, pitch);
  c.Launch(10.f);
  c.Run(3.0, [] { return Keys{}; });
  return c.v->crash;
}

// Off a drop of `height` metres at `speed` on the throttle, leaning back in the air while the
// nose points down; landed: upright 4 s later, never crashed.
bool LandsDrop(const std::string& vehicle, float height, float speed) {
  Course c(vehicle, {{-30.f, height}, {4.f, height}, {4.01f, 0.f}, {600.f, 0.f}});
  c.Spawn({0.f, height, 0.f});
  c.Launch(speed);
  c.Run(4.0, [&] { return Keys{.throttle = true, .back = c.v->inAir && c.Pitch() < -5.f}; });
  return c.Upright();
}

const float kDropSpeeds[] = {7.f, 10.f, 13.f, 16.f, 19.f, 22.f, 24.f};

int DropsLanded(const std::string& vehicle, float height) {
  int landed = 0;
  for (float speed : kDropSpeeds) landed += LandsDrop(vehicle, height, speed) ? 1 : 0;
  return landed;
}

// A ramp ride (30 degrees after a 3 m run-up, 3 m high) on the throttle: past its top within
// 6 s, and the largest pitch on the way.
struct Climb {
  bool climbed = false;
  float maxPitch = 0.f;
};
Climb ClimbsRamp(const std::string& vehicle) {
  const float top = 3.f + 3.f / std::tan(30.f * engine::Mathf::kDeg2Rad);
  Course c(vehicle, {{-30.f, 0.f}, {3.f, 0.f}, {top, 3.f}, {300.f, 3.f}});
  c.Spawn({0.f, 0.f, 0.f});
  while (c.time < 6.0 && c.X() < top + 3.f && !c.crashed) c.Frame(Throttle());
  return {!c.crashed && c.X() >= top + 3.f, c.maxPitch};
}

// The same timed script at 30, 60 and 144 frames a second over flat ground and a 2 m drop:
// throttle, a lean back, the brake, throttle again. The spread of where the chassis is after 8 s,
// as a share of the mean distance.
float FrameRateSpread(const std::string& vehicle) {
  std::vector<float> reached;
  for (double fps : {30.0, 60.0, 144.0}) {
    Course c(vehicle, {{-30.f, 2.f}, {40.f, 2.f}, {40.01f, 0.f}, {600.f, 0.f}});
    c.Spawn({0.f, 2.f, 0.f});
    c.Run(
        8.0,
        [&] {
          const double t = c.time;
          Keys k;
          k.throttle = t < 4.0 || t >= 5.5;
          k.back = t >= 1.5 && t < 1.8;
          k.brake = t >= 4.0 && t < 5.5;
          return k;
        },
        1.0 / fps);
    reached.push_back(c.X());
  }
  const float lo = *std::min_element(reached.begin(), reached.end());
  const float hi = *std::max_element(reached.begin(), reached.end());
  float mean = 0.f;
  for (float x : reached) mean += x / static_cast<float>(reached.size());
  return 100.f * (hi - lo) / std::max(mean, 1e-3f);
}

// Through the whole game (level 1 of the coast, loaded, tapped and counted down as a player
// does): the throttle key goes down at the start of a frame; how many frames pass before the
// front wheel gets its first drive impulse (0: in the physics steps of that same frame). -1 when
// the game never gets to play.
int InputLatencyFrames() {
  auto progress = engine::Store::OpenInMemory();
  engine::Scene scene;
  std::string error;
  auto store = game::OpenContent(kContent, &scene, error);
  game::MenuManager* flow = store ? game::LoadGameScene(scene, *store, game::GameName::BikeCoast, error) : nullptr;
  if (!flow) {
    std::fprintf(stderr, "bench_feel: %s\n", error.c_str());
    return -1;
  }
  game::StartRide(*flow, 1);
  const auto prompt = [&] { return flow->_LoadingLabel && flow->_LoadingLabel->GetText() == "Tap To Start"; };
  for (int i = 0; i < 600 && !prompt(); ++i) scene.RunFrame(kFrame);
  scene.Input().Queue({engine::InputEvent::Type::PointerDown, engine::Key::None, 0, {640.f, 360.f}});
  scene.Input().Queue({engine::InputEvent::Type::PointerUp, engine::Key::None, 0, {640.f, 360.f}});
  for (int i = 0; i < 600 && flow->State() != game::FlowState::Playing; ++i) scene.RunFrame(kFrame);
  for (int i = 0; i < 10; ++i) scene.RunFrame(kFrame);
  game::Motorcycle_Controller* v = game::Motorcycle_Controller::Instance.Get();
  if (flow->State() != game::FlowState::Playing || !v) return -1;
  const float before = v->frontWheel->AngularVelocity().z;
  scene.Input().Queue({engine::InputEvent::Type::KeyDown, engine::Key::Up, 0, {}});
  for (int frames = 0; frames < 10; ++frames) {
    scene.RunFrame(kFrame);
    if (v->frontWheel->AngularVelocity().z < before - 1.f) return frames;
  }
  return -1;
}

void Measure(const std::string& vehicle, const char* name) {
  auto figure = [&](const char* what, double value, const char* unit) {
    std::printf("figure feel_%s_%s = %.2f %s\n", name, what, value, unit);
    std::fflush(stdout);
  };
  figure("zero_to_10", TimeToTen(vehicle), "s");
  figure("top_speed", TopSpeed(vehicle), "m/s");
  figure("air_lean_rate", AirLeanRate(vehicle), "deg/s");
  const Tap tap = LeanTapAtTopSpeed(vehicle);
  figure("tap_flips", tap.flips ? 1 : 0, "(1: a 0.1 s lean tap at top speed flips it)");
  figure("tap_max_pitch", tap.maxPitch, "deg");
  figure("wheelie_share", WheelieShare(vehicle), "% of 36 rider settings");
  figure("wheelie_lift_speed", WheelieLiftSpeed(vehicle), "m/s");
  figure("gap3_cleared", GapsCleared(vehicle, 3.f, false), "of 10 run-ups, throttle only");
  figure("gap6_cleared", GapsCleared(vehicle, 6.f, true), "of 10 run-ups, one timed lean");
  figure("braking_distance", BrakingDistance(vehicle), "m from 10 m/s");
  figure("accel_10_to_20", AccelTenToTwenty(vehicle), "m/s2 mean on the throttle");
  const Stop stop = StopFromTopSpeed(vehicle);
  figure("coast_to_brake_s", stop.toBrakeSeconds, "s from top speed until the brake acts");
  figure("stop_from_top_speed_m", stop.metres, "m, throttle let go and brake held at top speed");
  figure("nose_landing_crashes", CrashesLanding(vehicle, -35.f) ? 1 : 0,
         "(1: a 35 degree nose-down landing off a 4 m drop at 10 m/s crashes)");
  figure("level_landing_crashes", CrashesLanding(vehicle, 0.f) ? 1 : 0, "(1: the same drop landed level crashes)");
  figure("drop2_landed", DropsLanded(vehicle, 2.f), "of 7 speeds, 7-24 m/s");
  figure("drop4_landed", DropsLanded(vehicle, 4.f), "of 7 speeds, 7-24 m/s");
  const Climb climb = ClimbsRamp(vehicle);
  figure("ramp30_climbed", climb.climbed ? 1 : 0, "(1: climbed from a 3 m run-up)");
  figure("ramp30_max_pitch", climb.maxPitch, "deg");
  figure("framerate_spread", FrameRateSpread(vehicle), "% of the distance at 30/60/144 fps");
}

}  // namespace

namespace {

int RunBench(const std::vector<std::string>& args) {
  engine::Log::SetStderr(false);
  engine::AudioDevice::OpenSilent();
  // bench_feel [Moto|Quad|all] [CONTENT_DIR]: one vehicle only; another content folder.
  const std::string only = !args.empty() && args[0] != "all" ? args[0] : "";
  if (args.size() > 1) kContent = args[1];
  if (only.empty() || only == "Moto") Measure("Moto", "moto");
  if (only.empty() || only == "Quad") Measure("Quad", "quad");
  if (only.empty())
    std::printf("figure input_latency_frames = %d frames from a key going down to its first physics step\n",
                InputLatencyFrames());
  engine::AudioDevice::Close();
  return 0;
}

}  // namespace

bench::Program bench::Define() { return {.run = RunBench}; }
