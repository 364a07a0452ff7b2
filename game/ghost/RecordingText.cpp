/*
 * Writes recordings as compact JSON and reads them back. Writing walks the frames in order and
 * appends to one string. Reading runs a JSON reader that sends events to RecordingHandler, which
 * fills a Recording in place and tracks its position with m_where (the enclosing object or list)
 * and m_field (the key whose value is due). TextToRecording tries the fast reader first; if that
 * refuses, the careful reader starts over from the first byte, and its verdict, message and
 * position are what the caller gets. Each attempt has its own Recording and handler, so half-read
 * data is not returned.
 */
#include "game/ghost/RecordingText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/content/JsonEvents.h"
#include "engine/core/FileText.h"
#include "game/ghost/NumberForms.h"

namespace game {
namespace {

// ---- writing ----

// Bytes that a string cannot hold as they are: control characters, '"', '\', DEL and every byte
// of a multi-byte UTF-8 sequence.
constexpr std::array<bool, 256> kNeedsEscape = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = c < 0x20 || c == '"' || c == '\\' || c >= 0x7F;
  return t;
}();

void AppendCodeUnit(std::string& out, unsigned unit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char esc[6] = {'\\',           'u', kHex[(unit >> 12) & 15], kHex[(unit >> 8) & 15], kHex[(unit >> 4) & 15],
                       kHex[unit & 15]};
  out.append(esc, 6);
}

// Continuation bytes have the top bits 10, which makes the range 0x80 to 0xBF.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one UTF-8 sequence at p (p < end, *p >= 0x80) to a code point; returns the bytes
// used, or 0 when the bytes are not UTF-8. Encoded UTF-16 surrogates (ED A0..BF ..) are taken
// as the code units they name, so a lone surrogate that a read text held is written back as such.
size_t DecodeUtf8(const unsigned char* p, const unsigned char* end, unsigned& cp) {
  const unsigned char c = p[0];
  const size_t left = static_cast<size_t>(end - p);
  // C0 and C1 are left out because they could only be overlong forms of ASCII. C3 A9 gives (3 <<
  // 6) | 0x29 = 0xE9.
  if (c >= 0xC2 && c <= 0xDF) {
    // The length test has to come first: it stops the evaluation before p[1] is read past the end.
    if (left < 2 || !IsContinuation(p[1])) return 0;
    cp = ((c & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    return 2;
  }
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3 || !IsContinuation(p[1]) || !IsContinuation(p[2])) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;  // overlong
    cp = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    return 3;
  }
  // Lead bytes above F4 would name code points beyond U+10FFFF. F0 9F 98 80 gives (0x1F << 12) |
  // (0x18 << 6) = 0x1F600.
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4 || !IsContinuation(p[1]) || !IsContinuation(p[2]) || !IsContinuation(p[3])) return 0;
    if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F)) return 0;  // overlong, beyond U+10FFFF
    cp = ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    return 4;
  }
  // Reached by stray continuation bytes and by the lead bytes C0, C1 and F5 to FF.
  return 0;
}

// Writes the escape of the character at p; returns the position after it.
const unsigned char* AppendEscape(std::string& out, const unsigned char* p, const unsigned char* end) {
  const unsigned char c = *p;
  switch (c) {
    case '"':
      out.append("\\\"", 2);
      return p + 1;
    case '\\':
      out.append("\\\\", 2);
      return p + 1;
    case '\n':
      out.append("\\n", 2);
      return p + 1;
    case '\r':
      out.append("\\r", 2);
      return p + 1;
    case '\t':
      out.append("\\t", 2);
      return p + 1;
    case '\f':
      out.append("\\f", 2);
      return p + 1;
    case '\b':
      out.append("\\b", 2);
      return p + 1;
    default:
      break;
  }
  if (c < 0x80) {
    AppendCodeUnit(out, c);
    return p + 1;
  }
  unsigned cp = 0;
  const size_t used = DecodeUtf8(p, end, cp);
  if (used == 0) {
    // Not UTF-8: a byte that names no character becomes the replacement character.
    AppendCodeUnit(out, 0xFFFD);
    // Stepping over a single byte lets decoding pick up again at the next one, so a valid
    // character after the bad byte survives. A cut-off E2 82 at the end of the string becomes two
    // replacement characters.
    return p + 1;
  }
  if (cp >= 0x10000) {
    // Code points above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper
    // bits 0x3D give D83D and whose low ten bits 0x200 give DE00.
    cp -= 0x10000;
    AppendCodeUnit(out, 0xD800 + (cp >> 10));
    AppendCodeUnit(out, 0xDC00 + (cp & 0x3FF));
  } else {
    AppendCodeUnit(out, cp);
  }
  return p + used;
}

