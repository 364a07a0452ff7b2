/*
 * The tests turn Recording values into JSON text and back, comparing the written text character by
 * character and the read values field by field. A small worked example is shared by both
 * directions, so the text that the writer must produce is the same text that the reader must
 * accept. Helpers cut one input sample out of the written text, or collect the message of a failed
 * read, so that each case can be stated as one short literal. Later tests send random recordings
 * through writer and reader, check how frames are filled by index and name, and check the size
 * limit.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

#include "game/ghost/NumberForms.h"
#include "game/ghost/RecordingText.h"
#include "game/ghost/VectorText.h"

using namespace game;

namespace {

// The text has to stay on one line without spaces, since the writer test compares it to the
// character. The empty middle frame is part of the example: it shows that a frame without content
// is still written in full.
const char* const kWorkedExample =
    R"({"frameRate":60,"frames":[{"recordTime":0.0,"inputs":[],"syncedProperties":[{"name":"position","property":"12.5,3.25,-0.75"},{"name":"rotation","property":"0,90,359.5"}]},{"recordTime":0.0,"inputs":[],"syncedProperties":[]},{"recordTime":0.0,"inputs":[],"syncedProperties":[{"name":"position","property":"12.75,3.25,-0.75"},{"name":"rotation","property":"0,90,359.5"}]}]})";

// Nothing is added to frame 1, so it exists only because adding to frame 2 fills the gap. The
// vectors pass through VectorToText, which writes a zero as "0", while the recordTime members use
// the other number form and write "0.0".
Recording WorkedExample() {
  Recording r;
  r.AddProperty(0, {"position", VectorToText({12.5f, 3.25f, -0.75f})});
  r.AddProperty(0, {"rotation", VectorToText({0.f, 90.f, 359.5f})});
  r.AddProperty(2, {"position", VectorToText({12.75f, 3.25f, -0.75f})});
  r.AddProperty(2, {"rotation", VectorToText({0.f, 90.f, 359.5f})});
  return r;
}

// The button members are left alone, so a sample made here also shows their defaults, -1 and
// false, when it is written.
InputSample Axis(std::string name, float value) {
  InputSample s;
  s.inputName = std::move(name);
  s.isAxis = true;
  s.axisValue = value;
  return s;
}

// The string is bounded by what FormatRecordFloat returns, so the buffer needs no terminating NUL,
// only room for kNumberFormMaxChars characters.
std::string FloatForm(float v) {
  char buf[kNumberFormMaxChars];
  return std::string(buf, FormatRecordFloat(v, buf));
}

// Writes a recording with this one sample in frame 0 and cuts away the fixed text around it,
// leaving the sample's own object with its braces. The cut relies on the default frame rate, a
// record time of zero and an empty property list; the two EXPECT lines report it if that
// surrounding text changes.
std::string SampleText(const InputSample& s) {
  Recording r;
  r.AddInput(0, s);
  const std::string text = RecordingToText(r);
  const std::string head = R"({"frameRate":60,"frames":[{"recordTime":0.0,"inputs":[)";
  const std::string tail = R"(],"syncedProperties":[]}]})";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  return text.substr(head.size(), text.size() - head.size() - tail.size());
}

// Returns only the message; the position is kept apart in the error's line and column. Taking a
// string_view lets a case contain a NUL byte, which a plain C string would end at.
std::string Fails(std::string_view text) {
  RecordingTextError error;
  const auto r = TextToRecording(text, &error);
  EXPECT_FALSE(r.has_value()) << text;
  return error.message;
}

// Comparing bit patterns is stricter than comparing floats, where 0.0 and -0.0 count as equal.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

// ---- writing ----

TEST(RecordingWriter, WritesTheWorkedExampleToTheCharacter) {
  EXPECT_EQ(RecordingToText(WorkedExample()), kWorkedExample);
}

// A negative frame rate is written as it stands, so the writer applies no range check to it.
// Resizing the list directly gives two default frames, which still show all three members.
TEST(RecordingWriter, WritesEmptyRecordingsFramesAndListsInFull) {
  EXPECT_EQ(RecordingToText(Recording{}), R"({"frameRate":60,"frames":[]})");
  Recording r;
  r.frameRate = -7;
  r.frames.resize(2);
  EXPECT_EQ(RecordingToText(r), R"({"frameRate":-7,"frames":[{"recordTime":0.0,"inputs":[],"syncedProperties":[]},)"
                                R"({"recordTime":0.0,"inputs":[],"syncedProperties":[]}]})");
}

TEST(RecordingWriter, WritesAnInputSampleWithEveryMemberInOrder) {
  EXPECT_EQ(SampleText(Axis("Horizontal", 0.5f)),
            R"({"inputName":"Horizontal","isAxis":true,"mouseButtonNum":-1,"buttonState":false,"axisValue":0.5})");
  InputSample button;
  button.inputName = "Fire1";
  button.mouseButtonNum = 0;
  button.buttonState = true;
  EXPECT_EQ(SampleText(button),
            R"({"inputName":"Fire1","isAxis":false,"mouseButtonNum":0,"buttonState":true,"axisValue":0.0})");
}

TEST(RecordingWriter, WritesAbsentStringsAsNull) {
  InputSample s;
  s.inputName.reset();
  // The first 18 characters are exactly the opening brace, the quoted key, the colon, null and the
  // comma.
  EXPECT_EQ(SampleText(s).substr(0, 18), R"({"inputName":null,)");
  Recording r;
  r.frames.resize(1);
  // Pushing into the list directly bypasses AddProperty, which matches entries by name. The two
  // entries differ only in an absent name against an empty one, and the text must keep that
  // difference as null against "".
  r.frames[0].syncedProperties.push_back({std::nullopt, std::nullopt});
  r.frames[0].syncedProperties.push_back({"", std::nullopt});
  EXPECT_EQ(RecordingToText(r), R"({"frameRate":60,"frames":[{"recordTime":0.0,"inputs":[],"syncedProperties":)"
                                R"([{"name":null,"property":null},{"name":"","property":null}]}]})");
}

// The float is widened to a double and rounded to 15 significant digits, which exposes the binary
// value: 0.1f gives 0.100000001490116. A decimal exponent from -4 to 14 gives the plain form, with
// ".0" added to whole values; outside that range the E form is used, without an added ".0".
TEST(RecordingWriter, WritesFloatsWidenedWithFifteenSignificantDigits) {
  struct Case {
    float value;
    const char* text;
  };
  // The exponent is judged on the widened value, not on the source literal. 1e15f is really
  // 999999986991104, which has 15 digits and so exponent 14, and stays plain. Likewise 0.0001f
  // lies just below 0.0001, so its exponent is -5 and it takes the E form.
  const Case cases[] = {
      {0.f, "0.0"},
      {1.f, "1.0"},
      {-1.f, "-1.0"},
      {0.5f, "0.5"},
      {-0.f, "-0.0"},
      {0.1f, "0.100000001490116"},          // the exact base-2 value shows
      {1e-05f, "9.99999974737875E-06"},     // exponent of the first digit is -6
      {0.0001f, "9.99999974737875E-05"},    // -5: exponent form
      {0.000244140625f, "0.000244140625"},  // -4: still plain
      {2.5e20f, "2.50000005010219E+20"},
      {1125899906842624.f, "1.12589990684262E+15"},  // 15: exponent form
      {562949953421312.f, "562949953421312.0"},      // 14: plain, with the ".0"
      {1e15f, "999999986991104.0"},
      {123456792.f, "123456792.0"},
      {-3.75f, "-3.75"},
      {1.f / 3.f, "0.333333343267441"},
      {FLT_MIN, "1.17549435082229E-38"},
      {16777216.f, "16777216.0"},
      // Not fixed by the format; chosen so that every written text reads back (an infinity as
      // itself: a number beyond the float range reads as one).
      {std::nanf(""), "0.0"},
      {INFINITY, "1E+39"},
      {-INFINITY, "-1E+39"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatForm(c.value), c.text);
  }
  // The same forms inside the text, for both float members.
  Recording r;
  // The two names must differ, because a second sample with the same name in a frame would replace
  // the first and its 1.0 would be missing from the text.
  r.AddInput(0, Axis("a", 1.f));
  r.AddInput(0, Axis("b", -1.f));
  // Frame 0 can be indexed here only because AddInput has already created it.
  r.frames[0].recordTime = 0.1f;
  const std::string text = RecordingToText(r);
  EXPECT_NE(text.find(R"("recordTime":0.100000001490116,)"), std::string::npos) << text;
  // The closing brace in the searched text also pins axisValue as the last member, and the colon
  // directly before the digit keeps this search from matching the -1.0 sample.
  EXPECT_NE(text.find(R"("axisValue":1.0})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("axisValue":-1.0})"), std::string::npos) << text;
}

TEST(RecordingWriter, EscapesStringsAsUtf16CodeUnits) {
  struct Case {
    std::string name;
    const char* written;
  };
  // The entries with an explicit length keep control bytes that include NUL, which would otherwise
  // end the string. The literal holding FF is split because a following "b" would be taken as
  // another hex digit. In the overlong case each of the two bytes is replaced separately, so two
  // FFFD units appear.
  const Case cases[] = {
      {"a\"b\\c\td", R"("a\"b\\c\td")"},
      {"caf\xC3\xA9", R"("caf\u00E9")"},
      {"\n\r\f\b", R"("\n\r\f\b")"},
      {std::string("\x01\x1F\x7F", 3), R"("\u0001\u001F\u007F")"},
      {std::string("\0", 1), R"("\u0000")"},
      {" ~/<>&'", R"(" ~/<>&'")"},
      {"\xE2\x82\xAC", R"("\u20AC")"},            // euro sign, three bytes
      {"\xF0\x9F\x98\x80", R"("\uD83D\uDE00")"},  // beyond the BMP: a surrogate pair
      {"\xED\xB0\x80", R"("\uDC00")"},            // a lone surrogate a read text held
      {"a\xFF"
       "b\xC3",
       R"("a\uFFFDb\uFFFD")"},            // bytes that are not UTF-8
      {"\xC0\xAF", R"("\uFFFD\uFFFD")"},  // overlong form of '/'
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    InputSample s;
    s.inputName = c.name;
    const std::string text = SampleText(s);
    // The quoted name starts at offset 13, after the opening brace, the eleven characters of the
    // quoted key and the colon, and it ends at the comma before isAxis.
    EXPECT_EQ(text.substr(13, text.find(",\"isAxis\"") - 13), c.written);
  }
}

// ---- reading ----

TEST(RecordingReader, ReadsTheWorkedExampleInAnyKeyOrderAndLayout) {
  // Besides the shuffled keys and added whitespace, the first recordTime is the integer token 0
  // instead of 0.0, which must read as the same float.
  const char* const reordered = R"(
    {
      "frames" : [
        { "syncedProperties" : [ { "property" : "12.5,3.25,-0.75", "name" : "position" },
                                 {"property":"0,90,359.5","name":"rotation"} ],
          "inputs" : [ ], "recordTime" : 0 },
        {"syncedProperties":[],"recordTime":0.0,"inputs":[]},
        { "inputs":[],
          "syncedProperties":[{"name":"position","property":"12.75,3.25,-0.75"},
                              {"name":"rotation","property":"0,90,359.5"}],
          "recordTime": 0.0 }
      ],
      "frameRate" : 60
    }
  )";
  const auto plain = TextToRecording(kWorkedExample);
  const auto spaced = TextToRecording(reordered);
  ASSERT_TRUE(plain && spaced);
  EXPECT_EQ(*plain, WorkedExample());
  EXPECT_EQ(*spaced, WorkedExample());
  // Key order and layout of the source are not remembered, so writing the rearranged text gives
  // the standard form again.
  EXPECT_EQ(RecordingToText(*spaced), kWorkedExample);
}

TEST(RecordingReader, MissingKeysKeepTheirDefaults) {
  const auto r = TextToRecording(R"({"frames":[{},{"inputs":[{}],"syncedProperties":[{}]}]})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->frameRate, 60);
  ASSERT_EQ(r->FrameCount(), 2);
  EXPECT_EQ(r->frames[0], RecordingFrame{});
  ASSERT_EQ(r->frames[1].inputs.size(), 1u);
  EXPECT_EQ(r->frames[1].inputs[0], InputSample{});
  // The defaults for absent strings differ by type: a missing inputName reads as an empty string,
  // while a missing property name or value reads as no value at all.
  EXPECT_EQ(r->frames[1].inputs[0].inputName, std::optional<std::string>(""));
  EXPECT_EQ(r->frames[1].syncedProperties[0], (SyncedProperty{std::nullopt, std::nullopt}));
  EXPECT_EQ(TextToRecording("{}")->frames.size(), 0u);
}

// Each value tests how a token is converted: -0 is a valid whole number, an integer may stand for
// a float, and decimals are rounded to a double before being narrowed to a float. Members left out
// of a sample keep their defaults.
TEST(RecordingReader, ReadsNumbersStringsAndNullsByTheirTokens) {
  const auto r = TextToRecording(
      R"({"frameRate":-0,"frames":[{"recordTime":3,"inputs":[)"
      R"({"inputName":null,"isAxis":true,"mouseButtonNum":2147483647,"buttonState":true,"axisValue":1},)"
      R"({"inputName":"caf\u00e9 \"\/\ud83d\ude00","axisValue":0.1},)"
      R"({"inputName":"x","axisValue":1e-400},)"
      R"({"inputName":"y","axisValue":-2.5E-1},)"
      R"({"inputName":"z","axisValue":0.10000000149011612}],)"
      R"("syncedProperties":[{"name":"position","property":null}]}]})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->frameRate, 0);
  const RecordingFrame& f = r->frames[0];
  EXPECT_EQ(f.recordTime, 3.f);
  ASSERT_EQ(f.inputs.size(), 5u);
  EXPECT_FALSE(f.inputs[0].inputName.has_value());
  EXPECT_TRUE(f.inputs[0].isAxis && f.inputs[0].buttonState);
  // This is the largest whole number accepted; one more, 2147483648, is among the rejected frame
  // rates.
  EXPECT_EQ(f.inputs[0].mouseButtonNum, INT32_MAX);
  EXPECT_EQ(f.inputs[0].axisValue, 1.f);  // an integer token reads as a float
  // The escaped e-acute becomes two UTF-8 bytes, the escaped slash a plain slash, and the
  // surrogate pair is joined into a single four-byte character.
  EXPECT_EQ(f.inputs[1].inputName, "caf\xC3\xA9 \"/\xF0\x9F\x98\x80");
  EXPECT_EQ(Bits(f.inputs[1].axisValue), Bits(0.1f));  // 0.1 to a double, then to the nearest float
  EXPECT_EQ(f.inputs[2].axisValue, 0.f);               // below the double range: zero
  EXPECT_EQ(f.inputs[3].axisValue, -0.25f);
  EXPECT_EQ(Bits(f.inputs[4].axisValue), Bits(0.1f));
  EXPECT_EQ(f.syncedProperties[0].name, "position");
  EXPECT_FALSE(f.syncedProperties[0].property.has_value());
}

// These numbers fit in a double but not all of them in a float, so narrowing gives an infinity
// with the number's sign. The limit differs from that of the double range: 1e309 cannot be held
// even as a double and makes the whole text fail.
TEST(RecordingReader, NumbersBeyondTheFloatRangeRoundToInfinities) {
  const std::string text = R"({"frames":[{"recordTime":1e39,"inputs":[)"
                           R"({"axisValue":-3.5e38},{"axisValue":1E+39},{"axisValue":3.4028235e38}]}]})";
  // Both reading functions get the same text and must give the same values, so a change to number
  // handling in one has to be matched in the other.
  for (const auto& r : {TextToRecording(text), TextToRecordingWithPosition(text)}) {
    ASSERT_TRUE(r);
    const RecordingFrame& f = r->frames[0];
    EXPECT_EQ(f.recordTime, INFINITY);
    EXPECT_EQ(f.inputs[0].axisValue, -INFINITY);
    EXPECT_EQ(f.inputs[1].axisValue, INFINITY);
    EXPECT_EQ(f.inputs[2].axisValue, FLT_MAX) << "the largest float is still in range";
    // Written and read again, the infinities stay infinities.
    EXPECT_EQ(TextToRecording(RecordingToText(*r)), r);
  }
}

TEST(RecordingReader, ReadsEdgesOfTheJsonGrammarBothReadersSeeDifferently) {
  // A zero with an exponent beyond the double range is still zero.
  auto r = TextToRecording(R"({"frames":[{"inputs":[{"axisValue":-0e420}]}]})");
  ASSERT_TRUE(r);
  // Negative and positive zero compare equal, so this checks the magnitude and leaves the sign
  // open.
  EXPECT_EQ(r->frames[0].inputs[0].axisValue, 0.f);
  // A lone escaped low surrogate is kept and written back as it came.
  r = TextToRecording(R"({"frames":[{"inputs":[{"inputName":"a\uDC00"}]}]})");
  ASSERT_TRUE(r);
  EXPECT_NE(RecordingToText(*r).find(R"("inputName":"a\uDC00")"), std::string::npos);
  // A text cut after the first byte of a multi-byte character fails cleanly.
  EXPECT_NE(Fails("{\"frameRatrin\xF0").find("not well-formed JSON"), std::string::npos);
}

// A later list replaces the earlier one instead of being appended to it: two frames followed by
// one frame leave one. The same holds inside a frame, where the second, empty inputs list discards
// the sample from the first.
TEST(RecordingReader, TheLastOfARepeatedKeyCounts) {
  const auto r =
      TextToRecording(R"({"frameRate":30,"frames":[{},{}],"frameRate":50,"frames":[{"inputs":[{}],"inputs":[]}]})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->frameRate, 50);
  ASSERT_EQ(r->FrameCount(), 1);
  EXPECT_TRUE(r->frames[0].inputs.empty());
}

// A single bad member anywhere makes the read return no recording, not a partial one. Only part of
// each message is compared, so the hint about allowed keys may follow it.
TEST(RecordingReader, RejectsTheWholeTextWithAReason) {
  struct Case {
    const char* text;
    const char* reason;  // part of the message
  };
  // Whole-number members are judged by their token, so 30.0 and 6e1 are refused although their
  // values are whole. For a float member, the integer token 4294967296 is refused too, while the
  // writer's large floats carry a point or an exponent and are not integer tokens. Paths such as
  // frames[0].inputs[1] count from zero, and key names are case-sensitive, as inputname shows.
  const Case cases[] = {
      {R"({"frameRate":30.0,"frames":[]})", "frameRate must be a whole number that fits in 32 bits, not 30.0"},
      {R"({"frameRate":6e1})", "frameRate must be a whole number that fits in 32 bits, not 6e1"},
      {R"({"frameRate":2147483648})", "not 2147483648"},
      {R"({"frameRate":"60"})", "frameRate must be a whole number, not a string"},
      {R"({"frameRate":null})", "frameRate must be a whole number, not null"},
      {R"({"frameRate":true})", "not true"},
      {R"({"frames":[{"recordTime":0.0,"speed":3}]})", "unknown key \"speed\" in frames[0]"},
      {R"({"frameRate":60,"extra":1})", "unknown key \"extra\" in the recording"},
      {R"({"frames":[{"inputs":[{"inputname":"x"}]}]})", "unknown key \"inputname\" in frames[0].inputs[0]"},
      {R"({"frames":[{"syncedProperties":[{"name":"a","value":"b"}]}]})",
       "unknown key \"value\" in frames[0].syncedProperties[0]"},
      {R"({"frames":[{},{"recordTime":"0"}]})", "frames[1].recordTime must be a number, not a string"},
      {R"({"frames":[{"recordTime":null}]})", "frames[0].recordTime must be a number, not null"},
      {R"({"frames":[{"recordTime":4294967296}]})", "frames[0].recordTime must be a 32-bit float"},
      {R"({"frames":[{"recordTime":1e309}]})", "not well-formed JSON"},
      {R"({"frames":[{"inputs":[{"mouseButtonNum":0.0}]}]})",
       "frames[0].inputs[0].mouseButtonNum must be a whole number"},
      {R"({"frames":[{"inputs":[{"isAxis":1}]}]})",
       "frames[0].inputs[0].isAxis must be true or false, not the number 1"},
      {R"({"frames":[{"inputs":[{"buttonState":null}]}]})", "buttonState must be true or false, not null"},
      {R"({"frames":[{"inputs":[{"inputName":5}]}]})", "inputName must be a string or null, not the number 5"},
      {R"({"frames":[{"syncedProperties":[{"name":["a"]}]}]})",
       "frames[0].syncedProperties[0].name must be a string or null, not a list"},
      {R"({"frames":null})", "frames must be a list, not null"},
      {R"({"frames":{}})", "frames must be a list, not an object"},
      {R"({"frames":[null]})", "frames[0] must be an object, not null"},
      {R"({"frames":[{},[]]})", "frames[1] must be an object, not a list"},
      {R"({"frames":[{"inputs":[{},3]}]})", "frames[0].inputs[1] must be an object, not the number 3"},
      {R"({"frames":[{"syncedProperties":["position"]}]})",
       "frames[0].syncedProperties[0] must be an object, not a string"},
      {R"({"frames":[{"inputs":null}]})", "frames[0].inputs must be a list, not null"},
      {R"([])", "a recording text must be a JSON object, not a list"},
      {R"("x")", "a recording text must be a JSON object, not a string"},
      {R"(null)", "a recording text must be a JSON object, not null"},
      {"", "not well-formed JSON: The document is empty."},
      {R"({"frameRate":60,"frames":[{"recordTime":0.0,"inp)", "not well-formed JSON"},
      {R"({"frameRate":60,"frames":[]}})", "not well-formed JSON"},
      {R"({"frameRate":60,})", "not well-formed JSON"},
      {R"({"frameRate":060})", "not well-formed JSON"},
      {R"({"frameRate":NaN})", "not well-formed JSON"},
      {R"({'frameRate':60})", "not well-formed JSON"},
      {"{\"frames\":[{\"inputs\":[{\"inputName\":\"a\tb\"}]}]}", "not well-formed JSON"},  // raw tab in a string
      {"{\"frames\":[{\"inputs\":[{\"inputName\":\"\xC3\"}]}]}", "not well-formed JSON"},  // broken UTF-8
      {R"({"frames":[{"inputs":[{"inputName":"\ud800"}]}]})", "not well-formed JSON"},     // lone high surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string message = Fails(c.text);
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
  // A NUL inside the text ends nothing early.
  EXPECT_NE(Fails(std::string_view("{\"frameRate\":60}\0{", 19)).find("NUL"), std::string::npos);
  // Here the NUL sits inside the object, before its closing brace, so the text is already broken
  // as JSON. The explicit length of 16 carries the view past the NUL to that brace.
  EXPECT_NE(Fails(std::string_view("{\"frameRate\":6\0}", 16)).find("not well-formed"), std::string::npos);
}

TEST(RecordingReader, SaysWhereTheTextStoppedReading) {
  RecordingTextError error;
  // Lines and columns count from 1. On the third line the opening brace is at column 15 and the
  // quoted key fills columns 16 to 22, so reading stops at column 23.
  ASSERT_FALSE(TextToRecording("{\n  \"frameRate\": 60,\n  \"frames\": [ {\"speed\": 1} ]\n}", &error));
  EXPECT_EQ(error.line, 3);
  EXPECT_EQ(error.column, 23);  // just after the unknown key
  EXPECT_EQ(
      error.ToString(),
      "line 3, column 23: unknown key \"speed\" in frames[0]; a frame has recordTime, inputs and syncedProperties");
  // The same error object is used again, so the reader must overwrite the earlier position. The
  // second line has ten characters, and the unfinished list is noticed at column 11, just past its
  // end.
  ASSERT_FALSE(TextToRecording("{\"frameRate\":60,\n\"frames\":[", &error));
  EXPECT_EQ(error.line, 2);
  EXPECT_EQ(error.column, 11);
}

TEST(RecordingReader, ReadsBackWhatTheWriterWrote) {
  // The fixed seed makes the generator's sequence repeatable, so a failing recording comes up
  // again on the next run.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(-1e6f, 1e6f);
  std::uniform_int_distribution<int> small(0, 3);
  Recording r;
  r.frameRate = 50;
  const std::string names[] = {"Horizontal", "Vertical", "Fire1", "caf\xC3\xA9\t\"q\""};
  // The step is 1 to 4 frames, so the recording also contains skipped frames that must survive as
  // empty ones.
  for (int frame = 0; frame < 300; frame += 1 + small(rng)) {
    for (int i = 0, n = small(rng); i < n; ++i) {
      InputSample s;
      // A name can be drawn twice for one frame; AddInput then replaces the earlier sample, so the
      // frame may hold fewer than n inputs.
      s.inputName = names[small(rng)];
      s.isAxis = small(rng) == 0;
      s.mouseButtonNum = small(rng) - 1;
      s.buttonState = small(rng) == 1;
      // About a quarter of the values reach up to a million, and the rest are scaled to at most
      // about 0.001, so both the plain and the exponent form occur.
      s.axisValue = small(rng) == 0 ? value(rng) : value(rng) * 1e-9f;
      r.AddInput(frame, s);
    }
    if (small(rng) == 0) {
      r.AddProperty(frame, {"position", VectorToText({value(rng), value(rng), value(rng)})});
      r.AddProperty(frame, {"rotation", VectorToText({value(rng), 0.f, 359.5f})});
    }
  }
  const std::string text = RecordingToText(r);
  const auto back = TextToRecording(text);
  ASSERT_TRUE(back);
  // Exact equality is possible because 15 significant digits are more than the 9 that identify a
  // 32-bit float. The vectors were rounded to text before they were stored, so their strings are
  // compared as they are.
  EXPECT_EQ(*back, r);  // the same 32-bit floats, names, flags, numbers and properties
  EXPECT_EQ(RecordingToText(*back), text);
}

// ---- the recording's own rules ----

TEST(Recording, AddingToAFrameAppendsEmptyFramesAndReplacesByName) {
  Recording r;
  // Adding to index 3 of an empty recording creates frames 0 to 3, hence a count of 4.
  r.AddInput(3, Axis("Horizontal", 0.25f));
  ASSERT_EQ(r.FrameCount(), 4);
  EXPECT_EQ(r.frames[0], RecordingFrame{});
  r.AddInput(3, Axis("Vertical", 1.f));
  r.AddInput(3, Axis("Horizontal", -1.f));  // replaced in its place
  ASSERT_EQ(r.frames[3].inputs.size(), 2u);
  EXPECT_EQ(r.frames[3].inputs[0].inputName, "Horizontal");
  EXPECT_EQ(r.frames[3].inputs[0].axisValue, -1.f);
  EXPECT_EQ(r.frames[3].inputs[1].inputName, "Vertical");
  r.AddProperty(1, {"position", "1,2,3"});
  r.AddProperty(1, {"rotation", "0,0,0"});
  r.AddProperty(1, {"position", "4,5,6"});
  ASSERT_EQ(r.frames[1].syncedProperties.size(), 2u);
  EXPECT_EQ(r.frames[1].FindProperty("position")->property, "4,5,6");
  // Frame 1 already existed, so adding properties to it leaves the number of frames unchanged.
  EXPECT_EQ(r.FrameCount(), 4);
  // The recording holds copies.
  InputSample s = Axis("Horizontal", 0.5f);
  r.AddInput(0, s);
  s.axisValue = 0.75f;
  EXPECT_EQ(r.frames[0].inputs[0].axisValue, 0.5f);
}

TEST(RecordingText, ATextPastTheLimitIsRefusedBeforeItIsParsed) {
  // The stored ghost reaches the reader from the store, where a text may be of any length.
  std::string text = "{\"frames\": [";
  text.resize(kMaxRecordingTextBytes + 1, ' ');
  RecordingTextError error;
  EXPECT_FALSE(TextToRecording(text, &error));
  EXPECT_EQ(error.ToString(), "line 1, column 1: the recording text is longer than 16.0 MB, the most that is read");
}
