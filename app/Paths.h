#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "game/flow/GameName.h"

namespace engine {
class Store;
}

namespace ridgerun {
/// The content folder: $RIDGERUN_CONTENT_DIR when set; else, for an installed game, the content
/// installed beside the executable (<prefix>/share/ridgerun/content for <prefix>/bin/ridgerun);
/// else the content/ folder of the source tree the game was built from.
std::string ContentDir();
/// What `ridgerun --version` prints: "ridgerun 0.1, edition QuadCoast" and the content folder the
/// game reads ("content: /usr/share/ridgerun/content"), each on a line of its own.
std::string VersionText();
/// The folder of the tests' scripted rides (tests/game/rides of the project).
std::string RidesDir();
/// A window system is there to open a window on (X11 or Wayland).
bool HasDisplay();

/// An edition's progress store inside the data folder: <dataDir>/<edition name>/progress.db.
/// Each edition keeps its own store, because the store's keys carry no edition.
std::filesystem::path EditionStoreFile(const std::filesystem::path& dataDir, game::GameName edition);

/// Opens an edition's progress store in the data folder, with the game's merge rules (a best
/// time only goes down, "levelMax" only up, whatever another copy of the game saved meanwhile).
/// Earlier versions kept one store for every edition, <dataDir>/progress.db: the build's own
/// edition's store, when it is created, starts with that store's keys (the old file stays as it
/// was). A creation that fails leaves no store behind, so the next start adopts again.
std::unique_ptr<engine::Store> OpenEditionStore(const std::filesystem::path& dataDir, game::GameName edition);
}  // namespace ridgerun