// An absent string is written as null and an empty one as a pair of quotes, so the two stay
// distinct when the text is read back.
void AppendString(std::string& out, const std::optional<std::string>& s) {
  if (!s) {
    out.append("null", 4);
    return;
  }
  out.push_back('"');
  // Bytes are handled as unsigned because they index kNeedsEscape; where plain char is signed,
  // bytes from 0x80 up would give negative indices.
  const auto* p = reinterpret_cast<const unsigned char*>(s->data());
  const auto* end = p + s->size();
  // Start of the bytes not yet written. Plain bytes are only passed over, then copied in one block
  // when an escape or the end of the string is reached.
  const auto* run = p;
  while (p < end) {
    if (!kNeedsEscape[*p]) {
      ++p;
      continue;
    }
    out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
    p = AppendEscape(out, p, end);
    run = p;
  }
  out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
  out.push_back('"');
}

void AppendInt(std::string& out, int32_t v) {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room
  // and its error code needs no check.
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, static_cast<size_t>(res.ptr - buf));
}

void AppendFloat(std::string& out, float v) {
  char buf[kNumberFormMaxChars];
  out.append(buf, FormatRecordFloat(v, buf));
}

void AppendBool(std::string& out, bool b) {
  if (b) {
    out.append("true", 4);
  } else {
    out.append("false", 5);
  }
}

template <size_t N>
void AppendLiteral(std::string& out, const char (&text)[N]) {
  // N counts the terminating NUL of the literal, which must not reach the output. Pass string
  // literals only: a partly filled char array would be appended with its unused tail.
  out.append(text, N - 1);
}

// Two quotes around the text, or the four letters of null.
size_t TextSize(const std::optional<std::string>& s) { return s ? s->size() + 2 : 4; }

// Close to the written size when nothing needs escaping, so that writing rarely reallocates.
size_t EstimateSize(const Recording& r) {
  // Only a hint for reserve: too low a figure costs a reallocation, not correctness. One frame
  // with a single "Horizontal" sample counts 32 + 56 + 96 + 12 = 196 bytes.
  size_t n = 32;
  for (const RecordingFrame& f : r.frames) {
    n += 56;
    for (const InputSample& s : f.inputs) n += 96 + TextSize(s.inputName);
    for (const SyncedProperty& p : f.syncedProperties) n += 24 + TextSize(p.name) + TextSize(p.property);
  }
  return n;
}

// ---- reading ----

enum class Where : uint8_t { Start, Recording, Frames, Frame, Inputs, Input, Properties, Property, Done };

// The key whose value is due next. It is None before a key, after a finished value and between the
// elements of a list.
enum class Field : uint8_t {
  None,
  FrameRate,
  Frames,  // a recording
  RecordTime,
  Inputs,
  Properties,  // a frame
  InputName,
  IsAxis,
  MouseButtonNum,
  ButtonState,
  AxisValue,  // an input sample
  Name,
  PropertyText,  // a synced property
};

// Gives the key spelling used in error paths. The same spellings stand in RecordingHandler::Key
// and AppendRecordingText, so a renamed key has to change in all three places.
const char* KeyName(Field f) {
  switch (f) {
    case Field::FrameRate:
      return "frameRate";
    case Field::Frames:
      return "frames";
    case Field::RecordTime:
      return "recordTime";
    case Field::Inputs:
      return "inputs";
    case Field::Properties:
      return "syncedProperties";
    case Field::InputName:
      return "inputName";
    case Field::IsAxis:
      return "isAxis";
    case Field::MouseButtonNum:
      return "mouseButtonNum";
    case Field::ButtonState:
      return "buttonState";
    case Field::AxisValue:
      return "axisValue";
    case Field::Name:
      return "name";
    case Field::PropertyText:
      return "property";
    case Field::None:
      break;
  }
  return "";
}

