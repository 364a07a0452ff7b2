#pragma once
// A read-only JSON tree that remembers where each value was written, so that content errors can
// name a line and column. Parsed by RapidJSON's SAX reader (see docs/content-format.md for why
// that library); comments (`//` and `/* */`) are allowed because content is written by hand.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// 1-based line and column in a text; columns count bytes.
struct TextPosition {
  int line = 1;
  int column = 1;
};

/// One JSON value. Numbers keep their text as written, so that integers, floats and their
/// ranges are judged by the field that receives them. Values live in their JsonDocument (texts,
/// items and keys point into it): they are valid while the document is.
class JsonValue {
public:
  enum class Kind : uint8_t { Null, Bool, Number, String, Array, Object };

  Kind GetKind() const { return m_kind; }
  bool IsNull() const { return m_kind == Kind::Null; }
  bool IsBool() const { return m_kind == Kind::Bool; }
  bool IsNumber() const { return m_kind == Kind::Number; }
  bool IsString() const { return m_kind == Kind::String; }
  bool IsArray() const { return m_kind == Kind::Array; }
  bool IsObject() const { return m_kind == Kind::Object; }
  /// "null", "a boolean", "a number", "a string", "an array", "an object": for messages.
  std::string_view KindName() const;

  /// Byte offset of the value's first character in the parsed text.
  uint32_t Offset() const { return m_offset; }

  bool Bool() const { return m_bool; }
  /// A string's contents, or a number's text as written ("-2.5e3"); empty for other kinds.
  std::string_view Text() const { return {m_text, m_textSize}; }
  /// The number as an int when it is written as an integer within range.
  std::optional<int> AsInt() const;
  /// The number as a finite float (nullopt when it overflows a float).
  std::optional<float> AsFloat() const;
  /// The number as a finite double.
  std::optional<double> AsDouble() const;

  /// Array elements, or object member values (in the order written).
  std::span<const JsonValue> Items() const { return {m_items, m_count}; }
  size_t Size() const { return m_count; }
  const JsonValue& operator[](size_t i) const { return m_items[i]; }

  /// Object member `i`'s key, and the offset of the key's opening quote.
  std::string_view Key(size_t i) const { return {m_items[i].m_key, m_items[i].m_keySize}; }
  uint32_t KeyOffset(size_t i) const { return m_items[i].m_keyOffset; }
  /// The member with this key (the first, if given twice), or nullptr (also for values that are
  /// not objects).
  const JsonValue* Find(std::string_view key) const;

private:
  friend class JsonTreeBuilder;
  const char* m_text = "";
  const JsonValue* m_items = nullptr;
  const char* m_key = "";  // as a member of an object
  uint32_t m_first = 0;    // while building: index of the first item in the document
  uint32_t m_textSize = 0;
  uint32_t m_count = 0;
  uint32_t m_keySize = 0;
  uint32_t m_keyOffset = 0;
  uint32_t m_offset = 0;
  Kind m_kind = Kind::Null;
  bool m_bool = false;
};

/// A parsed text: every value (children of a value side by side), their strings, and a line
/// table to turn offsets into positions. Moving keeps values valid; copying is not offered.
class JsonDocument {
public:
  JsonDocument() = default;
  JsonDocument(JsonDocument&&) = default;
  JsonDocument& operator=(JsonDocument&&) = default;
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;

  const JsonValue& Root() const { return m_values.back(); }
  /// Line and column of a byte offset into the parsed text.
  TextPosition PositionOf(uint32_t offset) const;

private:
  friend class JsonTreeBuilder;
  friend struct JsonParser;
  std::vector<JsonValue> m_values;  // the root last
  std::vector<char> m_strings;      // the text, strings unescaped in place; not a std::string,
                                    // whose short-string buffer would move with it
  std::vector<uint32_t> m_lineStarts;
};

/// Why a text is not JSON: a message and where the reader stopped.
struct JsonError {
  std::string message;
  TextPosition position;
};

/// The tree or the error. Values nested deeper than kMaxDepth are refused (no input can exhaust
/// the stack of the code that walks the tree).
struct JsonParseResult {
  std::optional<JsonDocument> document;
  JsonError error;
  explicit operator bool() const { return document.has_value(); }
};

inline constexpr int kJsonMaxDepth = 200;

/// Parses a whole text (UTF-8; texts over 4 GiB are refused).
[[nodiscard]] JsonParseResult ParseJson(std::string_view text);

}  // namespace engine
