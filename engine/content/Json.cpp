#include "engine/content/Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

std::string_view JsonValue::KindName() const {
  switch (m_kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return "a boolean";
    case Kind::Number: return "a number";
    case Kind::String: return "a string";
    case Kind::Array: return "an array";
    case Kind::Object: return "an object";
  }
  return "a value";
}

std::optional<int> JsonValue::AsInt() const {
  if (m_kind != Kind::Number) return std::nullopt;
  int value = 0;
  const char* end = m_text.data() + m_text.size();
  auto [ptr, ec] = std::from_chars(m_text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<double> JsonValue::AsDouble() const {
  if (m_kind != Kind::Number) return std::nullopt;
  double value = 0.0;
  const char* end = m_text.data() + m_text.size();
  auto [ptr, ec] = std::from_chars(m_text.data(), end, value);
  if (ptr != end) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports underflow as out of range too; a number that small is zero to us.
    const auto e = m_text.find_first_of("eE");
    if (e != std::string::npos && m_text.find('-', e) != std::string::npos) return 0.0;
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
  for (size_t i = 0; i < m_keys.size(); ++i)
    if (m_keys[i] == key) return &m_items[i];
  return nullptr;
}

TextPosition JsonDocument::PositionOf(uint32_t offset) const {
  auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
  const size_t line = static_cast<size_t>(it - m_lineStarts.begin());  // >= 1: line 1 starts at 0
  return {static_cast<int>(line), static_cast<int>(offset - m_lineStarts[line - 1]) + 1};
}

// Builds JsonValues from the reader's events. The reader reports a scalar after consuming it, so
// the start of a value is found from the stream position and the token just read.
class JsonTreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, JsonTreeBuilder> {
public:
  JsonTreeBuilder(const char* text, const rapidjson::MemoryStream& stream) : m_text(text), m_stream(stream) {}

  bool Null() { return Add(Leaf(JsonValue::Kind::Null, End() - 4)); }
  bool Bool(bool b) {
    JsonValue v = Leaf(JsonValue::Kind::Bool, End() - (b ? 4 : 5));
    v.m_bool = b;
    return Add(std::move(v));
  }
  bool RawNumber(const char* str, rapidjson::SizeType length, bool) {
    JsonValue v = Leaf(JsonValue::Kind::Number, End() - length);
    v.m_text.assign(str, length);
    return Add(std::move(v));
  }
  bool String(const char* str, rapidjson::SizeType length, bool) {
    JsonValue v = Leaf(JsonValue::Kind::String, StringStart());
    v.m_text.assign(str, length);
    return Add(std::move(v));
  }
  bool Key(const char* str, rapidjson::SizeType length, bool) {
    JsonValue& object = m_stack.back();
    object.m_keys.emplace_back(str, length);
    object.m_keyOffsets.push_back(StringStart());
    return true;
  }
  bool StartObject() { return Open(JsonValue::Kind::Object); }
  bool StartArray() { return Open(JsonValue::Kind::Array); }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

  bool TooDeep() const { return m_tooDeep; }
  JsonValue TakeRoot() { return std::move(m_root); }

private:
  uint32_t End() const { return static_cast<uint32_t>(m_stream.Tell()); }

  // The stream stands just past the closing quote; the opening one is the nearest quote before
  // it that is not escaped (a quote inside the string is always preceded by an odd number of
  // backslashes).
  uint32_t StringStart() const {
    size_t i = m_stream.Tell() - 1;
    while (i > 0) {
      --i;
      if (m_text[i] != '"') continue;
      size_t slashes = 0;
      while (slashes < i && m_text[i - 1 - slashes] == '\\') ++slashes;
      if (slashes % 2 == 0) break;
    }
    return static_cast<uint32_t>(i);
  }

  static JsonValue Leaf(JsonValue::Kind kind, uint32_t offset) {
    JsonValue v;
    v.m_kind = kind;
    v.m_offset = offset;
    return v;
  }

  bool Open(JsonValue::Kind kind) {
    if (static_cast<int>(m_stack.size()) >= kJsonMaxDepth) {
      m_tooDeep = true;
      return false;
    }
    // The iterative reader announces a container before it consumes the bracket.
    m_stack.push_back(Leaf(kind, End()));
    return true;
  }

  bool Close() {
    JsonValue v = std::move(m_stack.back());
    m_stack.pop_back();
    return Add(std::move(v));
  }

  bool Add(JsonValue v) {
    if (m_stack.empty())
      m_root = std::move(v);
    else
      m_stack.back().m_items.push_back(std::move(v));
    return true;
  }

  const char* m_text;
  const rapidjson::MemoryStream& m_stream;
  std::vector<JsonValue> m_stack;
  JsonValue m_root;
  bool m_tooDeep = false;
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

    rapidjson::MemoryStream stream(text.data(), text.size());
    JsonTreeBuilder builder(text.data(), stream);
    rapidjson::Reader reader;
    constexpr unsigned kFlags = rapidjson::kParseCommentsFlag | rapidjson::kParseIterativeFlag |
                                rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag;
    const rapidjson::ParseResult parsed = reader.Parse<kFlags>(stream, builder);
    if (parsed.IsError()) {
      if (builder.TooDeep())
        return fail("values are nested more than " + std::to_string(kJsonMaxDepth) + " deep", parsed.Offset());
      return fail(rapidjson::GetParseError_En(parsed.Code()), parsed.Offset());
    }
    doc.m_root = builder.TakeRoot();
    result.document = std::move(doc);
    return result;
  }
};

JsonParseResult ParseJson(std::string_view text) { return JsonParser::Parse(text); }

}  // namespace engine
