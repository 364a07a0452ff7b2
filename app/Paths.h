#pragma once
#include <filesystem>
#include <string>

#include "game/flow/GameName.h"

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

/// Earlier versions kept one store for every edition, <dataDir>/progress.db. When the build's
/// own edition has no store of its own yet, that store's progress becomes its start: the file
/// (and its write-ahead log) is copied into the edition's place. The old file stays as it was.
/// Returns false with `error` set when the copy cannot be made (the edition then starts afresh).
bool AdoptSharedStore(const std::filesystem::path& dataDir, game::GameName edition, std::string& error);
}  // namespace ridgerun