// Exact, case-sensitive match; comparing the lengths first keeps memcmp within both strings.
bool KeyIs(const char* key, size_t len, std::string_view name) {
  return len == name.size() && std::memcmp(key, name.data(), len) == 0;
}

// A number token as the JSON reader found it. A token with ".", "e" or "E" is floating; any
// other is an integer token. The careful reader gives the token's text, from which the value of
// a floating token is read here (`real`); the fast reader gives the value.
using NumberToken = engine::JsonNumber;

// Fills a Recording from the events of a JSON reader, in document order. Each event is checked
// against where in the structure the reader stands; the first mismatch stops the reader with a
// message.
class RecordingHandler final : public engine::JsonEventHandler {
public:
  // Keeps a reference, so the recording must outlive the handler. Events write into it as they
  // come, which leaves it partly filled when reading fails.
  explicit RecordingHandler(Recording& out) : m_out(out) {}

  const std::string& Message() const { return m_message; }

  bool Null() override {
    if (std::optional<std::string>* s = StringField()) {
      // Null makes the text absent, whereas a missing inputName key leaves the empty string that
      // InputSample starts with.
      s->reset();
      return Done();
    }
    return Mismatch("null");
  }
  bool Bool(bool b) override {
    if (m_where == Where::Input && m_field == Field::IsAxis) {
      Sample().isAxis = b;
      return Done();
    }
    if (m_where == Where::Input && m_field == Field::ButtonState) {
      Sample().buttonState = b;
      return Done();
    }
    return Mismatch(b ? "true" : "false");
  }
  bool Number(const NumberToken& number) override {
    // Copied because the event's token is const and its value may still have to be filled in.
    NumberToken token = number;
    // Applies to floating tokens that arrive as text only. If no value can be had from the text,
    // `real` stays empty and ReadFloat reports it.
    if (token.floating && !token.real && !token.text.empty()) token.real = ParseJsonNumber(token.text);
    if (m_where == Where::Recording && m_field == Field::FrameRate) return ReadInt(token, m_out.frameRate);
    if (m_where == Where::Input && m_field == Field::MouseButtonNum) return ReadInt(token, Sample().mouseButtonNum);
    if (m_where == Where::Frame && m_field == Field::RecordTime)
      return ReadFloat(token, m_out.frames.back().recordTime);
    if (m_where == Where::Input && m_field == Field::AxisValue) return ReadFloat(token, Sample().axisValue);
    return Mismatch("the number " + std::string(token.text));
  }
  bool String(std::string_view text) override {
    if (std::optional<std::string>* s = StringField()) {
      s->emplace(text);
      return Done();
    }
    return Mismatch("a string");
  }
  // The new element is appended before its keys arrive, so back() refers to it while they are
  // read. Keys that the text leaves out keep the struct's defaults, such as -1 for mouseButtonNum.
  bool StartObject() override {
    switch (m_where) {
      case Where::Start:
        m_where = Where::Recording;
        return true;
      case Where::Frames:
        m_out.frames.emplace_back();
        m_where = Where::Frame;
        return true;
      case Where::Inputs:
        m_out.frames.back().inputs.emplace_back();
        m_where = Where::Input;
        return true;
      case Where::Properties:
        m_out.frames.back().syncedProperties.emplace_back();
        m_where = Where::Property;
        return true;
      default:
        return Mismatch("an object");
    }
  }
  bool Key(std::string_view name) override {
    const char* key = name.data();
    const size_t len = name.size();
    // Cleared first so that, for an unknown key, Path() names the enclosing object and not a field
    // in it.
    m_field = Field::None;
    switch (m_where) {
      case Where::Recording:
        if (KeyIs(key, len, "frameRate"))
          m_field = Field::FrameRate;
        else if (KeyIs(key, len, "frames"))
          m_field = Field::Frames;
        break;
      case Where::Frame:
        if (KeyIs(key, len, "recordTime"))
          m_field = Field::RecordTime;
        else if (KeyIs(key, len, "inputs"))
          m_field = Field::Inputs;
        else if (KeyIs(key, len, "syncedProperties"))
          m_field = Field::Properties;
        break;
      case Where::Input:
        if (KeyIs(key, len, "inputName"))
          m_field = Field::InputName;
        else if (KeyIs(key, len, "isAxis"))
          m_field = Field::IsAxis;
        else if (KeyIs(key, len, "mouseButtonNum"))
          m_field = Field::MouseButtonNum;
        else if (KeyIs(key, len, "buttonState"))
          m_field = Field::ButtonState;
        else if (KeyIs(key, len, "axisValue"))
          m_field = Field::AxisValue;
        break;
      case Where::Property:
        if (KeyIs(key, len, "name"))
          m_field = Field::Name;
        else if (KeyIs(key, len, "property"))
          m_field = Field::PropertyText;
        break;
      default:
        break;
    }
    // A key that the current object does not have is an error, not something to skip.
    if (m_field != Field::None) return true;
    // Quoted as the text form writes strings, so that the message stays on one line.
    std::string quoted;
    AppendString(quoted, std::string(key, len));
    return Fail("unknown key " + quoted + " in " + Path() + "; " + KnownKeys());
  }
  // Steps back to the enclosing list. m_field needs no reset here, since each accepted value or
  // list start has already cleared it.
  bool EndObject() override {
    switch (m_where) {
      case Where::Recording:
        m_where = Where::Done;
        break;
      case Where::Frame:
        m_where = Where::Frames;
        break;
      case Where::Input:
        m_where = Where::Inputs;
        break;
      case Where::Property:
        m_where = Where::Properties;
        break;
      default:
        break;  // RapidJSON only ends what was started
    }
    return true;
  }
  bool StartArray() override {
    // A key given twice counts once, with its last value.
    if (m_where == Where::Recording && m_field == Field::Frames) {
      m_out.frames.clear();
      m_where = Where::Frames;
    } else if (m_where == Where::Frame && m_field == Field::Inputs) {
      m_out.frames.back().inputs.clear();
      m_where = Where::Inputs;
    } else if (m_where == Where::Frame && m_field == Field::Properties) {
      m_out.frames.back().syncedProperties.clear();
      m_where = Where::Properties;
    } else {
      return Mismatch("a list");
    }
    // With None, a wrong element inside the list is reported by its index, and the enclosing
    // object is ready for its next key once the list ends.
    m_field = Field::None;
    return true;
  }
  bool EndArray() override {
    // Frames belong to the recording; the other two lists, inputs and properties, both belong to a
    // frame.
    m_where = m_where == Where::Frames ? Where::Recording : Where::Frame;
    return true;
  }

private:
  // Valid only in Where::Input, when StartObject has appended both the frame and the sample; on an
  // empty list back() is undefined. Property() has the same condition for Where::Property.
  InputSample& Sample() { return m_out.frames.back().inputs.back(); }
  SyncedProperty& Property() { return m_out.frames.back().syncedProperties.back(); }

