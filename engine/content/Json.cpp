#include "engine/content/Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

std::string_view JsonValue::KindName() const {
  switch (m_kind) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return "a boolean";
    case Kind::Number:
      return "a number";
    case Kind::String:
      return "a string";
    case Kind::Array:
      return "an array";
    case Kind::Object:
      return "an object";
  }
  return "a value";
}

std::optional<int> JsonValue::AsInt() const {
  if (m_kind != Kind::Number) return std::nullopt;
  int value = 0;
  const char* end = m_text + m_textSize;
  auto [ptr, ec] = std::from_chars(m_text, end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<double> JsonValue::AsDouble() const {
  if (m_kind != Kind::Number) return std::nullopt;
  double value = 0.0;
  const char* end = m_text + m_textSize;
  auto [ptr, ec] = std::from_chars(m_text, end, value);
  if (ptr != end) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports underflow as out of range too; a number that small is zero to us.
    const std::string_view text = Text();
    const auto e = text.find_first_of("eE");
    if (e != std::string_view::npos && text.find('-', e) != std::string_view::npos) return 0.0;
    return std::nullopt;
  }
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<float> JsonValue::AsFloat() const {
  const std::optional<double> d = AsDouble();
  if (!d || std::fabs(*d) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(*d);
}

const JsonValue* JsonValue::Find(std::string_view key) const {
  if (m_kind != Kind::Object) return nullptr;
  for (size_t i = 0; i < m_count; ++i)
    if (Key(i) == key) return &m_items[i];
  return nullptr;
}

TextPosition JsonDocument::PositionOf(uint32_t offset) const {
  auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
  const size_t line = static_cast<size_t>(it - m_lineStarts.begin());  // >= 1: line 1 starts at 0
  return {static_cast<int>(line), static_cast<int>(offset - m_lineStarts[line - 1]) + 1};
}

// Builds the document's values from the reader's events. Values wait on a stack until their
// container closes; then its items move, side by side, into the document. The reader runs in
// place on the document's copy of the text: strings are unescaped where they stand and numbers
// are left as written, so each points into that copy and its position follows from where.
class JsonTreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, JsonTreeBuilder> {
public:
  JsonTreeBuilder(rapidjson::InsituStringStream& stream, JsonDocument& doc)
      : m_base(doc.m_strings.data()), m_stream(stream), m_doc(doc) {}

  // Literals and brackets are read from the stream itself, which stands just past them.
  bool Null() { return Push(Leaf(JsonValue::Kind::Null, End() - 4)); }
  bool Bool(bool b) {
    JsonValue v = Leaf(JsonValue::Kind::Bool, End() - (b ? 4 : 5));
    v.m_bool = b;
    return Push(v);
  }
  bool RawNumber(const char* str, rapidjson::SizeType length, bool) {
    JsonValue v = Leaf(JsonValue::Kind::Number, OffsetOf(str));
    v.m_text = str;
    v.m_textSize = length;
    return Push(v);
  }
  bool String(const char* str, rapidjson::SizeType length, bool) {
    JsonValue v = Leaf(JsonValue::Kind::String, OffsetOf(str) - 1);  // the opening quote
    v.m_text = str;
    v.m_textSize = length;
    return Push(v);
  }
  bool Key(const char* str, rapidjson::SizeType length, bool) {
    m_key = str;
    m_keySize = length;
    m_keyOffset = OffsetOf(str) - 1;
    return true;
  }
  bool StartObject() { return Open(JsonValue::Kind::Object); }
  bool StartArray() { return Open(JsonValue::Kind::Array); }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

  /// Where nesting went too deep, when it did.
  std::optional<uint32_t> TooDeepAt() const { return m_tooDeepAt; }

  /// After a successful parse: the root goes last and items point at their values.
  void Finish() {
    m_doc.m_values.push_back(m_stack.back());
    JsonValue* base = m_doc.m_values.data();
    for (JsonValue& v : m_doc.m_values)
      if (v.m_count) v.m_items = base + v.m_first;
  }

private:
  uint32_t End() const { return static_cast<uint32_t>(m_stream.Tell()); }
  uint32_t OffsetOf(const char* inText) const { return static_cast<uint32_t>(inText - m_base); }

  static JsonValue Leaf(JsonValue::Kind kind, uint32_t offset) {
    JsonValue v;
    v.m_kind = kind;
    v.m_offset = offset;
    return v;
  }

  bool Push(JsonValue v) {
    v.m_key = m_key;
    v.m_keySize = m_keySize;
    v.m_keyOffset = m_keyOffset;
    m_keySize = 0;
    m_stack.push_back(v);
    return true;
  }

  bool Open(JsonValue::Kind kind) {
    if (static_cast<int>(m_frames.size()) >= kJsonMaxDepth) {
      m_tooDeepAt = End() - 1;  // the bracket that opens one level too many
      return false;
    }
    m_frames.push_back(static_cast<uint32_t>(m_stack.size()));
    return Push(Leaf(kind, End() - 1));
  }

  bool Close() {
    const size_t frame = m_frames.back();
    m_frames.pop_back();
    JsonValue& container = m_stack[frame];
    container.m_first = static_cast<uint32_t>(m_doc.m_values.size());
    container.m_count = static_cast<uint32_t>(m_stack.size() - frame - 1);
    m_doc.m_values.insert(m_doc.m_values.end(), m_stack.begin() + static_cast<long>(frame) + 1, m_stack.end());
    m_stack.resize(frame + 1);
    return true;
  }

  const char* m_base;
  rapidjson::InsituStringStream& m_stream;  // Tell() is not const
  JsonDocument& m_doc;
  std::vector<JsonValue> m_stack;
  std::vector<uint32_t> m_frames;  // stack index of each open container
  const char* m_key = "";          // the key of the next value, inside an object
  uint32_t m_keySize = 0;
  uint32_t m_keyOffset = 0;
  std::optional<uint32_t> m_tooDeepAt;
};

struct JsonParser {
  static JsonParseResult Parse(std::string_view text) {
    std::vector<uint32_t> lineStarts{0};
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') lineStarts.push_back(static_cast<uint32_t>(i + 1));
    JsonDocument doc;
    doc.m_lineStarts = std::move(lineStarts);

    JsonParseResult result;
    auto fail = [&](std::string message, size_t offset) {
      result.error = {std::move(message), doc.PositionOf(static_cast<uint32_t>(offset))};
      return std::move(result);
    };
    if (text.size() >= std::numeric_limits<uint32_t>::max()) return fail("the text is larger than 4 GiB", 0);
    // The reader takes a NUL byte for the end of the text, which would hide what follows it.
    if (const void* nul = std::memchr(text.data(), '\0', text.size()))
      return fail("the text holds a NUL byte, which JSON does not allow",
                  static_cast<size_t>(static_cast<const char*>(nul) - text.data()));

    // The in-place reader stops at a NUL. Its UTF-8 check takes a character's continuation
    // bytes without looking for the end, up to three of them, so a character cut off at the
    // end of the text must find NULs there too (they fail the check) rather than memory
    // beyond the buffer.
    doc.m_strings.reserve(text.size() + 4);
    doc.m_strings.assign(text.begin(), text.end());
    doc.m_strings.insert(doc.m_strings.end(), 4, '\0');
    rapidjson::InsituStringStream stream(doc.m_strings.data());
    JsonTreeBuilder builder(stream, doc);
    rapidjson::Reader reader;
    // The reader recurses per nesting level; the builder refuses to open more than
    // kJsonMaxDepth, which bounds the stack (the iterative reader is a third slower).
    constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseCommentsFlag |
                                rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag;
    const rapidjson::ParseResult parsed = reader.Parse<kFlags>(stream, builder);
    if (parsed.IsError()) {
      if (builder.TooDeepAt())
        return fail("values are nested more than " + std::to_string(kJsonMaxDepth) + " deep", *builder.TooDeepAt());
      return fail(rapidjson::GetParseError_En(parsed.Code()), parsed.Offset());
    }
    builder.Finish();
    result.document = std::move(doc);
    return result;
  }
};

JsonParseResult ParseJson(std::string_view text) { return JsonParser::Parse(text); }

}  // namespace engine
