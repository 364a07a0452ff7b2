#pragma once
// Par times and medals. Each setting's folder may hold a template "ParTimes" whose root carries
// a ParTimes component: for each vehicle kind, the par time of levels 1 to 10 in seconds, as
// the course's stored solution rides it from "GO" to the finish (`scripts/par-times.py` writes
// the file from the solutions). A run at or under par earns gold, within 115 % of par silver,
// within 140 % bronze; a slower run, or a course without a par, earns no medal.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <vector>

#include "engine/core/Color.h"
#include "engine/scene/Behaviour.h"
#include "game/flow/GameName.h"

namespace engine {
class ResourceStore;
}

namespace game {

class ParTimes : public engine::Behaviour {
  RIDGERUN_COMPONENT(ParTimes, engine::Behaviour)

public:
  /// Par of levels 1, 2, ... in seconds for the motorbike edition; 0 (or a missing entry): none.
  std::vector<float> motorbike;
  /// The same for the quad-bike edition.
  std::vector<float> quad;

  static void Reflect(engine::TypeBuilder<ParTimes>& t);

  /// Most levels a setting has.
  static constexpr size_t kLevels = 10;

  /// The par of `level` for `edition`'s vehicle kind, or nullopt without one.
  std::optional<float> For(GameName edition, int level) const;
};

enum class Medal { None, Bronze, Silver, Gold };

/// Medal bands as percentages of par: at or under each, that medal.
inline constexpr int kGoldPercent = 100;
inline constexpr int kSilverPercent = 115;
inline constexpr int kBronzePercent = 140;

/// The medal for a run of `seconds` against `par`. Both are compared in whole milliseconds,
/// rounded as the time read-out rounds them, so a run showing the par's time earns gold.
Medal MedalFor(float seconds, std::optional<float> par);

/// The par of `level` for `edition` from the template "ParTimes" that `store` offers (the
/// edition's setting folder first); nullopt when there is no such template, it carries no
/// ParTimes, or it has no par for that level.
std::optional<float> FindParTime(engine::ResourceStore& store, GameName edition, int level);
/// The same from the resource store of `scene` (ResourceStore::For); nullopt without one.
std::optional<float> FindParTime(const engine::Scene* scene, GameName edition, int level);

/// The content check of the par files: every `contentDir`/settings/<setting>/ParTimes.json must
/// carry a ParTimes on its root with at most ten pars per vehicle kind, none negative. Writes one
/// line per fault to `err`, naming the file and what to do, and returns the number of faults.
/// Files that do not load are left to the content check, which reports those.
int CheckParTimes(const std::filesystem::path& contentDir, std::ostream& err);

/// The disc's tint for a medal (None: clear).
engine::Color MedalColour(Medal medal);

/// "gold", "silver", "bronze" or "none".
const char* MedalName(Medal medal);

}  // namespace game