  // Picks the text that the next string or null belongs to; nullptr means that neither is
  // acceptable here, and the caller reports a mismatch.
  std::optional<std::string>* StringField() {
    if (m_where == Where::Input && m_field == Field::InputName) return &Sample().inputName;
    if (m_where == Where::Property && m_field == Field::Name) return &Property().name;
    if (m_where == Where::Property && m_field == Field::PropertyText) return &Property().property;
    return nullptr;
  }

  // Ends a value: the key is used up, and true tells the reader to go on.
  bool Done() {
    m_field = Field::None;
    return true;
  }

  bool ReadInt(const NumberToken& token, int32_t& out) {
    // Any floating token is refused even if its value is whole, so a frameRate of 60.0 fails, as
    // does 2147483648, which is one past the 32-bit range.
    if (token.floating || !token.int32)
      return Fail(Path() + " must be a whole number that fits in 32 bits, not " + std::string(token.text));
    out = *token.int32;
    return Done();
  }

  bool ReadFloat(const NumberToken& token, float& out) {
    if (!token.floating) {
      if (!token.int32)
        return Fail(Path() + " must be a 32-bit float; the whole number " + std::string(token.text) +
                    " does not fit in 32 bits");
      // Large whole numbers are rounded to the nearest float: 16777217 is stored as 16777216.
      out = static_cast<float>(*token.int32);
      return Done();
    }
    // Parsed to the nearest double, then rounded to the nearest float; beyond the float range
    // that is an infinity of the token's sign (playback reads such an axis value as 0).
    if (!token.real) return Fail(Path() + " " + std::string(token.text) + " is beyond the 64-bit float range");
    out = static_cast<float>(*token.real);
    return Done();
  }

