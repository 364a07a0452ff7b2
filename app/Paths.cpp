/*
 * Finds the places on disk a run needs and tells whether a window can be opened. The content
 * folder is picked by trying sources in turn and taking the first that serves, and the version
 * text reports that same choice. A progress store's path comes from the data folder and the
 * edition, and opening the store goes through that path too, so both agree on the file.
 */
#include "app/Paths.h"

#include <cstdlib>

#include "engine/store/DataDir.h"
#include "engine/store/Store.h"
#include "game/flow/Edition.h"
#include "game/progress/ProgressKeys.h"

namespace ridgerun {

namespace {
// The folder of the running executable, from the kernel's link to it ("" where there is none).
std::filesystem::path ExecutableFolder() {
  // The error-code form does not throw when the link cannot be read; the empty path it gives makes
  // ContentDir() skip the installed folder.
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

// A folder holds the game's content when its project file is there.
bool HoldsContent(const std::filesystem::path& dir) {
  std::error_code ec;
  return std::filesystem::is_regular_file(dir / "project.json", ec);
}
}  // namespace

std::string ContentDir() {
  const char* env = std::getenv("RIDGERUN_CONTENT_DIR");
  // A variable set to nothing counts as unset. A set one is taken as it is, without looking for
  // project.json.
  if (env && *env) return env;
  const auto exeDir = ExecutableFolder();
  if (!exeDir.empty()) {
    // The ".." steps are folded as text, without touching the disk: /usr/bin/../share becomes
    // /usr/share.
    const auto installed = (exeDir / RIDGERUN_INSTALLED_CONTENT_DIR).lexically_normal();
    if (HoldsContent(installed)) return installed.string();
  }
  return RIDGERUN_DEFAULT_CONTENT_DIR;
}

std::string VersionText() {
  return std::string("ridgerun ") + RIDGERUN_VERSION + ", edition " +
         std::string(game::EditionName(game::BuildEdition())) + "\ncontent: " + ContentDir() + "\n";
}

std::string RidesDir() { return RIDGERUN_DEFAULT_RIDES_DIR; }

bool HasDisplay() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#endif
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

std::filesystem::path EditionStoreFile(const std::filesystem::path& dataDir, game::GameName edition) {
  return dataDir / std::string(game::EditionName(edition)) / std::string(engine::Store::kFileName);
}

std::unique_ptr<engine::Store> OpenEditionStore(const std::filesystem::path& dataDir, game::GameName edition) {
  std::filesystem::path earlier;
  // For another edition this path stays empty, so the old shared keys are offered to one edition's
  // store alone.
  if (edition == game::BuildEdition()) earlier = dataDir / std::string(engine::Store::kFileName);
  auto store = engine::Store::Open(EditionStoreFile(dataDir, edition), earlier);
  // Set before the store is handed out, so that no caller can save without the rules.
  store->SetMergeRules(game::ProgressKeys::MergeRule);
  return store;
}

}  // namespace ridgerun
