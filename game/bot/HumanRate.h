#pragma once
// What a person at the keys can do, and the check that an input script keeps to it. A solution
// proves a course only if a person could ride it: the rider bot keeps to these limits, and the
// test suite checks every stored solution against them.

#include <string>
#include <vector>

namespace engine {
class InputScript;
}

namespace game {

/// A person looks and decides at most this often, seconds; the script's distinct event times
/// are at least this far apart.
inline constexpr double kDecisionSeconds = 0.1;
/// The time from seeing something to a key moving, seconds (the bot acts this long after it
/// looks; a script cannot show it).
inline constexpr double kReactionSeconds = 0.15;
/// At most this many key presses and releases in any one second.
inline constexpr int kMaxKeyChangesPerSecond = 6;
/// A pressed key stays down at least this long, seconds.
inline constexpr double kMinHoldSeconds = 0.08;

/// The key work of a script: presses and releases of keys (taps and pad verbs are not counted).
struct KeyRate {
  int keyChanges = 0;
  int peakChangesPerSecond = 0;      ///< most key changes in any one second
  double shortestHold = 1e9;         ///< seconds, of a key pressed and released again
  double shortestDecisionGap = 1e9;  ///< seconds between two distinct event times
  double lastEventSeconds = 0.0;
};
KeyRate MeasureKeyRate(const engine::InputScript& script);

/// One line per breach of the limits above, "line N: what is wrong" (the first few of each kind,
/// then how many more); empty when the script keeps to them.
std::vector<std::string> HumanRateFaults(const engine::InputScript& script);

}  // namespace game
