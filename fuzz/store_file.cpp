// Feeds arbitrary bytes to the progress store as its file, as a damaged or foreign file on disk
// would be: opening never crashes, a file it cannot use is moved aside (never deleted), and the
// store then works: it reads, writes and saves.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/store/Store.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path shm = "/dev/shm";
    std::string tmpl = ((std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()) /
                        "ridgerun-fuzz-store-XXXXXX")
                           .string();
    if (!mkdtemp(tmpl.data())) std::abort();
    engine::Log::SetStderr(false);
    return std::filesystem::path(tmpl);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& dir = Folder();
  for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
  const std::filesystem::path file = dir / "progress.db";
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::ofstream(file, std::ios::binary) << input;

  const engine::Store::Snapshot snapshot = engine::Store::ReadSnapshot(file);
  {
    auto store = engine::Store::Open(file);
    for (const auto& [key, value] : snapshot.values) (void)store->Has(key);
    (void)store->ReadInt("levelMax", 1);
    (void)store->ReadText("checkpoint");
    store->WriteInt("levelMax", 2);
    store->WriteText("fuzz", input.substr(0, 64));
    (void)store->Save();
    if (store->ReadInt("levelMax") != 2) std::abort();
  }
  // What the file held is never deleted: it is still the store's file, or moved aside.
  bool aside = false;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().find(".damaged-") != std::string::npos) aside = true;
  if (!aside && !std::filesystem::exists(file)) std::abort();
  return 0;
}
