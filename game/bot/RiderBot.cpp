#include "game/bot/RiderBot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/NumberText.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/bot/HumanRate.h"
#include "game/contract/CourseContract.h"
#include "game/vehicle/BodyTrigger.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace game {

namespace {

constexpr float kRadToDeg = 57.2957795f;
// The keys in the order the bot's decisions move them when the rate limit leaves room for
// only some: the lean first (a landing depends on it), then the throttle, then the brake.
constexpr int kUp = 0, kDown = 1, kBack = 2, kForward = 3;
constexpr engine::Key kKeys[4] = {engine::Key::Up, engine::Key::Down, engine::Key::Left, engine::Key::Right};
constexpr int kPriority[4] = {kBack, kForward, kUp, kDown};
// A frame at the slowest frame time the runner allows is well inside this.
constexpr double kWindowMargin = 0.05;

const RiderStyle kStyles[] = {
    {1e9f, 1.f, 20.f, 25.f},   // flat out
    {14.f, 1.f, 15.f, 20.f},   // steady
    {10.f, 1.5f, 12.f, 18.f},  // careful
    {18.f, 0.6f, 25.f, 30.f},  // loose in the air
    {7.f, 1.2f, 10.f, 15.f},   // crawl
    {12.f, 1.2f, 15.f, 20.f},  // brisk
    {9.f, 1.5f, 12.f, 18.f},   // gentle
    {11.f, 0.8f, 14.f, 20.f},  // easy in the air
    {8.f, 1.3f, 10.f, 16.f},   // slow and tidy
};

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
  Motorcycle_Controller* vehicle = Motorcycle_Controller::In(&scene);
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
  if (!BodyTrigger::ReachedFinish(&scene) || vehicle->crash) return;
  engine::GameObject* finish = scene.FindWithTag(CourseContract::kFinishTag);
  if (finish && x > finish->GetTransform().Position().x - 2.f) {
    m_finished = true;
    m_finishSeconds = frameStart;
  }
}

bool RiderBot::Set(engine::InputState& input, int key, bool down, double t) {
  if (m_held[key] == down) return false;
  m_held[key] = down;
  if (down) m_pressedAt[key] = t;
  m_changes.push_back(t);
  engine::InputEvent e;
  e.type = down ? engine::InputEvent::Type::KeyDown : engine::InputEvent::Type::KeyUp;
  e.key = kKeys[key];
  input.Queue(e);
  m_script += ScriptTime(t) + (down ? " keydown " : " keyup ") + std::string(engine::KeyName(e.key)) + "\n";
  return true;
}

void RiderBot::Apply(engine::InputState& input, const Keys& want, double t) {
  // The changes of the last second, with a frame's margin so that a window the check sees never
  // holds one more than the bot counted.
  while (!m_changes.empty() && m_changes.front() <= t - 1.0 - kWindowMargin) m_changes.pop_front();
  for (int key : kPriority) {
    if (want.down[key] == m_held[key]) continue;
    if (static_cast<int>(m_changes.size()) >= kMaxKeyChangesPerSecond) return;
    if (!want.down[key] && t - m_pressedAt[key] < kMinHoldSeconds) continue;
    Set(input, key, want.down[key], t);
  }
}

RiderBot::Keys RiderBot::Decide(const engine::Scene& scene) const {
  Keys keys;
  const Motorcycle_Controller* vehicle = Motorcycle_Controller::In(&scene);
  const engine::Rigidbody* body = vehicle ? vehicle->body.Get() : nullptr;
  if (!body || m_watch.Finished()) return keys;
  const engine::Vector3 velocity = body->Velocity();
  const engine::Vector3 forward = body->GetTransform().Rotation() * engine::Vector3{1.f, 0.f, 0.f};
  const float pitchDeg = std::atan2(forward.y, forward.x) * kRadToDeg;
  const float spinDeg = body->AngularVelocity().z * kRadToDeg;  // positive: nose going up
  const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);

  // Throttle up to a little under the style's speed limit (its keys move a reaction time later,
  // while the vehicle still gathers speed) and again well under it; the brake once it runs a
  // metre a second over, until it is back near the limit (a slope or a landing can push it
  // past, and coasting alone does not bring it back).
  keys.down[kUp] = m_held[kUp] ? velocity.x < m_style.speedLimit - 0.5f : velocity.x < m_style.speedLimit - 2.f;
  keys.down[kDown] = m_held[kDown] ? velocity.x > m_style.speedLimit + 0.3f : velocity.x > m_style.speedLimit + 1.f;

  // Lean: the pitch error it wants to take out, judged where the pitch will be when its keys
  // move (the spin over the reaction time and half a look).
  const float ahead = pitchDeg + static_cast<float>(kReactionSeconds + 0.5 * kDecisionSeconds + 0.15) * spinDeg;
  float error = 0.f;  // positive: the nose should go up
  if (vehicle->inAir) {
    const float pathDeg = speed > 1.f ? std::atan2(velocity.y, std::max(0.5f, velocity.x)) * kRadToDeg : 0.f;
    // Land a touch nose-up: the rear wheel first lands softer than both at once.
    error = m_style.airGain * ((pathDeg + 5.f) - ahead);
  } else {
    const bool wheelie = vehicle->rearGround && !vehicle->frontGround;
    if (wheelie && ahead > m_style.wheelieLimitDeg)
      error = m_style.wheelieLimitDeg - ahead;
    else if (ahead < -m_style.noseDownLimitDeg)
      error = -m_style.noseDownLimitDeg - ahead;
  }
  constexpr float kDeadBand = 6.f;
  keys.down[kBack] = error > kDeadBand;
  keys.down[kForward] = error < -kDeadBand;
  return keys;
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
    Set(input, kUp, true, t);
    m_nextLook = t + kDecisionSeconds;
    return;
  }
  Motorcycle_Controller* vehicle = Motorcycle_Controller::In(&scene);
  if (!vehicle || !vehicle->body.Get() || m_watch.Crashed()) return;
  m_watch.BeforeFrame(scene, t);
  // It looks, and what it decides moves the keys a reaction time later.
  if (t + 1e-9 >= m_nextLook) {
    m_pending.emplace_back(t + kReactionSeconds, Decide(scene));
    m_nextLook = t + kDecisionSeconds;
  }
  while (!m_pending.empty() && m_pending.front().first <= t + 1e-9) {
    Apply(input, m_pending.front().second, t);
    m_pending.pop_front();
  }
}

}  // namespace game
