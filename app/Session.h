#pragma once
// What a run of the game sets up around its scene and keeps until exit: the progress store in the
// data folder, the sound output, the page opener's mode.

#include <memory>
#include <string>

#include "app/Options.h"

namespace engine {
class Scene;
class Store;
}  // namespace engine

namespace ridgerun {

class Session {
public:
  /// Opens the store in the folder the options name (see ResolveDataDir; a headless run without
  /// --data-dir or RIDGERUN_DATA_DIR uses a temporary folder of its own) and the sound output
  /// (the system device in a window, none headless; headless runs also only record the pages
  /// they would open). Returns nullptr with `error` set to one line when the data folder cannot
  /// be used.
  static std::unique_ptr<Session> Open(const Options& options, std::string& error);
  /// Saves and closes the store, closes the sound output.
  ~Session();

  /// Hands the progress store to `scene`'s components (the session outlives every scene).
  void HandTo(engine::Scene& scene) const;

  /// For a headless run given a data folder (--data-dir or RIDGERUN_DATA_DIR): one line saying
  /// why its store cannot be kept there (in use, unwritable, ...); empty when it is kept.
  const std::string& StoreProblem() const { return m_storeProblem; }

private:
  Session() = default;
  std::unique_ptr<engine::Store> m_store;
  std::string m_tempFolder;  // a headless run's own data folder, removed at exit
  std::string m_storeProblem;
};

}  // namespace ridgerun
