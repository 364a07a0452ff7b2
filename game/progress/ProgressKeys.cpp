/*
 * Builds a level's store key by appending the decimal number to a prefix.
 */
#include "game/progress/ProgressKeys.h"

namespace game::ProgressKeys {

std::string ForLevel(std::string_view prefix, int level) {
  std::string key(prefix);
  key += std::to_string(level);
  return key;
}

}  // namespace game::ProgressKeys
