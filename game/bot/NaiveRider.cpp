/*
 * Rides a course by a fixed key pattern, one life after another. Each life starts with a tap on
 * the start prompt and ends when the finish watch reports a finish or the vehicle has crashed.
 * Between the two, the time since the tap alone decides which keys are down. BeforeFrame has to
 * run ahead of each frame, with start times on the same clock that Done is given.
 */
#include "game/bot/NaiveRider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/TextLabel.h"
#include "game/flow/MenuManager.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace game {

namespace {

// The indices are shared with m_held and with the numbers passed to Set: 0 throttle, 1 lean back,
// 2 lean forward.
constexpr engine::Key kKeys[3] = {engine::Key::Up, engine::Key::Left, engine::Key::Right};
constexpr double kLeanPulseSeconds = 0.3;

bool TapPromptShown(const engine::Scene& scene) {
  const MenuManager* flow = MenuManager::In(&scene);
  const engine::TextLabel* label = flow ? flow->_LoadingLabel.Get() : nullptr;
  return label && label->GetGameObject().ActiveInHierarchy() && label->GetText() == "Tap To Start";
}

}  // namespace

const std::vector<NaivePattern>& NaivePatterns() {
  static const std::vector<NaivePattern> patterns = {
      {"held", 0.0, 0.0, engine::Key::None},
      {"lean-back-1", 1.0, kLeanPulseSeconds, engine::Key::Left},
      {"lean-back-2", 2.0, kLeanPulseSeconds, engine::Key::Left},
      {"lean-forward-2", 2.0, kLeanPulseSeconds, engine::Key::Right},
      {"on-off-0.5", 0.5, 0.25, engine::Key::None},
      {"on-off-1", 1.0, 0.5, engine::Key::None},
      {"on-off-1.5", 1.5, 0.75, engine::Key::None},
      {"on-off-2", 2.0, 1.0, engine::Key::None},
      {"on-off-3", 3.0, 1.5, engine::Key::None},
  };
  return patterns;
}

// The pointer leads into the static list, so it stays valid after the call.
const NaivePattern* FindNaivePattern(const std::string& name) {
  for (const NaivePattern& p : NaivePatterns())
    if (p.name == name) return &p;
  return nullptr;
}

// Queues an event only when the key's state changes, so the pattern can ask for the same state
// every frame.
void NaiveRider::Set(engine::InputState& input, int key, bool down) {
  if (m_held[key] == down) return;
  m_held[key] = down;
  engine::InputEvent e;
  e.type = down ? engine::InputEvent::Type::KeyDown : engine::InputEvent::Type::KeyUp;
  e.key = kKeys[key];
  input.Queue(e);
}

bool NaiveRider::Done(double frameStart) const {
  if (m_finished) return frameStart > m_finishSeconds + 1.0;
  // m_lives goes up at the tap, so the last life is still being ridden until m_lifeEnded is set.
  return m_maxLives > 0 && m_lives >= m_maxLives && m_lifeEnded && frameStart > m_lifeEndSeconds + 1.0;
}

void NaiveRider::BeforeFrame(engine::Scene& scene, engine::InputState& input, double t) {
  if (m_finished || (m_maxLives > 0 && m_lives >= m_maxLives && m_lifeEnded)) return;
  if (TapPromptShown(scene)) {
    if (m_waitingForPrompt && m_lives > 0) return;  // this prompt was tapped already
    const engine::Vector2 centre = input.ScreenSize() * 0.5f;
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::PointerDown;
    e.position = centre;
    input.Queue(e);
    e.type = engine::InputEvent::Type::PointerUp;
    input.Queue(e);
    ++m_lives;
    m_waitingForPrompt = true;
    m_lifeEnded = false;
    m_lifeStart = t;
    // A fresh watch drops the last life's crash and farthest x; m_farthestX keeps the best over
    // all lives.
    m_watch = FinishWatch{};
    return;
  }
  m_waitingForPrompt = false;
  Motorcycle_Controller* vehicle = Motorcycle_Controller::In(&scene);
  if (m_lives == 0 || m_lifeEnded || !vehicle || !vehicle->body.Get()) return;
  m_watch.BeforeFrame(scene, t);
  if (m_lives == 1) m_firstLifeX = std::max(m_firstLifeX, m_watch.FarthestX());
  m_farthestX = std::max(m_farthestX, m_watch.FarthestX());
  if (m_watch.Finished() || vehicle->crash) {
    // Every key let go: a key held through the crash screen would stop its restart.
    for (int k = 0; k < 3; ++k) Set(input, k, false);
    m_finished = m_watch.Finished();
    m_finishSeconds = t;
    m_lifeEnded = true;
    m_lifeEndSeconds = t;
    return;
  }
  // With on-off-1.5, 4 s after the tap, the phase is 1.0, past the 0.75 s pulse, so the throttle
  // is up.
  const double phase = m_pattern.periodSeconds > 0.0 ? std::fmod(t - m_lifeStart, m_pattern.periodSeconds) : 0.0;
  if (m_pattern.periodSeconds <= 0.0) {
    Set(input, 0, true);
  } else if (m_pattern.lean == engine::Key::None) {
    Set(input, 0, phase < m_pattern.pulseSeconds);
  } else {
    Set(input, 0, true);
    Set(input, m_pattern.lean == engine::Key::Left ? 1 : 2, phase < m_pattern.pulseSeconds);
  }
}

}  // namespace game
