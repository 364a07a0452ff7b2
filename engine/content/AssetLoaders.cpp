/*
 * Keeps one process-wide table from asset kind to its loader, which registration fills and lookups
 * read, with no locking around it.
 */
#include "engine/content/AssetLoaders.h"

#include <map>

namespace engine {
namespace {
std::map<std::string, AssetLoaders::Entry, std::less<>>& Entries() {
  // Built on first use, so a static initialiser in another source file can register a loader
  // whatever order the files' statics are set up in.
  static std::map<std::string, AssetLoaders::Entry, std::less<>> entries;
  return entries;
}
}  // namespace

void AssetLoaders::Register(std::string kind, std::vector<std::string> extensions, AssetLoadFunction load) {
  Entry entry{kind, std::move(extensions), std::move(load)};
  Entries()[std::move(kind)] = std::move(entry);
}

const AssetLoaders::Entry* AssetLoaders::Find(std::string_view kind) {
  auto it = Entries().find(kind);
  return it == Entries().end() ? nullptr : &it->second;
}

std::vector<std::string> AssetLoaders::Kinds() {
  std::vector<std::string> kinds;
  for (const auto& [kind, entry] : Entries()) kinds.push_back(kind);
  return kinds;
}

void AssetLoaders::Unregister(std::string_view kind) {
  if (auto it = Entries().find(kind); it != Entries().end()) Entries().erase(it);
}

}  // namespace engine
