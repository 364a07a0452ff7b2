/*
 * Forwards each call to a RapidJSON pretty writer, which places separators and indents and gathers
 * the text in memory until it is copied out. Callers must balance starts and ends and, inside an
 * object, give a key before each value.
 */
#include "engine/content/JsonWriter.h"

#include <fmt/format.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>

namespace engine {

struct JsonWriter::Impl {
  rapidjson::StringBuffer buffer;
  // Declared after the buffer because it is constructed with a reference to it.
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer{buffer};
  Impl() { writer.SetIndent(' ', 2); }
};

JsonWriter::JsonWriter() : m_impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, so that unique_ptr can delete it.
JsonWriter::~JsonWriter() = default;

void JsonWriter::StartObject() { m_impl->writer.StartObject(); }
void JsonWriter::EndObject() { m_impl->writer.EndObject(); }
void JsonWriter::StartArray() { m_impl->writer.StartArray(); }
void JsonWriter::EndArray() { m_impl->writer.EndArray(); }
void JsonWriter::Key(std::string_view key) {
  m_impl->writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
}
void JsonWriter::String(std::string_view text) {
  m_impl->writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}
void JsonWriter::Bool(bool b) { m_impl->writer.Bool(b); }
void JsonWriter::Int(int i) { m_impl->writer.Int(i); }
void JsonWriter::Null() { m_impl->writer.Null(); }

void JsonWriter::Float(float f) {
  if (!std::isfinite(f)) {
    m_impl->writer.Null();  // JSON has no infinity or NaN; a dump shows them as null
    return;
  }
  // Formatting as a float gives 0.1 for 0.1f; widened to double it would print as
  // 0.10000000149011612.
  const std::string text = fmt::format("{}", f);
  // RawValue copies the digits unchecked but still writes the separator and indent before them.
  m_impl->writer.RawValue(text.data(), text.size(), rapidjson::kNumberType);
}

std::string JsonWriter::Text() const { return std::string(m_impl->buffer.GetString(), m_impl->buffer.GetSize()); }

void AppendJsonString(std::string& out, std::string_view text) {
  // A separate buffer leaves what `out` already holds untouched.
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  out.append(buffer.GetString(), buffer.GetSize());
}

}  // namespace engine