  // Builds the message from what was due and what came, such as "frames[2].inputs[0].axisValue
  // must be a number, not a string".
  bool Mismatch(const std::string& found) {
    if (m_where == Where::Start) return Fail("a recording text must be a JSON object, not " + found);
    std::string expected;
    switch (m_field) {
      case Field::FrameRate:
      case Field::MouseButtonNum:
        expected = "a whole number";
        break;
      case Field::RecordTime:
      case Field::AxisValue:
        expected = "a number";
        break;
      case Field::Frames:
      case Field::Inputs:
      case Field::Properties:
        expected = "a list";
        break;
      case Field::IsAxis:
      case Field::ButtonState:
        expected = "true or false";
        break;
      case Field::InputName:
      case Field::Name:
      case Field::PropertyText:
        expected = "a string or null";
        break;
      case Field::None:
        expected = "an object";
        break;
    }
    std::string path = Path();
    if (m_field == Field::None) {
      // An element of a list: name the element that was due.
      const size_t next = m_where == Where::Frames   ? m_out.frames.size()
                          : m_where == Where::Inputs ? m_out.frames.back().inputs.size()
                                                     : m_out.frames.back().syncedProperties.size();
      path += "[" + std::to_string(next) + "]";
    }
    return Fail(path + " must be " + expected + ", not " + found);
  }

  // Returning false stops the reader, so the first message is the one kept.
  bool Fail(std::string message) {
    m_message = std::move(message);
    return false;
  }

  // Where the reader stands, as "frames[2].inputs[0].axisValue".
  std::string Path() const {
    std::string p;
    // Puts a dot before the name unless the path is still empty.
    auto dot = [&p](const char* name) {
      if (!p.empty()) p += '.';
      p += name;
    };
    if (m_where == Where::Recording || m_where == Where::Start || m_where == Where::Done) {
      if (m_field == Field::None) return "the recording";
      dot(KeyName(m_field));
      return p;
    }
    p = "frames";
    if (m_where == Where::Frames) return p;
    // The current frame is already in the list, hence size minus one; Mismatch uses the plain size
    // for an element that has not begun.
    p += "[" + std::to_string(m_out.frames.size() - 1) + "]";
    const RecordingFrame& f = m_out.frames.back();
    if (m_where == Where::Inputs || m_where == Where::Input) {
      dot("inputs");
      if (m_where == Where::Input) p += "[" + std::to_string(f.inputs.size() - 1) + "]";
    } else if (m_where == Where::Properties || m_where == Where::Property) {
      dot("syncedProperties");
      if (m_where == Where::Property) p += "[" + std::to_string(f.syncedProperties.size() - 1) + "]";
    }
    const bool inObject = m_where == Where::Frame || m_where == Where::Input || m_where == Where::Property;
    if (inObject && m_field != Field::None) dot(KeyName(m_field));
    return p;
  }

  std::string KnownKeys() const {
    switch (m_where) {
      case Where::Recording:
        return "a recording has frameRate and frames";
      case Where::Frame:
        return "a frame has recordTime, inputs and syncedProperties";
      case Where::Input:
        return "an input sample has inputName, isAxis, mouseButtonNum, buttonState and axisValue";
      // Of the states in which a key can arrive, only Where::Property is left for the default.
      default:
        return "a synced property has name and property";
    }
  }

  Recording& m_out;
  Where m_where = Where::Start;
  Field m_field = Field::None;
  std::string m_message;
};

void Locate(std::string_view text, size_t offset, RecordingTextError& error) {
  error.offset = offset;
  error.line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == '\n') {
      ++error.line;
      lineStart = i + 1;
    }
  error.column = static_cast<int>(offset - lineStart) + 1;
}

// The careful reader: RapidJSON's SAX reader, which says where it stopped. Used when the fast
// reader fails, to say why and where, and as the judge of texts that simdjson refuses but
// RapidJSON takes (a lone escaped low surrogate, for one).
}  // namespace

