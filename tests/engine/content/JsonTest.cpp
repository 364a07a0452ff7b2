// The JSON tree keeps where each value was written; numbers keep their text for the field that
// reads them.

#include <gtest/gtest.h>

#include "engine/content/Json.h"

using namespace engine;

namespace {

TextPosition At(const JsonDocument& doc, const JsonValue& v) { return doc.PositionOf(v.Offset()); }

}  // namespace

TEST(Json, ValuesAndKeysKnowTheirLineAndColumn) {
  const std::string text =
      "{\n"
      "  \"a\": [1, -2.5e3, true, false, null],\n"
      "  \"b\\\\\": \"x\\\"y\", /* c */ \"c\": {\"d\": \"\\\\\"}\n"
      "}";
  JsonParseResult r = ParseJson(text);
  ASSERT_TRUE(r) << r.error.message;
  const JsonDocument& doc = *r.document;
  const JsonValue& root = doc.Root();
  ASSERT_EQ(root.Size(), 3u);
  EXPECT_EQ(root.Key(0), "a");
  EXPECT_EQ(root.Key(1), "b\\");
  EXPECT_EQ(root.Key(2), "c");
  EXPECT_EQ(root.Find("c"), &root[2]);
  // Find looks at the object's own keys; "d" is one level down, inside "c".
  EXPECT_EQ(root.Find("d"), nullptr);
  struct Case {
    const char* what;
    const JsonValue& value;
    int line, column;
  };
  const JsonValue& a = root[0];
  const Case cases[] = {
      {"root", root, 1, 1},
      {"array", a, 2, 8},
      {"int", a[0], 2, 9},
      {"float", a[1], 2, 12},
      {"true", a[2], 2, 20},
      {"false", a[3], 2, 26},
      {"null", a[4], 2, 33},
      {"escaped string", root[1], 3, 10},
      {"inner object", root[2], 3, 31},
      {"string of a backslash", root[2][0], 3, 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(At(doc, c.value).line, c.line);
    EXPECT_EQ(At(doc, c.value).column, c.column);
  }
  // A key's position is that of its opening quote, and the comment before "c" counts towards its
  // column.
  EXPECT_EQ(doc.PositionOf(root.KeyOffset(1)).column, 3);
  EXPECT_EQ(doc.PositionOf(root.KeyOffset(2)).column, 26);
  EXPECT_EQ(root[1].Text(), "x\"y");
  // The number keeps its spelling; it is not rewritten as -2500.
  EXPECT_EQ(a[1].Text(), "-2.5e3");
}

TEST(Json, BadTextNamesWhereTheReaderStopped) {
  struct Case {
    const char* what;
    std::string text;
    const char* message;
    int line, column;
  };
  // The explicit length of 7 keeps the text after the NUL; a string built from the bare literal
  // would end at "[1,". The last case is refused at its 201st bracket, before the missing closing
  // ones matter.
  const Case cases[] = {
      {"empty", "", "The document is empty", 1, 1},
      {"trailing comma", "{\"a\": [1,\n 2,]}", "Invalid value", 2, 4},
      {"missing colon", "{\"a\" 1}", "Missing a colon", 1, 6},
      {"unclosed", "[1, 2", "Missing a comma or ']'", 1, 6},
      {"two roots", "{} {}", "root must not be followed", 1, 4},
      {"bad escape", "\"\\x\"", "Invalid escape", 1, 2},
      {"bad UTF-8", "\"\xff\"", "Invalid encoding", 1, 2},
      {"UTF-8 character cut off by the end", "\"\xf3", "Invalid encoding", 1, 2},
      {"NUL byte", std::string("[1,\0 2]", 7), "NUL byte", 1, 4},
      {"number beyond a double", "[1e400]", "Number too big", 1, 2},
      {"deep nesting", std::string(300, '['), "nested more than 200 deep", 1, 201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JsonParseResult r = ParseJson(c.text);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error.message.find(c.message), std::string::npos) << r.error.message;
    EXPECT_EQ(r.error.position.line, c.line);
    EXPECT_EQ(r.error.position.column, c.column);
  }
}

TEST(Json, NumbersReadAsTheFieldWantsThem) {
  struct Case {
    const char* text;
    std::optional<int> asInt;
    std::optional<float> asFloat;
  };
  // 2147483648 is one past the largest int, and 1e3, written with an exponent, is refused as an
  // int although it is whole. 1e39 fits a double, so it parses, but exceeds the largest float,
  // about 3.4e38; going under the smallest float gives zero instead of nothing.
  const Case cases[] = {
      {"0", 0, 0.f},
      {"-7", -7, -7.f},
      {"2147483647", 2147483647, 2147483647.f},
      {"2147483648", std::nullopt, 2147483648.f},
      {"2.5", std::nullopt, 2.5f},
      {"1e3", std::nullopt, 1000.f},
      {"1e39", std::nullopt, std::nullopt},  // beyond a float
      {"1e-60", std::nullopt, 0.f},          // underflows to zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonParseResult r = ParseJson(c.text);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.document->Root().AsInt(), c.asInt);
    EXPECT_EQ(r.document->Root().AsFloat(), c.asFloat);
  }
}
