/*
 * Builds per-level key texts and decides from a key's text alone how a save merges its value.
 */
#include "game/progress/ProgressKeys.h"

#include <algorithm>

namespace game::ProgressKeys {

std::string ForLevel(std::string_view prefix, int level) {
  std::string key(prefix);
  key += std::to_string(level);
  return key;
}

int ReadLevelMax(const engine::Store& store) {
  if (!store.Has(kLevelMax)) return 0;
  return std::max(1, store.ReadInt(kLevelMax, 1));
}

engine::Store::Merge MergeRule(std::string_view key) {
  if (key == kLevelMax) return engine::Store::Merge::Highest;
  // At least one digit must follow the prefix and nothing else may: "best7" merges as Lowest,
  // "best" and "best7x" as Latest.
  if (key.size() > kBestPrefix.size() && key.substr(0, kBestPrefix.size()) == kBestPrefix &&
      key.find_first_not_of("0123456789", kBestPrefix.size()) == std::string_view::npos)
    return engine::Store::Merge::Lowest;
  return engine::Store::Merge::Latest;
}

}  // namespace game::ProgressKeys
