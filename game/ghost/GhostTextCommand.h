#pragma once
// The `ridgerun ghost-text` tool: puts a recording text into its stored form, or says why it
// does not read.

#include <iosfwd>

namespace game {

/// Reads a whole recording text from `in` and writes its stored form to `out`, followed by a
/// line feed; returns 0. When the text does not read, writes one line to `err` saying why and
/// where, as in
///   ghost-text: the recording text does not read: line 1, column 14: frameRate must be ...
/// and returns 2. When `in` cannot be read or `out` cannot be written: one line to `err`, 1.
int RunGhostTextCommand(std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace game
