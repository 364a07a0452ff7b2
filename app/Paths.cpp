#include "app/Paths.h"

#include <cstdlib>

namespace ridgerun {

std::string ContentDir() {
  const char* env = std::getenv("RIDGERUN_CONTENT_DIR");
  if (env && *env) return env;
  return RIDGERUN_DEFAULT_CONTENT_DIR;
}

}  // namespace ridgerun
