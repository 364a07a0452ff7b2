// The JSON writer's three layouts, as the made levels and the object dumps use them: the text is
// what is checked, byte for byte, because the levels' solutions replay against their exact text.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/content/Json.h"
#include "engine/content/JsonWriter.h"

using namespace engine;

namespace {

bool Parses(const std::string& text) { return static_cast<bool>(ParseJson(text)); }

}  // namespace

// The default: a member or item a line, two spaces a level; empty containers stay on one line;
// floats shortest, infinities null, strings and keys escaped.
TEST(JsonWriter, LinesPutsEachValueOnALineOfItsOwn) {
  JsonWriter w;
  w.StartObject();
  w.Key("a");
  w.Int(1);
  w.Key("empty");
  w.StartObject();
  w.EndObject();
  w.Key("none");
  w.StartArray();
  w.EndArray();
  w.Key("list");
  w.StartArray();
  w.Float(0.1f);
  w.Float(std::numeric_limits<float>::infinity());
  w.Bool(true);
  w.Null();
  w.String("q\"\\\n\x01");
  w.StartObject();
  w.Key("x");
  w.StartArray();
  w.Int(-3);
  w.EndArray();
  w.EndObject();
  w.EndArray();
  w.Key("k\"ey");
  w.String("v");
  w.EndObject();
  const std::string expected =
      "{\n"
      "  \"a\": 1,\n"
      "  \"empty\": {},\n"
      "  \"none\": [],\n"
      "  \"list\": [\n"
      "    0.1,\n"
      "    null,\n"
      "    true,\n"
      "    null,\n"
      "    \"q\\\"\\\\\\n\\u0001\",\n"
      "    {\n"
      "      \"x\": [\n"
      "        -3\n"
      "      ]\n"
      "    }\n"
      "  ],\n"
      "  \"k\\\"ey\": \"v\"\n"
      "}";
  EXPECT_EQ(w.Text(), expected);
  EXPECT_TRUE(Parses(w.Text()));
}

// A level's shape: Lines outside, an Inline object per child, and a Rows array that opens inside
// an Inline object, wraps before a row passes kJsonRowWidth characters (its indent not counted),
// puts no comma after its last item and closes at the indent of the line it opened on. A Lines
// container asked for inside an inline one is inline too, and so is a Rows array inside a Rows
// array. Numbers given as text are written as they stand.
TEST(JsonWriter, InlineAndRowsLayOutALevelsChildren) {
  JsonWriter w;
  w.StartObject();
  w.Key("children");
  w.StartArray();
  w.StartObject(JsonLayout::Inline);
  w.Key("use");
  w.String("CheckPoint");
  w.Key("position");
  w.StartArray(JsonLayout::Lines);
  w.Number("267.45");
  w.Number("0");
  w.EndArray();
  w.EndObject();
  w.StartObject(JsonLayout::Inline);
  w.Key("points");
  w.StartArray(JsonLayout::Rows);
  for (int i = 0; i < 13; ++i) {
    w.StartArray(JsonLayout::Rows);
    w.Int(100 + i);
    w.Number("2.125");
    w.EndArray();
  }
  w.EndArray();
  w.EndObject();
  w.EndArray();
  w.EndObject();
  // Each item is "[1xx, 2.125]" and its comma, 13 characters: six make a row of 83 and a seventh
  // would make 97, so the first row breaks there; the last item has no comma, so seven fit on the
  // second row, exactly 96.
  const std::string row1 = "[100, 2.125], [101, 2.125], [102, 2.125], [103, 2.125], [104, 2.125], [105, 2.125],";
  const std::string row2 =
      "[106, 2.125], [107, 2.125], [108, 2.125], [109, 2.125], [110, 2.125], [111, 2.125], [112, 2.125]";
  EXPECT_EQ(row2.size(), kJsonRowWidth);
  const std::string expected =
      "{\n"
      "  \"children\": [\n"
      "    {\"use\": \"CheckPoint\", \"position\": [267.45, 0]},\n"
      "    {\"points\": [\n"
      "      " +
      row1 +
      "\n"
      "      " +
      row2 +
      "\n"
      "    ]}\n"
      "  ]\n"
      "}";
  EXPECT_EQ(w.Text(), expected);
  EXPECT_TRUE(Parses(w.Text()));
}
