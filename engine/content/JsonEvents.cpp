#include "engine/content/JsonEvents.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <simdjson.h>

#include <charconv>

namespace engine {
namespace {

// RapidJSON's SAX events, with numbers as their raw token text, passed on to the handler.
class RapidEvents {
public:
  explicit RapidEvents(JsonEventHandler& handler) : m_handler(handler) {}
  bool Null() { return m_handler.Null(); }
  bool Bool(bool b) { return m_handler.Bool(b); }
  bool RawNumber(const char* str, rapidjson::SizeType len, bool) {
    JsonNumber number;
    number.text = std::string_view(str, len);
    number.floating = number.text.find_first_of(".eE") != std::string_view::npos;
    if (!number.floating) {
      int32_t v = 0;
      const auto res = std::from_chars(str, str + len, v);
      if (res.ec == std::errc() && res.ptr == str + len) number.int32 = v;
    }
    return m_handler.Number(number);
  }
  bool String(const char* str, rapidjson::SizeType len, bool) { return m_handler.String({str, len}); }
  bool StartObject() { return m_handler.StartObject(); }
  bool Key(const char* str, rapidjson::SizeType len, bool) { return m_handler.Key({str, len}); }
  bool EndObject(rapidjson::SizeType) { return m_handler.EndObject(); }
  bool StartArray() { return m_handler.StartArray(); }
  bool EndArray(rapidjson::SizeType) { return m_handler.EndArray(); }
  // Not called while numbers arrive as raw text; RapidJSON's handler concept needs them.
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(int64_t) { return false; }
  bool Uint64(uint64_t) { return false; }
  bool Double(double) { return false; }

private:
  JsonEventHandler& m_handler;
};

// Walks a simdjson document in document order as the handler's events.
bool Walk(simdjson::dom::element e, JsonEventHandler& h) {
  using Type = simdjson::dom::element_type;
  switch (e.type()) {
    case Type::OBJECT: {
      if (!h.StartObject()) return false;
      for (const simdjson::dom::key_value_pair member : simdjson::dom::object(e))
        if (!h.Key(member.key) || !Walk(member.value, h)) return false;
      return h.EndObject();
    }
    case Type::ARRAY: {
      if (!h.StartArray()) return false;
      for (const simdjson::dom::element item : simdjson::dom::array(e))
        if (!Walk(item, h)) return false;
      return h.EndArray();
    }
    case Type::STRING:
      return h.String(std::string_view(e));
    case Type::BOOL:
      return h.Bool(bool(e));
    case Type::NULL_VALUE:
      return h.Null();
    case Type::INT64: {
      JsonNumber number;
      const int64_t v = int64_t(e);
      if (v >= INT32_MIN && v <= INT32_MAX) number.int32 = static_cast<int32_t>(v);
      return h.Number(number);
    }
    case Type::UINT64:
      return h.Number(JsonNumber{});  // only integers beyond the int64 range
    case Type::DOUBLE: {
      JsonNumber number;
      number.floating = true;
      number.real = double(e);
      return h.Number(number);
    }
  }
  return false;
}

}  // namespace

bool ReadJsonEventsFast(std::string_view text, JsonEventHandler& handler) {
  static thread_local simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(text.data(), text.size(), true).get(root)) return false;
  return Walk(root, handler);
}

JsonEventsResult ReadJsonEvents(std::string_view text, JsonEventHandler& handler) {
  // RapidJSON reads a NUL-terminated copy in place: strings are decoded inside the copy, and an
  // early NUL is caught by comparing where the reader stopped with the text's length. Its UTF-8
  // check takes the continuation bytes of a lead byte before looking at them, so a lead byte at
  // the very end would make it read past the terminator: the copy ends in four NULs.
  std::string buffer;
  buffer.reserve(text.size() + 4);
  buffer.assign(text);
  buffer.append(3, '\0');  // with the string's own terminator, four
  rapidjson::InsituStringStream stream(buffer.data());
  RapidEvents events(handler);
  rapidjson::Reader reader;
  constexpr unsigned kFlags =
      rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag;
  const rapidjson::ParseResult parsed = reader.Parse<kFlags>(stream, events);
  JsonEventsResult result;
  result.offset = parsed ? stream.Tell() : parsed.Offset();
  if (parsed && stream.Tell() == text.size()) {
    result.status = JsonEventsResult::Status::Read;
  } else if (!parsed && parsed.Code() == rapidjson::kParseErrorTermination) {
    result.status = JsonEventsResult::Status::StoppedByHandler;
  } else if (!parsed) {
    result.status = JsonEventsResult::Status::Malformed;
    result.message = rapidjson::GetParseError_En(parsed.Code());
  } else {
    result.status = JsonEventsResult::Status::NulAfterValue;
  }
  return result;
}

}  // namespace engine
