#pragma once
// A rider that plays a course by itself, for finding and refreshing the courses' solutions. It
// plays at a person's rate (HumanRate.h): it looks at the vehicle every 0.1 s, its keys move a
// reaction time after it looked, it changes keys at most 6 times in any second and holds every key
// at least 80 ms. Every key it presses is written down as an input script, so that the run it
// played replays exactly from that script at the same frame time.
//
// It taps to start the countdown at a set time, then rides: throttle up to a speed limit, off
// above it and the brake well above it; in the air it leans to bring the chassis parallel to its
// flight path so that both wheels land together; on the ground it leans against a wheelie that
// goes too far or a nose that digs in. Its style (speed limit, lean gains) is one of a few
// presets, tried in turn by the solution finder until one reaches the finish.

#include <deque>
#include <string>

#include "engine/input/Input.h"

namespace engine {
class Scene;
}

namespace game {

/// The settings of one way of riding.
struct RiderStyle {
  float speedLimit = 1e9f;        ///< m/s; above it the bot lets go of the throttle and brakes
  float airGain = 1.f;            ///< how hard it leans to fix a pitch error in the air
  float wheelieLimitDeg = 20.f;   ///< on the ground, the most nose-up pitch it lets through
  float noseDownLimitDeg = 25.f;  ///< on the ground, the most nose-down pitch before leaning back
};

/// The styles the solution finder tries, in order; Style(n) for n past the last wraps around.
RiderStyle StyleNumber(int n);
int StyleCount();

/// Watches for the vehicle passing the finish gate: the check of every solution's replay, and the
/// bot's own end of a run.
class FinishWatch {
public:
  /// Looks at the state the last frame left; call before each frame with its start time.
  void BeforeFrame(engine::Scene& scene, double frameStart);
  bool Finished() const { return m_finished; }
  double FinishSeconds() const { return m_finishSeconds; }
  /// The farthest x the vehicle's body reached, metres (for "did not finish" messages).
  float FarthestX() const { return m_farthestX; }
  /// The vehicle crashed (before finishing), and when.
  bool Crashed() const { return m_crashed; }
  double CrashSeconds() const { return m_crashSeconds; }

private:
  bool m_crashed = false;
  double m_crashSeconds = 0.0;
  bool m_finished = false;
  double m_finishSeconds = 0.0;
  float m_farthestX = -1e9f;
};

class RiderBot {
public:
  /// `tapSeconds`: when it taps the screen to start the countdown; `style`: how it rides.
  RiderBot(double tapSeconds, RiderStyle style) : m_tapSeconds(tapSeconds), m_style(style) {}

  /// Decides the keys for the frame that starts at `frameStart` (unscaled seconds) from the state
  /// left by the frame before, queues the changes on `input` and writes them down.
  void BeforeFrame(engine::Scene& scene, engine::InputState& input, double frameStart);

  /// The script of every event queued so far, in the runner's script format.
  const std::string& Script() const { return m_script; }
  /// The vehicle has passed the finish gate.
  bool Finished() const { return m_watch.Finished(); }
  const FinishWatch& Watch() const { return m_watch; }

private:
  /// The keys it wants down: Up, Down, Left (lean back), Right (lean forward).
  struct Keys {
    bool down[4] = {};
  };
  Keys Decide(const engine::Scene& scene) const;
  /// Moves the keys toward `want` as far as the limits allow at `t`.
  void Apply(engine::InputState& input, const Keys& want, double t);
  bool Set(engine::InputState& input, int key, bool down, double t);

  double m_tapSeconds;
  RiderStyle m_style;
  bool m_tapped = false;
  FinishWatch m_watch;
  bool m_held[4] = {};
  double m_pressedAt[4] = {};
  double m_nextLook = 0.0;
  std::deque<std::pair<double, Keys>> m_pending;  ///< decisions waiting out the reaction time
  std::deque<double> m_changes;                   ///< times of the key changes in the last second
  std::string m_script;
};

}  // namespace game
