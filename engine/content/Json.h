#pragma once
// A read-only JSON tree that remembers where each value was written, so that content errors can
// name a line and column. Parsed by RapidJSON's SAX reader (see docs/content-format.md for why
// that library); comments (`//` and `/* */`) are allowed because content is written by hand.

#include <cstdint>
#include <optional>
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
/// ranges are judged by the field that receives them. Trees are built only by ParseJson.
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
  /// A string's contents, or a number's text as written ("-2.5e3").
  const std::string& Text() const { return m_text; }
  /// The number as an int when it is written as an integer within range.
  std::optional<int> AsInt() const;
  /// The number as a finite float (nullopt when it overflows a float).
  std::optional<float> AsFloat() const;
  /// The number as a finite double.
  std::optional<double> AsDouble() const;

  /// Array elements, or object member values (in the order written).
  const std::vector<JsonValue>& Items() const { return m_items; }
  size_t Size() const { return m_items.size(); }
  const JsonValue& operator[](size_t i) const { return m_items[i]; }

  /// Object member keys and the offsets of the keys' opening quotes, parallel to Items().
  const std::vector<std::string>& Keys() const { return m_keys; }
  uint32_t KeyOffset(size_t i) const { return m_keyOffsets[i]; }
  /// The member with this key, or nullptr (also for values that are not objects).
  const JsonValue* Find(std::string_view key) const;

private:
  friend class JsonTreeBuilder;
  Kind m_kind = Kind::Null;
  bool m_bool = false;
  uint32_t m_offset = 0;
  std::string m_text;
  std::vector<JsonValue> m_items;
  std::vector<std::string> m_keys;
  std::vector<uint32_t> m_keyOffsets;
};

/// A parsed text: the tree, and a line table to turn offsets into positions.
class JsonDocument {
public:
  const JsonValue& Root() const { return m_root; }
  /// Line and column of a byte offset into the parsed text.
  TextPosition PositionOf(uint32_t offset) const;

private:
  friend struct JsonParser;
  JsonValue m_root;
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
