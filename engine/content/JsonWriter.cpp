#include "engine/content/JsonWriter.h"

#include <fmt/format.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <vector>

namespace engine {

namespace {

struct Level {
  JsonLayout layout = JsonLayout::Lines;
  bool object = false;
  int count = 0;  // members or items begun so far
  // Rows arrays: the item being written, the last whole item (its comma depends on whether
  // another follows), the row being filled, and the indents.
  std::string item;
  std::string pending;
  bool hasPending = false;
  std::string row;
  std::size_t lineIndent = 0;
};

}  // namespace

struct JsonWriter::Impl {
  std::string out;
  std::vector<Level> stack;

  // Where text goes now: a Rows array's current item, or the output.
  std::string& Target() {
    for (Level& l : stack)
      if (l.layout == JsonLayout::Rows) return l.item;
    return out;
  }

  void Indent(std::string& to, std::size_t n) { to.append(n, ' '); }

  // The indent of the line being written: members of the innermost Lines container (Lines
  // containers only ever nest in Lines containers, from the outside in).
  std::size_t LineIndent() const {
    std::size_t n = 0;
    for (const Level& l : stack)
      if (l.layout == JsonLayout::Lines) n += 2;
    return n;
  }

  void PlaceRowItem(Level& rows, const std::string& text) {
    if (!rows.row.empty() && rows.row.size() + text.size() + 1 > kJsonRowWidth) {
      Indent(out, rows.lineIndent + 2);
      out += rows.row + "\n";
      rows.row.clear();
    }
    if (!rows.row.empty()) rows.row += ' ';
    rows.row += text;
  }

  // Before a value: the separator its container asks for. (An object's value follows its key.)
  void BeforeValue() {
    if (stack.empty()) return;
    Level& top = stack.back();
    if (top.object) return;
    std::string& to = Target();
    if (top.layout == JsonLayout::Lines) {
      if (top.count > 0) to += ',';
      to += '\n';
      Indent(to, LineIndent());
    } else if (top.layout == JsonLayout::Inline) {
      if (top.count > 0) to += ", ";
    }
    ++top.count;
  }

  // After a value: one directly in a Rows array is a whole item now.
  void AfterValue() {
    if (stack.empty()) return;
    Level& top = stack.back();
    if (top.layout != JsonLayout::Rows) return;
    if (top.hasPending) PlaceRowItem(top, top.pending + ",");
    top.pending = std::move(top.item);
    top.item.clear();
    top.hasPending = true;
  }

  void Scalar(std::string_view text) {
    BeforeValue();
    Target() += text;
    AfterValue();
  }

  void Start(JsonLayout layout, bool object) {
    BeforeValue();
    bool inlineAround = false;
    bool rowsAround = false;
    for (const Level& l : stack) {
      inlineAround = inlineAround || l.layout != JsonLayout::Lines;
      rowsAround = rowsAround || l.layout == JsonLayout::Rows;
    }
    if (object && layout == JsonLayout::Rows) layout = JsonLayout::Inline;
    if (inlineAround && layout == JsonLayout::Lines) layout = JsonLayout::Inline;
    if (rowsAround && layout == JsonLayout::Rows) layout = JsonLayout::Inline;
    Level level;
    level.layout = layout;
    level.object = object;
    level.lineIndent = LineIndent();
    Target() += object ? '{' : '[';
    if (layout == JsonLayout::Rows) Target() += '\n';
    stack.push_back(std::move(level));
  }

  void End() {
    Level level = std::move(stack.back());
    stack.pop_back();
    std::string& to = Target();
    const char close = level.object ? '}' : ']';
    if (level.layout == JsonLayout::Rows) {
      if (level.hasPending) PlaceRowItem(level, level.pending);
      if (!level.row.empty()) {
        Indent(out, level.lineIndent + 2);
        out += level.row + "\n";
      }
      Indent(out, level.lineIndent);
    } else if (level.layout == JsonLayout::Lines && level.count > 0) {
      to += '\n';
      Indent(to, LineIndent());
    }
    to += close;
    AfterValue();
  }
};

JsonWriter::JsonWriter() : m_impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, so that unique_ptr can delete it.
JsonWriter::~JsonWriter() = default;

void JsonWriter::StartObject(JsonLayout layout) { m_impl->Start(layout, true); }
void JsonWriter::EndObject() { m_impl->End(); }
void JsonWriter::StartArray(JsonLayout layout) { m_impl->Start(layout, false); }
void JsonWriter::EndArray() { m_impl->End(); }

void JsonWriter::Key(std::string_view key) {
  Level& top = m_impl->stack.back();
  std::string& to = m_impl->Target();
  if (top.layout == JsonLayout::Lines) {
    if (top.count > 0) to += ',';
    to += '\n';
    m_impl->Indent(to, m_impl->LineIndent());
  } else if (top.count > 0) {
    to += ", ";
  }
  ++top.count;
  AppendJsonString(to, key);
  to += ": ";
}

void JsonWriter::String(std::string_view text) {
  std::string quoted;
  AppendJsonString(quoted, text);
  m_impl->Scalar(quoted);
}
void JsonWriter::Bool(bool b) { m_impl->Scalar(b ? "true" : "false"); }
void JsonWriter::Int(int i) { m_impl->Scalar(std::to_string(i)); }
void JsonWriter::Number(std::string_view token) { m_impl->Scalar(token); }
void JsonWriter::Null() { m_impl->Scalar("null"); }

void JsonWriter::Float(float f) {
  if (!std::isfinite(f)) {
    m_impl->Scalar("null");  // JSON has no infinity or NaN; a dump shows them as null
    return;
  }
  m_impl->Scalar(fmt::format("{}", f));
}

std::string JsonWriter::Text() const { return m_impl->out; }

void AppendJsonString(std::string& out, std::string_view text) {
  // A separate buffer leaves what `out` already holds untouched.
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  out.append(buffer.GetString(), buffer.GetSize());
}

}  // namespace engine
