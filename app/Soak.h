#pragma once
// ridgerun soak: many runs of the game in one process, each a player's cycle on one course
// (ride, crash, the automatic restart at the checkpoint, the reload key, the finish), across the
// courses of every edition, with the resident memory sampled after each cycle. It fails when a
// cycle does not go as a player would see it, or when memory grows beyond a bound once every
// course has been loaded once. Under the sanitizer build every report ends the run at once.
//
// The driver runs the game scene frame by frame at a fixed frame time, as the headless runner
// does, and acts as a player: taps at the prompts, holds the throttle, presses R; the crash and
// the finish are reported the way the vehicle and the finish gate report them, so that a cycle
// does not depend on how a course is ridden.

#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "app/Options.h"
#include "engine/input/Input.h"
#include "game/flow/GameName.h"

namespace engine {
class Scene;
}
namespace game {
class MenuManager;
}

namespace ridgerun {

/// Resident memory may grow by this much from the end of the first pass over the courses to the
/// end of the run (allocator fragmentation, the store's pages), and the heap in use by this much.
inline constexpr double kSoakResidentGrowthBound = 24.0 * 1024 * 1024;
inline constexpr double kSoakHeapGrowthBound = 8.0 * 1024 * 1024;

struct SoakCourse {
  game::GameName edition;
  int level;
};

/// Every course the content offers: for each edition (or only `onlyEdition` when set), the levels
/// 1 to 10 its setting holds, editions in their order, levels in theirs.
std::vector<SoakCourse> SoakCourses(const std::string& contentDir, const std::string& onlyEdition);

/// Plays one game scene as a player would, frame by frame at a fixed frame time.
class PlayerDriver {
public:
  /// `afterFrame`, when given, runs after every frame (a drawn run presents it there).
  PlayerDriver(engine::Scene& scene, game::MenuManager& flow, double frameTime, std::function<void()> afterFrame = {})
      : m_scene(scene), m_flow(flow), m_frameTime(frameTime), m_afterFrame(std::move(afterFrame)) {}

  /// Runs frames until `done` holds (true) or `limitSeconds` of unscaled time pass (false, with
  /// `error` naming `what` was awaited).
  bool RunUntil(const std::function<bool()>& done, double limitSeconds, const std::string& what, std::string& error);
  /// Runs frames for `seconds` of unscaled time.
  void Run(double seconds);
  /// From the title into the first level as a player meets it: a tap on the title (and, when the
  /// menus show the level select, level 1 chosen there), up to "GO".
  bool EnterFromTitle(std::string& error);
  /// One cycle on level `level`: the level loaded, a tap at "Tap To Start", throttle after "GO",
  /// a crash, the crash screen's automatic restart at the checkpoint, the reload key, the finish
  /// and its finish screen.
  bool Cycle(int level, std::string& error);

private:
  void Frame();
  bool PlayRunning() const;
  bool AtTapPrompt() const;
  bool TapAndGo(std::string& error);
  void Tap();
  void SetKey(engine::Key key, bool down);

  engine::Scene& m_scene;
  game::MenuManager& m_flow;
  double m_frameTime;
  std::function<void()> m_afterFrame;
};

/// Runs the soak (`options.soakCycles` cycles over the first `options.soakCourses` courses, or
/// all); prints progress lines and `figure` lines to `out` and faults to `err`. Returns 0, 1 on a
/// failed cycle or growth beyond the bounds, 2 when there is nothing to ride.
int RunSoak(const Options& options, const std::string& contentDir, std::ostream& out, std::ostream& err);

}  // namespace ridgerun
