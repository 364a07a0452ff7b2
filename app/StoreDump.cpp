/*
 * Reads one edition's stored values and writes them to a stream as JSON text. StoreFileToRead
 * settles which file to read, RunStoreDump takes a snapshot of it, and ValueText turns each value
 * into a tagged object, with text passing through JsonString. The object is built whole in memory
 * before it is printed, so a missing or damaged store leaves the output stream empty and only the
 * error stream gets a line.
 */
#include "app/StoreDump.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "app/Paths.h"
#include "app/Ride.h"
#include "engine/core/NumberText.h"
#include "engine/store/DataDir.h"
#include "engine/store/Store.h"
#include "game/flow/Edition.h"

namespace ridgerun {
namespace {

// A JSON string: quotes, backslashes and control characters escaped, other bytes as they are.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += code;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

// std::visit picks the overload by the type held; the tag keeps an int apart from a float of equal
// value.
struct ValueText {
  std::string operator()(int32_t v) const { return "{\"type\": \"int\", \"value\": " + std::to_string(v) + "}"; }
  std::string operator()(float v) const { return "{\"type\": \"float\", \"value\": " + engine::FormatFloat(v) + "}"; }
  std::string operator()(const std::string& v) const {
    return "{\"type\": \"text\", \"value\": " + JsonString(v) + "}";
  }
};

}  // namespace

std::optional<std::filesystem::path> StoreFileToRead(const Options& options, std::ostream& err) {
  std::optional<std::string_view> flag;
  // Without --data-dir the flag stays nullopt rather than an empty string, so the resolver sees
  // that no folder was named.
  if (!options.dataDir.empty()) flag = options.dataDir;
  std::string error;
  const auto folder = engine::ResolveDataDir(flag, error);
  if (!folder) {
    err << "ridgerun: " << error << "\n";
    return std::nullopt;
  }
  return EditionStoreFile(*folder, RunEdition(options));
}

int RunStoreDump(const Options& options, std::ostream& out, std::ostream& err) {
  const auto storeFile = StoreFileToRead(options, err);
  if (!storeFile) return 2;
  const std::filesystem::path& file = *storeFile;
  const game::GameName edition = RunEdition(options);
  const engine::Store::Snapshot snapshot = engine::Store::ReadSnapshot(file);
  const std::string edition_name(game::EditionName(edition));
  switch (snapshot.status) {
    case engine::Store::Snapshot::Status::Missing:
      err << "ridgerun: the " << edition_name << " edition has no progress store: " << file.string() << " is missing ("
          << snapshot.problem << ")\n";
      return 1;
    case engine::Store::Snapshot::Status::Damaged:
      err << "ridgerun: the progress store " << file.string() << " is damaged (" << snapshot.problem
          << "); it is left as it is\n";
      return 1;
    case engine::Store::Snapshot::Status::Ok:
      break;
  }
  std::string text = "{";
  for (const auto& [key, value] : snapshot.values) {  // a sorted map: keys in order
    // The text starts as a lone brace, so anything longer already holds an entry; an empty store
    // prints {}.
    if (text.size() > 1) text += ", ";
    text += JsonString(key);
    text += ": ";
    text += std::visit(ValueText{}, value);
  }
  text += "}\n";
  out << text;
  return 0;
}

}  // namespace ridgerun