// Does not check the text's length; TextToRecording does that before calling. `error` may be null,
// and it is left untouched when reading succeeds.
std::optional<Recording> TextToRecordingWithPosition(std::string_view text, RecordingTextError* error) {
  Recording recording;
  RecordingHandler handler(recording);
  const engine::JsonEventsResult result = engine::ReadJsonEvents(text, handler);
  using Status = engine::JsonEventsResult::Status;
  if (result.status == Status::Read) return recording;
  if (error != nullptr) {
    // The handler has a message only if it stopped the reader itself; for malformed JSON the
    // explanation comes from the reader's result.
    if (result.status == Status::StoppedByHandler) {
      error->message = handler.Message();
    } else if (result.status == Status::Malformed) {
      error->message = "not well-formed JSON: " + result.message;
    } else {
      error->message = "not well-formed JSON: a NUL character after the recording";
    }
    Locate(text, result.offset, *error);
  }
  return std::nullopt;
}

std::string RecordingTextError::ToString() const {
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

// Appends after whatever `out` already holds. The text has no spaces or line breaks between
// tokens, and each field is written even at its default value.
void AppendRecordingText(const Recording& r, std::string& out) {
  out.reserve(out.size() + EstimateSize(r));
  AppendLiteral(out, "{\"frameRate\":");
  AppendInt(out, r.frameRate);
  AppendLiteral(out, ",\"frames\":[");
  bool firstFrame = true;
  for (const RecordingFrame& f : r.frames) {
    // The comma goes before each element except the first, since JSON allows none after the last.
    if (!firstFrame) out.push_back(',');
    firstFrame = false;
    AppendLiteral(out, "{\"recordTime\":");
    AppendFloat(out, f.recordTime);
    AppendLiteral(out, ",\"inputs\":[");
    bool first = true;
    for (const InputSample& s : f.inputs) {
      if (!first) out.push_back(',');
      first = false;
      AppendLiteral(out, "{\"inputName\":");
      AppendString(out, s.inputName);
      AppendLiteral(out, ",\"isAxis\":");
      AppendBool(out, s.isAxis);
      AppendLiteral(out, ",\"mouseButtonNum\":");
      AppendInt(out, s.mouseButtonNum);
      AppendLiteral(out, ",\"buttonState\":");
      AppendBool(out, s.buttonState);
      AppendLiteral(out, ",\"axisValue\":");
      AppendFloat(out, s.axisValue);
      out.push_back('}');
    }
    AppendLiteral(out, "],\"syncedProperties\":[");
    // The flag is shared with the inputs list; without this reset, a frame with inputs would get a
    // comma before its first property.
    first = true;
    for (const SyncedProperty& p : f.syncedProperties) {
      if (!first) out.push_back(',');
      first = false;
      AppendLiteral(out, "{\"name\":");
      AppendString(out, p.name);
      AppendLiteral(out, ",\"property\":");
      AppendString(out, p.property);
      out.push_back('}');
    }
    AppendLiteral(out, "]}");
  }
  AppendLiteral(out, "]}");
}

std::string RecordingToText(const Recording& recording) {
  std::string out;
  AppendRecordingText(recording, out);
  return out;
}

std::optional<Recording> TextToRecording(std::string_view text, RecordingTextError* error) {
  // Tested before either reader runs, so an overlong text costs no parsing.
  if (text.size() > kMaxRecordingTextBytes) {
    if (error != nullptr) {
      error->message =
          "the recording text is longer than " + engine::ByteSize(kMaxRecordingTextBytes) + ", the most that is read";
      // Nothing has been read at this point, so the error points at the start of the text.
      error->offset = 0;
      error->line = error->column = 1;
    }
    return std::nullopt;
  }
  // simdjson reads fastest (measured on recordings of ten minutes) but says nothing of where a
  // text went wrong; any text it refuses goes to the careful reader.
  {
    // Scoped to this block so that whatever a failed attempt has stored is released before the
    // second reading begins.
    Recording recording;
    RecordingHandler handler(recording);
    if (engine::ReadJsonEventsFast(text, handler)) return recording;
  }
  // This can still succeed, so a refusal by the fast reader alone is not reported as an error.
  return TextToRecordingWithPosition(text, error);
}

}  // namespace game
