/*
 * Checks whether a recorded input script could have been played by a person. MeasureKeyRate
 * reduces the script to its extremes, while HumanRateFaults lists each breach of the limits with
 * its script line. Both walk the entries once, in order, and rely on times that do not decrease.
 */
#include "game/bot/HumanRate.h"

#include <algorithm>
#include <map>

#include "engine/core/NumberText.h"
#include "engine/input/Input.h"

namespace game {

namespace {

// Script times are frame starts written to the microsecond: a change exactly 0.1 s after the
// last may read a microsecond early.
constexpr double kSlack = 1e-5;

bool IsKeyChange(const engine::InputEvent& e) {
  return e.type == engine::InputEvent::Type::KeyDown || e.type == engine::InputEvent::Type::KeyUp;
}

// Caps one kind of breach at five lines in the shared list; Close, called after the last Add, sums
// up the rest. Seven breaches give five lines and "2 more ...".
struct Breaches {
  std::vector<std::string>& out;
  int count = 0;
  void Add(std::string line) {
    if (++count <= 5) out.push_back(std::move(line));
  }
  void Close(const char* what) {
    if (count > 5) out.push_back(std::to_string(count - 5) + " more " + what);
  }
};

std::string Ms(double seconds) { return engine::FormatFixed(seconds * 1000.0, 0) + " ms"; }

}  // namespace

KeyRate MeasureKeyRate(const engine::InputScript& script) {
  KeyRate rate;
  std::vector<double> changes;
  std::map<engine::Key, double> downAt;
  double lastTime = -1.0;
  for (const engine::InputScript::Entry& entry : script.Entries()) {
    // Entries with the same time count as one decision, so only a later time yields a gap; the
    // initial -1 keeps the first entry from being measured.
    if (lastTime >= 0.0 && entry.time > lastTime)
      rate.shortestDecisionGap = std::min(rate.shortestDecisionGap, entry.time - lastTime);
    lastTime = entry.time;
    rate.lastEventSeconds = std::max(rate.lastEventSeconds, entry.time);
    if (!IsKeyChange(entry.event)) continue;
    changes.push_back(entry.time);
    if (entry.event.type == engine::InputEvent::Type::KeyDown) {
      // emplace keeps the first press when a key goes down again before its release, so the hold
      // runs from that first press. A key not released adds no hold.
      downAt.emplace(entry.event.key, entry.time);
    } else if (auto it = downAt.find(entry.event.key); it != downAt.end()) {
      rate.shortestHold = std::min(rate.shortestHold, entry.time - it->second);
      downAt.erase(it);
    }
  }
  rate.keyChanges = static_cast<int>(changes.size());
  // Every one-second window that matters starts at a change: [t, t + 1).
  for (size_t i = 0, j = 0; i < changes.size(); ++i) {
    while (j < changes.size() && changes[j] < changes[i] + 1.0 - kSlack) ++j;
    // j is the first change outside the window and only moves forward. Changes at 0, 0.4 and 1.0 s
    // give 2, 2 and 1: the one at 1.0 s lies outside the window from 0.
    rate.peakChangesPerSecond = std::max(rate.peakChangesPerSecond, static_cast<int>(j - i));
  }
  return rate;
}

std::vector<std::string> HumanRateFaults(const engine::InputScript& script) {
  std::vector<std::string> faults;
  const auto& entries = script.Entries();
  // All three write to the same list, so their lines mix in script order and the summaries follow
  // at the end.
  Breaches quick{faults}, busy{faults}, short_{faults};
  double lastTime = -1.0;
  int lastLine = 0;
  std::map<engine::Key, const engine::InputScript::Entry*> downAt;
  size_t windowStart = 0;
  std::vector<const engine::InputScript::Entry*> changes;
  for (const engine::InputScript::Entry& entry : entries) {
    if (lastTime >= 0.0 && entry.time > lastTime && entry.time - lastTime < kDecisionSeconds - kSlack)
      quick.Add("line " + std::to_string(entry.line) + ": acts " + Ms(entry.time - lastTime) + " after line " +
                std::to_string(lastLine) + "; a person decides at most every " + Ms(kDecisionSeconds));
    // Only a later time moves the mark, so lastLine names the first line of a group of
    // simultaneous entries.
    if (entry.time > lastTime) {
      lastTime = entry.time;
      lastLine = entry.line;
    }
    if (!IsKeyChange(entry.event)) continue;
    // Added before the window is trimmed: the new change always lies within its own second, which
    // stops the trimming loop inside the vector.
    changes.push_back(&entry);
    while (changes[windowStart]->time <= entry.time - 1.0 + kSlack) ++windowStart;
    // Equality, not "greater than", adds a line only when the window holds exactly one change too
    // many; a burst that piles up further adds none.
    if (changes.size() - windowStart == kMaxKeyChangesPerSecond + 1)
      busy.Add("line " + std::to_string(entry.line) + ": " + std::to_string(kMaxKeyChangesPerSecond + 1) +
               " key changes within a second (from line " + std::to_string(changes[windowStart]->line) + "); at most " +
               std::to_string(kMaxKeyChangesPerSecond));
    if (entry.event.type == engine::InputEvent::Type::KeyDown) {
      downAt.emplace(entry.event.key, &entry);
    } else if (auto it = downAt.find(entry.event.key); it != downAt.end()) {
      // The slack lets a hold through that rounding made a microsecond short: against a limit of
      // 0.1 s, 0.099999 s passes.
      if (entry.time - it->second->time < kMinHoldSeconds - kSlack)
        short_.Add("line " + std::to_string(entry.line) + ": " + std::string(engine::KeyName(entry.event.key)) +
                   " released " + Ms(entry.time - it->second->time) + " after its press on line " +
                   std::to_string(it->second->line) + "; hold a key at least " + Ms(kMinHoldSeconds));
      downAt.erase(it);
    }
  }
  quick.Close("decisions too soon after the last");
  busy.Close("seconds with too many key changes");
  short_.Close("keys held too briefly");
  return faults;
}

}  // namespace game
