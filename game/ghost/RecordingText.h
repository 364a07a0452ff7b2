#pragma once
// The stored text of a recording: compact JSON fixed to the character, so that text written by
// one version of the game reads in another.
//
// Written form (no white space anywhere, keys always present and in this order):
//   {"frameRate":60,"frames":[{"recordTime":0.0,"inputs":[...],"syncedProperties":[...]},...]}
//   an input sample: {"inputName":"Horizontal","isAxis":true,"mouseButtonNum":-1,
//                     "buttonState":false,"axisValue":0.5}
//   a synced property: {"name":"position","property":"12.5,3.25,-0.75"}
// Floats use FormatRecordFloat (NumberForms.h); strings escape '"' and '\' with a backslash,
// line feed, carriage return, tab, form feed and backspace as \n \r \t \f \b, keep every other
// character from space to '~' ('/' included), and write every other UTF-16 code unit as \u and
// four upper-case hex digits ("é" is \u00E9). An absent string is the bare word null.
//
// Reading takes any standard JSON (RFC 8259) with any white space and keys in any order, and
// fails as a whole, with no partial recording, on: a top level that is not an object, a key that
// the object does not have, an integer that does not fit 32 bits, a floating number (one with
// ".", "e" or "E") for frameRate or mouseButtonNum, null where no string is expected, any
// other type mismatch, and text that is not well-formed JSON (numbers beyond the 64-bit float
// range included). A float is read as the nearest double, then rounded to the nearest 32-bit
// float: beyond the 32-bit range that is an infinity of its sign.
// Missing keys keep their defaults (frameRate 60, empty lists, recordTime 0, the InputSample
// defaults, absent synced-property texts). When a key appears twice, the last one counts.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "game/ghost/Recording.h"

namespace game {

/// Why and where a recording text did not read.
struct RecordingTextError {
  std::string message;  ///< what is wrong, e.g. `unknown key "speed" in frames[0]`
  size_t offset = 0;    ///< byte offset in the text at which reading stopped: at or just after the bad token
  int line = 1;         ///< 1-based line of `offset`
  int column = 1;       ///< 1-based column of `offset`, in bytes

  /// "line 1, column 42: unknown key ..."
  std::string ToString() const;
};

/// The stored text of `recording`.
std::string RecordingToText(const Recording& recording);
/// Appends the stored text of `recording` to `out` (to reuse a buffer).
void AppendRecordingText(const Recording& recording, std::string& out);

/// The longest recording text read, in bytes (some forty minutes of riding); a longer one is
/// refused before it is parsed.
inline constexpr size_t kMaxRecordingTextBytes = 16u << 20;

/// Reads a recording text; nullopt when it does not read (or is longer than
/// kMaxRecordingTextBytes), with `error` (if given) saying why
/// and where. simdjson reads it; a text that simdjson refuses is read again by RapidJSON's
/// reader, which says where it stopped (and takes the few texts that only it accepts).
std::optional<Recording> TextToRecording(std::string_view text, RecordingTextError* error = nullptr);

/// The second reader alone (RapidJSON); the fuzz target checks that both readers agree.
std::optional<Recording> TextToRecordingWithPosition(std::string_view text, RecordingTextError* error = nullptr);

}  // namespace game
