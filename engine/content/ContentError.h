#pragma once
// Faults found in content files. Each names the file, the line and column of the value at
// fault, the object it belongs to and what to do, in one line:
//   content/levels/Level3.json:12:9: Level3/Gate: Spinner has no field "spead"; did you mean "speed"?

#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Json.h"

namespace engine {

struct ContentError {
  std::string file;        ///< the file as it was named to the loader; empty when no file is concerned
  TextPosition position;   ///< where in the file
  std::string objectPath;  ///< "Root/Child" of the object concerned; empty for file-level faults
  std::string message;

  /// "file:line:column: object: message" (the parts that are empty left out).
  std::string Format() const;
};

/// Errors of one load, in the order found.
using ContentErrors = std::vector<ContentError>;

/// A hint naming the candidates closest to `wanted` (by edit distance, ignoring case), then the
/// full list when short: `; did you mean "speed"? (fields: speed, target)`. Empty when there
/// are no candidates. `what` names the list ("fields", "operations", "templates").
std::string SuggestNames(std::string_view wanted, const std::vector<std::string>& candidates, std::string_view what);

/// A name written as a quoted literal for messages, with control characters escaped.
std::string Quoted(std::string_view text);

}  // namespace engine
