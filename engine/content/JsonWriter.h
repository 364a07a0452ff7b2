#pragma once
// Writes indented JSON text (RapidJSON's writer underneath). Floats are written in their
// shortest form that reads back to the same float, independent of the locale.

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class JsonWriter {
public:
  JsonWriter();
  ~JsonWriter();
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  void StartObject();
  void EndObject();
  void StartArray();
  void EndArray();
  /// A member name; the next value written belongs to it.
  void Key(std::string_view key);
  void String(std::string_view text);
  void Bool(bool b);
  void Int(int i);
  void Float(float f);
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
