#pragma once
// Writes JSON text, indented two spaces a level, independent of the locale. Floats are written
// in their shortest form that reads back to the same float.
//
// Each object or array is laid out one of three ways (JsonLayout): a member or item per line
// (the default), all on one line, or for long arrays of short items, several items to a line.
// Hand-read files such as the made levels mix them:
//
//   "children": [                                        <- Lines
//     {"use": "CheckPoint", "position": [267.45, 0, 0]},  <- Inline
//     {"name": "CameraSpline", "points": [                <- Rows inside Inline
//       [0, 2.6, -8], [8, 2.6, -8], [16, 2.6, -8], [24, 2.6, -8],
//       [32, 2.7, -8], [40, 3.1, -8]
//     ]}
//   ]

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

enum class JsonLayout {
  Lines,   // a member or item per line, indented one level deeper than the container
  Inline,  // on the line where it opens: {"a": 1, "b": [2, 3]}
  Rows,    // arrays: the items inline, several to a line of at most kJsonRowWidth characters
           // (not counting the indent), indented one level deeper than the line the array opens
           // on; the closing bracket on a line of its own at that line's indent
};

/// The widest row of a JsonLayout::Rows array, not counting its indent.
inline constexpr std::size_t kJsonRowWidth = 96;

class JsonWriter {
public:
  JsonWriter();
  ~JsonWriter();
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  /// Inside an Inline or Rows container every container is written inline, except that a Rows
  /// array may open inside an Inline one.
  void StartObject(JsonLayout layout = JsonLayout::Lines);
  void EndObject();
  void StartArray(JsonLayout layout = JsonLayout::Lines);
  void EndArray();
  /// A member name; the next value written belongs to it.
  void Key(std::string_view key);
  void String(std::string_view text);
  void Bool(bool b);
  void Int(int i);
  void Float(float f);
  /// A number as the caller spelled it, written as it stands: for files whose numbers have a
  /// form of their own (rounded to a grid, say). `token` must be a JSON number.
  void Number(std::string_view token);
  void Null();

  /// The text written so far.
  std::string Text() const;

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

/// Appends `text` to `out` as one JSON string: quoted, with the characters JSON requires escaped.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace engine
