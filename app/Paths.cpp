#include "app/Paths.h"

#include <cstdlib>

#include "engine/store/Store.h"
#include "game/flow/Edition.h"

namespace ridgerun {

std::string ContentDir() {
  const char* env = std::getenv("RIDGERUN_CONTENT_DIR");
  if (env && *env) return env;
  return RIDGERUN_DEFAULT_CONTENT_DIR;
}

std::string RidesDir() { return RIDGERUN_DEFAULT_RIDES_DIR; }

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

std::filesystem::path EditionStoreFile(const std::filesystem::path& dataDir, game::GameName edition) {
  return dataDir / std::string(game::EditionName(edition)) / std::string(engine::Store::kFileName);
}

}  // namespace ridgerun
