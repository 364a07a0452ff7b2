#include "game/bot/RiderBot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/NumberText.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/contract/CourseContract.h"
#include "game/vehicle/BodyTrigger.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace game {

namespace {

constexpr float kRadToDeg = 57.2957795f;
// Lean keys change at most this often, seconds: a quick player's rate, and fewer changes keep
// the solutions readable.
constexpr double kLeanChangeSeconds = 0.12;

const RiderStyle kStyles[] = {
    {1e9f, 1.f, 20.f, 25.f},   // flat out
    {14.f, 1.f, 15.f, 20.f},   // steady
    {10.f, 1.5f, 12.f, 18.f},  // careful
    {18.f, 0.6f, 25.f, 30.f},  // loose in the air
    {7.f, 1.2f, 10.f, 15.f},   // crawl
};

int KeyIndex(engine::Key k) {
  switch (k) {
    case engine::Key::Up:
      return 0;
    case engine::Key::Down:
      return 1;
    case engine::Key::Left:
      return 2;
    default:
      return 3;
  }
}

// A frame's start written so that the script applies it at that same frame: microseconds,
// rounded down (the script applies an event at the first frame starting at or after its time).
std::string ScriptTime(double t) { return engine::FormatFixed(std::floor(t * 1e6 + 1e-3) / 1e6, 6); }

}  // namespace

RiderStyle StyleNumber(int n) {
  const int count = StyleCount();
  return kStyles[((n % count) + count) % count];
}

int StyleCount() { return static_cast<int>(sizeof kStyles / sizeof kStyles[0]); }

void FinishWatch::BeforeFrame(engine::Scene& scene, double frameStart) {
  if (m_finished) return;
  Motorcycle_Controller* vehicle = Motorcycle_Controller::Instance.Get();
  engine::Rigidbody* body = vehicle ? vehicle->body.Get() : nullptr;
  if (!body) return;
  const float x = body->Position().x;
  m_farthestX = std::max(m_farthestX, x);
  if (vehicle->crash && !m_crashed) {
    m_crashed = true;
    m_crashSeconds = frameStart;
  }
  // The vehicle's body trigger met the finish gate: the run is finished as the game counts it.
  // The gate is looked up only then, not every frame.
  if (!BodyTrigger::finish || vehicle->crash) return;
  engine::GameObject* finish = scene.FindWithTag(CourseContract::kFinishTag);
  if (finish && x > finish->GetTransform().Position().x - 2.f) {
    m_finished = true;
    m_finishSeconds = frameStart;
  }
}

void RiderBot::Set(engine::InputState& input, engine::Key key, bool down, double t) {
  bool& held = m_held[KeyIndex(key)];
  if (held == down) return;
  held = down;
  engine::InputEvent e;
  e.type = down ? engine::InputEvent::Type::KeyDown : engine::InputEvent::Type::KeyUp;
  e.key = key;
  input.Queue(e);
  m_script += ScriptTime(t) + (down ? " keydown " : " keyup ") + std::string(engine::KeyName(key)) + "\n";
}

void RiderBot::BeforeFrame(engine::Scene& scene, engine::InputState& input, double t) {
  if (!m_tapped) {
    if (t + 1e-9 < m_tapSeconds) return;
    m_tapped = true;
    const engine::Vector2 centre = input.ScreenSize() * 0.5f;
    engine::InputEvent down;
    down.type = engine::InputEvent::Type::PointerDown;
    down.position = centre;
    input.Queue(down);
    engine::InputEvent up;
    up.type = engine::InputEvent::Type::PointerUp;
    up.position = centre;
    input.Queue(up);  // held back a frame by the input state, as a script's tap is
    m_script += ScriptTime(t) + " tap " + engine::FormatFixed(centre.x, 0) + " " + engine::FormatFixed(centre.y, 0) +
                "   # start the countdown\n";
    // The throttle goes down now; the keys only act from "GO", so holding it early costs nothing.
    Set(input, engine::Key::Up, true, t);
    return;
  }
  Motorcycle_Controller* vehicle = Motorcycle_Controller::Instance.Get();
  engine::Rigidbody* body = vehicle ? vehicle->body.Get() : nullptr;
  if (!body || m_watch.Finished() || m_watch.Crashed()) return;
  m_watch.BeforeFrame(scene, t);
  if (m_watch.Finished()) {
    Set(input, engine::Key::Up, false, t);
    Set(input, engine::Key::Left, false, t);
    Set(input, engine::Key::Right, false, t);
    return;
  }
  const engine::Vector3 velocity = body->Velocity();
  const engine::Vector3 forward = body->GetTransform().Rotation() * engine::Vector3{1.f, 0.f, 0.f};
  const float pitchDeg = std::atan2(forward.y, forward.x) * kRadToDeg;
  const float spinDeg = body->AngularVelocity().z * kRadToDeg;  // positive: nose going up
  const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);

  // Throttle up to the style's speed limit, the brake well above it.
  const bool tooFast = velocity.x > m_style.speedLimit;
  Set(input, engine::Key::Up, !tooFast, t);
  Set(input, engine::Key::Down, velocity.x > m_style.speedLimit + 2.f, t);

  // Lean: the pitch error it wants to take out, with the spin as damping (in the look-ahead of
  // a quarter of a second).
  float error = 0.f;  // positive: the nose should go up
  if (vehicle->inAir) {
    const float pathDeg = speed > 1.f ? std::atan2(velocity.y, std::max(0.5f, velocity.x)) * kRadToDeg : 0.f;
    // Land a touch nose-up: the rear wheel first lands softer than both at once.
    error = m_style.airGain * ((pathDeg + 5.f) - (pitchDeg + 0.25f * spinDeg));
  } else {
    const float ahead = pitchDeg + 0.25f * spinDeg;
    const bool wheelie = vehicle->rearGround && !vehicle->frontGround;
    if (wheelie && ahead > m_style.wheelieLimitDeg)
      error = m_style.wheelieLimitDeg - ahead;
    else if (ahead < -m_style.noseDownLimitDeg)
      error = -m_style.noseDownLimitDeg - ahead;
  }
  constexpr float kDeadBand = 6.f;
  const bool wantBack = error > kDeadBand, wantForward = error < -kDeadBand;
  const bool leanHeld = m_held[2] || m_held[3];
  const bool change = wantBack != m_held[2] || wantForward != m_held[3];
  if (change && (t - m_lastLeanChange >= kLeanChangeSeconds || (!wantBack && !wantForward && leanHeld))) {
    Set(input, engine::Key::Left, wantBack, t);
    Set(input, engine::Key::Right, wantForward, t);
    m_lastLeanChange = t;
  }
}

}  // namespace game
