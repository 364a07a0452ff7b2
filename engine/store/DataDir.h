#pragma once
// Where the game keeps the files that outlive a run (the progress store).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Name of the game's folder inside the user's data folder.
inline constexpr std::string_view kDataFolderName = "ridgerun";

/// The folder for the game's data, in this order of preference:
///  1. `flagValue`, the value of the `--data-dir` flag, when the flag was given;
///  2. the RIDGERUN_DATA_DIR environment variable, when set and not empty;
///  3. $XDG_DATA_HOME/ridgerun, when XDG_DATA_HOME is an absolute path;
///  4. $HOME/.local/share/ridgerun (the home folder from the user database when HOME is unset).
/// Folders named by the flag or RIDGERUN_DATA_DIR are used as they are (no "ridgerun" is added);
/// relative names are taken from the current folder. Nothing is created here (see
/// CreatePrivateFolder). Returns nullopt and sets `error` to one line saying what to do when the
/// flag's value is empty or no home folder can be found.
[[nodiscard]] std::optional<std::filesystem::path> ResolveDataDir(std::optional<std::string_view> flagValue,
                                                                  std::string& error);

/// Creates `folder` and any missing parent folders, each new one readable only by the user
/// (0700); folders that already exist are left as they are. Returns false and sets `error` when
/// a folder cannot be made or the path names something that is not a folder.
[[nodiscard]] bool CreatePrivateFolder(const std::filesystem::path& folder, std::string& error);

}  // namespace engine
