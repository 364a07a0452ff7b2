#pragma once
// The naive players: fixed key patterns that look at nothing, the floor of a course's difficulty.
// A course from level 3 on must not be finished by any of them on its first life, and from level
// 5 on not within 5 minutes even with retries (scripts/naive-check.sh). Each one taps at every
// "Tap To Start", lets go of every key at a crash (so the game restarts it at the last checkpoint
// by itself) and plays its pattern again from the tap:
//
//   held               the throttle held
//   lean-back-1, -2    the throttle held, lean back for 0.3 s every 1 s or 2 s
//   lean-forward-2     the throttle held, lean forward for 0.3 s every 2 s
//   on-off-0.5 ... -3  the throttle on for half of every 0.5, 1, 1.5, 2 or 3 s, off the other half
//
// The family is a floor, not the whole of difficulty: a course they cannot finish may still be
// dull or unfair.

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "game/bot/RiderBot.h"

namespace engine {
class Scene;
}

namespace game {

struct NaivePattern {
  std::string name;
  double periodSeconds = 0.0;            ///< 0: the throttle held, no pulses
  double pulseSeconds = 0.0;             ///< the lean pulse, or the throttle's on time, in each period
  engine::Key lean = engine::Key::None;  ///< Left or Right for lean pulses; None: throttle on/off
};

/// The whole family, in the order the check plays them.
const std::vector<NaivePattern>& NaivePatterns();
/// The pattern of that name, or null.
const NaivePattern* FindNaivePattern(const std::string& name);

class NaiveRider {
public:
  /// `maxLives`: gives up when that many lives have ended in a crash (0: never).
  NaiveRider(NaivePattern pattern, int maxLives) : m_pattern(std::move(pattern)), m_maxLives(maxLives) {}

  void BeforeFrame(engine::Scene& scene, engine::InputState& input, double frameStart);

  /// Finished, or out of lives a second ago (the run can end).
  bool Done(double frameStart) const;
  bool Finished() const { return m_finished; }
  int FinishLife() const { return m_lives; }
  double FinishSeconds() const { return m_finishSeconds; }
  int Lives() const { return m_lives; }
  /// The farthest x the vehicle reached on the first life, and on any.
  float FirstLifeX() const { return m_firstLifeX; }
  float FarthestX() const { return m_farthestX; }

private:
  void Set(engine::InputState& input, int key, bool down);

  NaivePattern m_pattern;
  int m_maxLives;
  int m_lives = 0;
  bool m_waitingForPrompt = true;  ///< since the last tap, the prompt has not gone yet
  bool m_lifeEnded = false;
  double m_lifeStart = 0.0, m_lifeEndSeconds = 0.0;
  FinishWatch m_watch;
  bool m_finished = false;
  double m_finishSeconds = 0.0;
  float m_firstLifeX = -1e9f, m_farthestX = -1e9f;
  bool m_held[3] = {};  // Up, Left, Right
};

}  // namespace game
