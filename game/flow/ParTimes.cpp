/*
 * Looks up par times, grades runs against them and checks the par files on disk. FindParTime gets
 * the template from a resource store and asks the ParTimes on its root, whose For picks the list
 * by edition and the entry by level. A missing par travels as an empty optional, which MedalFor
 * grades as Medal::None. CheckParTimes works apart from that path, opening a store of its own for
 * each settings folder.
 */
#include "game/flow/ParTimes.h"

#include <cmath>
#include <ostream>
#include <string>

#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectStore.h"

namespace game {

namespace {

constexpr const char* kTemplateName = "ParTimes";

// Widened to double first, so the multiplication adds no float rounding of its own.
long long Milliseconds(float seconds) { return std::llround(static_cast<double>(seconds) * 1000.0); }

}  // namespace

void ParTimes::Reflect(engine::TypeBuilder<ParTimes>& t) {
  t.Field("motorbike", &ParTimes::motorbike);
  t.Field("quad", &ParTimes::quad);
}

RIDGERUN_DEFINE_COMPONENT(ParTimes)

std::optional<float> ParTimes::For(GameName edition, int level) const {
  const std::vector<float>& times = IsQuadEdition(edition) ? quad : motorbike;
  // Level 0 must be turned away here, as the index below would wrap round.
  if (level < 1 || static_cast<size_t>(level) > times.size()) return std::nullopt;
  const float par = times[static_cast<size_t>(level) - 1];
  // Written as a negation so that NaN is refused along with 0 and negatives.
  if (!(par > 0.f) || !std::isfinite(par)) return std::nullopt;
  return par;
}

Medal MedalFor(float seconds, std::optional<float> par) {
  // Beyond a billion seconds nothing is a real run or par (and the milliseconds would overflow).
  constexpr float kLongest = 1e9f;
  if (!par || !(*par > 0.f && *par <= kLongest) || !(seconds >= 0.f && seconds <= kLongest)) return Medal::None;
  // The factor 100 matches the percentages, keeping the comparison in exact integers. For a par of
  // 60 s, a run of 69 s gives 6,900,000 on both sides at 115 % and earns silver; 69.001 s gives
  // 6,900,100 and falls to bronze.
  const long long run = Milliseconds(seconds) * 100;
  const long long p = Milliseconds(*par);
  if (run <= p * kGoldPercent) return Medal::Gold;
  if (run <= p * kSilverPercent) return Medal::Silver;
  if (run <= p * kBronzePercent) return Medal::Bronze;
  return Medal::None;
}

std::optional<float> FindParTime(engine::ResourceStore& store, GameName edition, int level) {
  // Asked quietly first: most settings without solutions have no par file, which is no fault.
  std::string problem;
  if (!store.FindFile(kTemplateName, {".json"}, problem)) return std::nullopt;
  engine::Template* times = store.GetTemplate(kTemplateName);
  if (!times) return std::nullopt;
  const ParTimes* par = times->Root().GetComponent<ParTimes>();
  return par ? par->For(edition, level) : std::nullopt;
}

std::optional<float> FindParTime(const engine::Scene* scene, GameName edition, int level) {
  engine::ResourceStore* store = engine::ResourceStore::For(scene);
  return store ? FindParTime(*store, edition, level) : std::nullopt;
}

int CheckParTimes(const std::filesystem::path& contentDir, std::ostream& err) {
  int faults = 0;
  std::error_code ec;
  // With the error code, a missing settings folder gives an empty walk and 0 faults instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(contentDir / "settings", ec)) {
    const std::filesystem::path file = entry.path() / (std::string(kTemplateName) + ".json");
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    // A store holding just this folder keeps another setting's par file from being found in its
    // place.
    engine::ResourceStore store({entry.path()});
    engine::Log::SetStderr(false);
    engine::Template* t = store.GetTemplate(kTemplateName);
    engine::Log::SetStderr(true);
    if (!t) continue;
    const std::string where = engine::ResourceStore::DisplayName(file) + ": ";
    const ParTimes* par = t->Root().GetComponent<ParTimes>();
    if (!par) {
      err << where << "the template \"ParTimes\" has no ParTimes component on its root; run scripts/par-times.py\n";
      ++faults;
      continue;
    }
    for (const auto& [kind, times] : {std::pair{"motorbike", &par->motorbike}, std::pair{"quad", &par->quad}}) {
      // An overlong list counts as one fault, and its entries are still checked below.
      if (times->size() > ParTimes::kLevels) {
        err << where << kind << " has " << times->size() << " pars; a setting has " << ParTimes::kLevels
            << " levels, so give at most that many\n";
        ++faults;
      }
      for (size_t i = 0; i < times->size(); ++i)
        if ((*times)[i] < 0.f) {
          err << where << kind << " par of Level" << i + 1 << " is negative; give the seconds, or 0 for none\n";
          ++faults;
        }
    }
  }
  return faults;
}

engine::Color MedalColour(Medal medal) {
  switch (medal) {
    case Medal::Gold:
      return {1.f, 0.78f, 0.12f, 1.f};
    case Medal::Silver:
      return {0.78f, 0.8f, 0.84f, 1.f};
    case Medal::Bronze:
      return {0.8f, 0.5f, 0.24f, 1.f};
    case Medal::None:
      break;
  }
  // Zero alpha makes the disc invisible when there is no medal.
  return {1.f, 1.f, 1.f, 0.f};
}

const char* MedalName(Medal medal) {
  switch (medal) {
    case Medal::Gold:
      return "gold";
    case Medal::Silver:
      return "silver";
    case Medal::Bronze:
      return "bronze";
    case Medal::None:
      break;
  }
  return "none";
}

}  // namespace game
