// Feeds arbitrary bytes to the progress store as its file and its write-ahead log, as a damaged
// or foreign file on disk, or a log torn or flipped, would be: the first two bytes say how many
// of the rest are the file, the others are the log. Opening never crashes; a file it cannot use
// is moved aside (never deleted); a store that keeps its file holds what a read-only look at the
// same bytes found; and what is written and saved reads back the same after reopening.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/core/Log.h"
#include "engine/store/Store.h"

namespace {

// A folder of its own for one input, removed when the input is done (libFuzzer ends with _Exit,
// so nothing would remove a folder kept for the whole run).
struct Folder {
  std::filesystem::path path;
  Folder() {
    static const std::filesystem::path base = [] {
      engine::Log::SetStderr(false);
      const std::filesystem::path shm = "/dev/shm";
      return std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    }();
    std::string tmpl = (base / "ridgerun-fuzz-store-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

bool AnyNamed(const std::filesystem::path& dir, const char* part) {
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Folder folder;
  const std::filesystem::path& dir = folder.path;
  const std::filesystem::path file = dir / "progress.db";
  const size_t fileBytes = size < 2 ? 0 : std::min<size_t>(size - 2, size_t{data[0]} << 8 | data[1]);
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string fileText = size < 2 ? input : input.substr(2, fileBytes);
  std::ofstream(file, std::ios::binary) << fileText;
  if (size >= 2 + fileBytes + 1)
    std::ofstream(dir / "progress.db-wal", std::ios::binary) << input.substr(2 + fileBytes);

  const engine::Store::Snapshot snapshot = engine::Store::ReadSnapshot(file);
  if (std::filesystem::exists(dir / "progress.db-shm")) std::abort();  // a look makes nothing
  bool whole = false, saved = false;
  {
    auto store = engine::Store::Open(file);
    whole = store->IsPersistent() && !AnyNamed(dir, ".damaged-") && !AnyNamed(dir, ".unread-log-");
    if (whole && snapshot.status == engine::Store::Snapshot::Status::Ok) {
      // The store and the look read the same bytes the same way.
      if (store->Size() != snapshot.values.size()) std::abort();
      for (const auto& entry : snapshot.values) {
        const std::string& key = entry.first;
        const engine::Store::Value& value = entry.second;
        if (!store->Has(key)) std::abort();
        const bool same = std::visit(
            [&](const auto& v) {
              using V = std::decay_t<decltype(v)>;
              if constexpr (std::is_same_v<V, int32_t>) return store->ReadInt(key, v ^ 1) == v;
              if constexpr (std::is_same_v<V, float>) return store->ReadFloat(key, 0.f) == v || v != v;
              if constexpr (std::is_same_v<V, std::string>) return store->ReadText(key, v + "x") == v;
            },
            value);
        if (!same) std::abort();
      }
    }
    store->WriteInt("levelMax", 2);
    store->WriteFloat("best1", 61.25f);
    store->WriteText("fuzz", input.substr(0, 64));
    store->Delete("CheckPoint1");
    if (store->ReadInt("levelMax") != 2) std::abort();
    saved = store->Save();
  }
  // What the file held is never deleted: it is still the store's file, or moved aside.
  if (!AnyNamed(dir, ".damaged-") && !std::filesystem::exists(file)) std::abort();
  if (!saved || !whole) return 0;
  // Written, saved and opened again: read back the same.
  auto again = engine::Store::Open(file);
  if (again->ReadInt("levelMax") != 2 || again->ReadFloat("best1") != 61.25f ||
      again->ReadText("fuzz") != input.substr(0, 64) || again->Has("CheckPoint1"))
    std::abort();
  return 0;
}
