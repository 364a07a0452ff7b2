#pragma once
#include <filesystem>
#include <string>

#include "game/flow/GameName.h"

namespace ridgerun {
/// The content folder: $RIDGERUN_CONTENT_DIR when set, else the project's content/ folder.
std::string ContentDir();
/// The folder of the tests' scripted rides (tests/game/rides of the project).
std::string RidesDir();
/// A window system is there to open a window on (X11 or Wayland).
bool HasDisplay();

/// An edition's progress store inside the data folder: <dataDir>/<edition name>/progress.db.
/// Each edition keeps its own store, because the store's keys carry no edition.
std::filesystem::path EditionStoreFile(const std::filesystem::path& dataDir, game::GameName edition);
}  // namespace ridgerun
