#pragma once
// Streaming JSON reading for texts too large or too hot for a JsonDocument (the ghost's
// recordings): the reader calls a handler once per value, key and bracket in document order,
// and the handler may stop it by returning false.
//
// Two readers: ReadJsonEventsFast (simdjson, the fastest on long texts, but it says nothing of
// where a text went wrong) and ReadJsonEvents (RapidJSON's SAX reader, which says where it
// stopped and why). Read with the fast one and, when it refuses, read again with the careful
// one for the message: docs/architecture.md, "JSON".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// One number as the reader saw it.
struct JsonNumber {
  std::string_view text;         ///< the token as written; the careful reader only
  bool floating = false;         ///< written with a fraction or an exponent
  std::optional<int32_t> int32;  ///< a whole number that fits 32 bits
  std::optional<double> real;    ///< the fast reader only: a floating token within the double range
};

class JsonEventHandler {
public:
  virtual ~JsonEventHandler() = default;
  virtual bool Null() = 0;
  virtual bool Bool(bool b) = 0;
  virtual bool Number(const JsonNumber& number) = 0;
  virtual bool String(std::string_view text) = 0;
  virtual bool Key(std::string_view key) = 0;
  virtual bool StartObject() = 0;
  virtual bool EndObject() = 0;
  virtual bool StartArray() = 0;
  virtual bool EndArray() = 0;
};

/// The fast reader. True when the text is well-formed JSON and the handler took every event;
/// false otherwise, with no word of why (read again with ReadJsonEvents).
[[nodiscard]] bool ReadJsonEventsFast(std::string_view text, JsonEventHandler& handler);

struct JsonEventsResult {
  enum class Status {
    Read,              ///< the whole text, every event taken
    StoppedByHandler,  ///< the handler returned false
    Malformed,         ///< not well-formed JSON; `message` says why
    NulAfterValue,     ///< a NUL character after the value
  };
  Status status = Status::Read;
  std::string message;  ///< for Malformed: RapidJSON's words ("Invalid value.")
  size_t offset = 0;    ///< byte offset where reading stopped
};

/// The careful reader: numbers arrive as their text (with `int32` filled for whole numbers).
[[nodiscard]] JsonEventsResult ReadJsonEvents(std::string_view text, JsonEventHandler& handler);

}  // namespace engine
