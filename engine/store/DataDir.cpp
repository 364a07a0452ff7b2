/*
 * Chooses the folder for the game's data and creates it, as two separate steps. ResolveDataDir
 * only works out a path, and CreatePrivateFolder then makes whatever part of a path is missing.
 * Both set `error` only when they fail.
 */
#include "engine/store/DataDir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace engine {
namespace {

// An empty variable counts as unset, so a caller may read the first character unchecked. The view
// points into the environment itself, not a copy.
std::optional<std::string_view> Env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string_view(v);
}

// Works on the text alone, without resolving links: "../saves" in /home/a gives /home/saves. If
// the current folder cannot be found, the name stays relative.
std::filesystem::path Absolute(std::string_view name) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(name), ec);
  return (ec ? std::filesystem::path(name) : p).lexically_normal();
}

std::optional<std::filesystem::path> HomeFolder() {
  if (auto home = Env("HOME")) return std::filesystem::path(*home);
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr && *pw->pw_dir != '\0')
    return std::filesystem::path(pw->pw_dir);
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> ResolveDataDir(std::optional<std::string_view> flagValue, std::string& error) {
  if (flagValue) {
    if (flagValue->empty()) {
      error = "--data-dir needs a folder name, as in --data-dir /path/to/folder";
      return std::nullopt;
    }
    return Absolute(*flagValue);
  }
  if (auto dir = Env("RIDGERUN_DATA_DIR")) return Absolute(*dir);
  // The XDG base-directory rules say a relative XDG_DATA_HOME is to be ignored.
  if (auto xdg = Env("XDG_DATA_HOME"); xdg && xdg->front() == '/')
    return (std::filesystem::path(*xdg) / kDataFolderName).lexically_normal();
  if (auto home = HomeFolder()) return (*home / ".local" / "share" / kDataFolderName).lexically_normal();
  error = "no folder for the game's data: HOME is not set; set HOME or RIDGERUN_DATA_DIR, or pass --data-dir";
  return std::nullopt;
}

bool CreatePrivateFolder(const std::filesystem::path& folder, std::string& error) {
  // Walk up to the first folder that exists, then make the missing ones from the top down.
  std::vector<std::filesystem::path> missing;
  std::filesystem::path p = folder.lexically_normal();
  if (!p.empty() && !p.has_filename()) p = p.parent_path();  // "a/b/" names a/b
  while (!p.empty()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) {
        error = p.string() + " is not a folder";
        return false;
      }
      break;
    }
    // ENOTDIR means a file stands where a parent should be; climbing on reaches that file, so the
    // error names it.
    if (errno != ENOENT && errno != ENOTDIR) {
      error = "cannot use " + p.string() + ": " + std::strerror(errno);
      return false;
    }
    missing.push_back(p);
    const std::filesystem::path parent = p.parent_path();
    // The root is its own parent, so this ends the climb; a relative path ends at an empty parent
    // instead.
    if (parent == p) break;
    p = parent;
  }
  // The list runs deepest first: with only /h present, /h/a/b gives {/h/a/b, /h/a}, and mkdir
  // needs /h/a first.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot create the folder " + it->string() + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

}  // namespace engine
