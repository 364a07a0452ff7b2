#pragma once
// `ridgerun store-dump [--data-dir DIR] [--edition NAME]`: prints an edition's progress store as
// one JSON object sorted by key, {"best1": {"type": "float", "value": 83.25}, ...}, with the
// types "int", "float" and "text". Reads only: the store and its folder are never created or
// changed.

#include <filesystem>
#include <iosfwd>
#include <optional>

#include "app/Options.h"

namespace ridgerun {

/// The progress store file of the options' edition in the data folder they name (--data-dir, else
/// RIDGERUN_DATA_DIR and the usual places); nullopt after one line on `err` when the data folder
/// cannot be worked out. Touches nothing.
std::optional<std::filesystem::path> StoreFileToRead(const Options& options, std::ostream& err);

/// Returns 0 after printing the object; 1 after one line on `err` naming the file when the store
/// is missing or damaged; 2 when the data folder cannot be worked out.
int RunStoreDump(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace ridgerun
