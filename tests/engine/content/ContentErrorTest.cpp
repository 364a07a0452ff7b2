// Every kind of content fault gives exactly one message, at the position of the value at fault,
// naming the object and what is valid nearby.

#include <gtest/gtest.h>

#include "ContentFixture.h"

using namespace engine;
using namespace contenttest;

namespace {

using namespace std::literals;

// One row of the fault table: a template text with a single mistake, and what the one resulting
// error must say. Each text holds exactly one '@', and since Unmark drops every '@', a text cannot
// contain that character for its own sake. The text is a string_view because the NUL row has a
// zero byte in the middle, where a plain C string would end.
struct Case {
  // Shown by SCOPED_TRACE when a check fails, which tells the rows apart, as they all run inside
  // one test.
  const char* what;
  // A template file; '@' marks where the error must point (the marker is removed before loading).
  std::string_view text;
  // Matched as a substring, so a row quotes just the telling part. Where that part includes a
  // suggestion, such as did you mean "Fast", the row pins the suggestion as well.
  const char* message;  // a part of the message that must appear
  // Compared whole, unlike the message. The path starts at the template's name: "T" is the top
  // object, "T/G" its child G, and a child given no name appears as "T/GameObject". It is empty
  // when the fault comes before any object is reached, as with bad JSON or a wrong top-level key.
  const char* object;   // the object path the error names
};

// Components of T and its child "Hub" used by the cases.
const Case kCases[] = {
    {"bad JSON", R"({"template": {"name": "T",@}})", "bad JSON: Missing a name for object member", ""},
    {"NUL byte in the text", "{\"template\": {\"name\": \"T\"@\0}}"sv, "bad JSON: the text holds a NUL byte", ""},
    {"not a content file", R"({@"templat": {}})", R"(not "templat"; did you mean "template"?)", ""},
    {"unknown component type", R"({"template": {"components": [{"type": @"Gadgit"}]}})",
     R"(no component type "Gadgit"; did you mean "Gadget"?)", "T"},
    {"base type", R"({"template": {"components": [{"type": @"Behaviour"}]}})", "Behaviour is a base type", "T"},
    {"Transform as a component", R"({"template": {"components": [{"type": @"Transform"}]}})",
     "every object has its Transform already", "T"},
    {"component without type", R"({"template": {"components": [@{"fields": {}}]}})", "a component needs \"type\"", "T"},
    {"unknown field", R"({"template": {"components": [{"type": "Gadget", "fields": {@"sped": 1}}]}})",
     R"(Gadget has no field "sped"; did you mean "speed"?)", "T"},
    {"unknown field of a derived type lists base fields",
     R"({"template": {"children": [{"name": "G", "components": [{"type": "Gizmo", "fields": {@"extro": 1}}]}]}})",
     R"(did you mean "extra"?)", "T/G"},
    {"field given twice", R"({"template": {"components": [{"type": "Gadget", "fields": {"speed": 1, @"speed": 2}}]}})",
     R"(field "speed" is given twice)", "T"},
    {"number for a string", R"({"template": {"components": [{"type": "Gadget", "fields": {"label": @5}}]}})",
     R"(field "label" (string) takes a string, not a number)", "T"},
    {"string for a float", R"({"template": {"components": [{"type": "Gadget", "fields": {"speed": @"fast"}}]}})",
     R"(field "speed" (float) takes a number, not a string)", "T"},
    {"fraction for an int", R"({"template": {"components": [{"type": "Gadget", "fields": {"count": @2.5}}]}})",
     "takes a whole number from -2147483648 to 2147483647, not 2.5", "T"},
    {"int out of range", R"({"template": {"components": [{"type": "Gadget", "fields": {"count": @3000000000}}]}})",
     "not 3000000000", "T"},
    {"float out of range", R"({"template": {"components": [{"type": "Gadget", "fields": {"speed": @1e39}}]}})",
     "1e39 is out of range for a float", "T"},
    {"short vector", R"({"template": {"components": [{"type": "Gadget", "fields": {"offset": @[1, 2]}}]}})",
     R"(field "offset" (Vector3) takes [x, y, z], not an array of 2)", "T"},
    {"string inside a vector",
     R"({"template": {"components": [{"type": "Gadget", "fields": {"offset": [1, @"2", 3]}}]}})",
     "takes a number, not a string", "T"},
    {"colour over 1", R"({"template": {"components": [{"type": "Gadget", "fields": {"tint": [@255, 0, 0]}}]}})",
     "colour values run from 0 to 1, not 255", "T"},
    {"bad colour text", R"({"template": {"components": [{"type": "Gadget", "fields": {"tint": @"#12345"}}]}})",
     R"(not "#12345")", "T"},
    {"unknown enum name", R"({"template": {"components": [{"type": "Gadget", "fields": {"mode": @"Fsat"}}]}})",
     R"(has no value "Fsat"; did you mean "Fast"? (values: Slow, Fast))", "T"},
    {"enum number not among the values",
     R"({"template": {"components": [{"type": "Gadget", "fields": {"mode": @3}}]}})", "has no value 3", "T"},
    {"flags beyond the named ones", R"({"template": {"components": [{"type": "Gadget", "fields": {"locks": @8}}]}})",
     "has no value 8; its flags are 7 at most", "T"},
    {"unknown flag in a list",
     R"({"template": {"components": [{"type": "Gadget", "fields": {"locks": ["X", @"W"]}}]}})", R"(has no value "W")",
     "T"},
    {"list for an enum that is not a flag set",
     R"({"template": {"components": [{"type": "Gadget", "fields": {"mode": @["Slow"]}}]}})",
     "takes a value name, not an array", "T"},
    {"array element of the wrong type",
     R"({"template": {"components": [{"type": "Gadget", "fields": {"numbers": [1, @true]}}]}})",
     R"(field "numbers[1]" (int) takes a whole number, not a boolean)", "T"},
    {"unknown struct member",
     R"({"template": {"components": [{"type": "Gadget", "fields": {"wheels": [{@"radios": 1}]}}]}})",
     R"(has no member "radios"; did you mean "radius"?)", "T"},
    {"reference to nothing", R"({"template": {"components": [{"type": "Gadget", "fields": {"target": @"T/Hbu"}}],
       "children": [{"name": "Hub"}]}})",
     R"(no object "T/Hbu" among the children of T; did you mean "Hub"?)", "T"},
    {"reference from a wrong top", R"({"template": {"components": [{"type": "Gadget", "fields": {"target": @"Hub"}}],
       "children": [{"name": "Hub"}]}})",
     R"(no object "Hub" among the file's top objects)", "T"},
    {"ambiguous reference", R"({"template": {"components": [{"type": "Gadget", "fields": {"target": @"T/Hub"}}],
       "children": [{"name": "Hub"}, {"name": "Hub"}]}})",
     R"(path "T/Hub" is ambiguous: 2 objects named "Hub")", "T"},
    {"component reference to an object without it",
     R"({"template": {"components": [{"type": "Gadget", "fields": {"partner": @"T/Hub"}}], "children": [{"name": "Hub"}]}})",
     "T/Hub has no Gadget (components: Transform)", "T"},
    {"component reference naming a type that does not fit",
     R"({"template": {"components": [{"type": "Gadget", "fields": {"partner": {"path": "T", "component": @"Panel"}}}]}})",
     R"("Panel" is not a kind of Gadget)", "T"},
    {"reference that is a number", R"({"template": {"components": [{"type": "Gadget", "fields": {"target": @7}}]}})",
     "a reference is a path", "T"},
    {"reference to an unknown template",
     R"({"template": {"components": [{"type": "Gadget", "fields": {"target": {"template": @"Nowhere"}}}]}})",
     R"(no template "Nowhere")", "T"},
    {"unknown asset", R"({"template": {"components": [{"type": "Gadget", "fields": {"clip": @"Bep"}}]}})",
     R"(no TestClip "Bep": no file Bep (.clip))", "T"},
    {"asset the loader refuses", R"({"template": {"components": [{"type": "Gadget", "fields": {"clip": @"Broken"}}]}})",
     "TestClip \"Broken\" (", "T"},
    {"asset kind without a loader",
     R"({"template": {"components": [{"type": "Gadget", "fields": {"sound": @"Boom"}}]}})",
     R"(no loader for assets of kind "TestSound")", "T"},
    {"unknown operation",
     R"({"template": {"components": [{"type": "Panel", "fields": {"onClick": [{"target": "T", "call": @"Pres"}]}}]}})",
     R"(no component of T has an operation "Pres"; did you mean "Press"?)", "T"},
    {"unknown operation on a named component",
     R"({"template": {"components": [{"type": "Panel", "fields": {"onClick": [{"target": "T", "component": "Panel", "call": @"Chose", "arg": 1}]}}]}})",
     R"(Panel has no operation "Chose"; did you mean "Choose"?)", "T"},
    {"binding to a component the target lacks",
     R"({"template": {"components": [{"type": "Panel", "fields": {"onClick": [{"target": "T", "component": @"Gadget", "call": "Press"}]}}]}})",
     R"(T has no component "Gadget")", "T"},
    {"binding argument of the wrong kind",
     R"({"template": {"components": [{"type": "Panel", "fields": {"onClick": [{"target": "T", "call": "Choose", "arg": @"three"}]}}]}})",
     "Panel.Choose takes an int argument, not a string", "T"},
    {"binding argument missing",
     R"({"template": {"components": [{"type": "Panel", "fields": {"onClick": [@{"target": "T", "call": "Toggle"}]}}]}})",
     R"(Panel.Toggle takes a boolean argument; add "arg")", "T"},
    {"binding argument to an operation without one",
     R"({"template": {"components": [{"type": "Panel", "fields": {"onClick": [{"target": "T", "call": "Press", "arg": @1}]}}]}})",
     R"(Panel.Press takes no argument; remove "arg")", "T"},
    {"binding to nothing",
     R"({"template": {"components": [{"type": "Panel", "fields": {"onClick": [{"target": @"T/Gone", "call": "Press"}]}}]}})",
     R"(no object "T/Gone")", "T"},
    {"unknown layer", R"({"template": {"layer": @"Bikes"}})",
     R"(no layer named "Bikes" (layers in project.json: Default, UI, Motorcycle, Ragdoll))", "T"},
    {"unknown object key", R"({"template": {@"chidren": []}})",
     R"(an object has no key "chidren"; did you mean "children"?)", "T"},
    {"object that is not an object", R"({"template": {"children": [@3]}})", "an object is written as", "T/GameObject"},
    {"name with a slash", R"({"template": {"children": [{"name": @"A/B"}]}})", "names cannot hold '/'", "T/A/B"},
    {"active that is not a boolean", R"({"template": {"active": @1}})", R"("active" takes true or false, not a number)",
     "T"},
    {"rotation of the wrong size", R"({"template": {"rotation": @[0, 90]}})", "takes Euler angles [x, y, z] in degrees",
     "T"},
    {"overrides without use", R"({"template": {"overrides": @[]}})", R"(add "use": <template name>)", "T"},
    {"unknown template used", R"({"template": {"children": [{"use": @"Whel"}]}})",
     R"(no template "Whel": no file Whel (.json)", "T/GameObject"},
    {"component enabled flag that is not a boolean",
     R"({"template": {"components": [{"type": "Gadget", "enabled": @"no"}]}})", R"("enabled" takes true or false)",
     "T"},
};

// Splits a case's text at its marker: the text to load and the marker's line and column.
std::pair<std::string, TextPosition> Unmark(std::string_view marked) {
  std::string text;
  // Two positions are kept: pos is where the next copied character will stand in the cleaned text,
  // and at is the value pos had at the marker. Both start from TextPosition's default, which has
  // to be the first line and column as the parser counts them.
  TextPosition at;
  TextPosition pos;
  // The loop goes by the view's length and not to a terminator, so an embedded NUL is copied like
  // any other character and reaches the parser.
  for (char c : marked) {
    if (c == '@') {
      at = pos;
      continue;
    }
    text += c;
    // The line break is copied too and belongs to the line it ends; the character after it is
    // column 1 of the next line. Some rows span two lines, so this keeps pos right for a marker
    // placed after the break.
    if (c == '\n') {
      ++pos.line;
      pos.column = 1;
    } else {
      // Columns advance by one per byte. The rows are plain ASCII, so bytes and characters agree.
      ++pos.column;
    }
  }
  return {text, at};
}

}  // namespace

// Takes each row through the stages of loading: parse the text, detect the kind of content, then
// build the template. A fault at an early stage skips the later ones, so bad JSON never reaches
// LoadTemplateInto, but the checks after the stages apply to every row wherever it stopped.
TEST(ContentErrors, EachFaultGivesOneMessageAtItsPosition) {
  // Constructing the folder also applies project settings with the layers Default, UI, Motorcycle
  // and Ragdoll. The unknown layer row expects exactly that list in its message, so this has to
  // come before the loads.
  ContentFolder folder("errors");
  // The fixture's clip loader refuses a file whose first line is "broken". This is the file behind
  // the row for an asset the loader refuses, while "Bep" has no file at all and fails earlier, at
  // the lookup.
  folder.Write("Broken.clip", "broken");
  // One store serves all rows. The rows that name the templates "Nowhere" and "Whel" rely on this
  // folder holding no such files.
  ResourceStore store({folder.Root()});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    auto [text, at] = Unmark(c.text);
    // Errors and template are new for each row, so the count below cannot include faults or
    // objects left by the row before.
    ContentErrors errors;
    // The name given here is the root of the object paths, in the errors as well as in references
    // such as "T/Hub" inside the rows. "T.json" only labels the messages; the text comes from
    // memory and no such file is written.
    Template t("T");
    if (std::optional<JsonDocument> doc = ParseContent(text, "T.json", errors))
      if (DetectContentKind(*doc, "T.json", errors) == ContentFileKind::Template)
        EXPECT_FALSE(LoadTemplateInto(*doc, "T.json", t, store, errors));
    // More than one error fails too, which catches a fault that is reported again by a later step.
    // This must be an ASSERT because front() on an empty list is undefined. It also leaves the
    // test at once, so the rows after a failing one do not run.
    ASSERT_EQ(errors.size(), 1u) << Describe(errors);
    const ContentError& e = errors.front();
    EXPECT_EQ(e.file, "T.json");
    // The position is compared with the one Unmark worked out for the cleaned text, which is the
    // text the parser saw. Moving a marker in a row therefore changes what is expected without any
    // numbers to update.
    EXPECT_EQ(e.position.line, at.line) << e.Format();
    EXPECT_EQ(e.position.column, at.column) << e.Format();
    EXPECT_NE(e.message.find(c.message), std::string::npos) << e.Format();
    EXPECT_EQ(e.objectPath, c.object) << e.Format();
  }
}

TEST(ContentErrors, FormatNamesFileLineColumnAndObject) {
  // The members are file, position as line and column, object path, and message.
  const ContentError e{"content/levels/Level3.json", {12, 9}, "Level3/Gate", "Gadget has no field \"spead\""};
  EXPECT_EQ(e.Format(), "content/levels/Level3.json:12:9: Level3/Gate: Gadget has no field \"spead\"");
  // With an empty object path its separator goes as well, so the message follows the column
  // directly and no empty part is left between colons.
  const ContentError fileOnly{"a.json", {1, 1}, "", "bad JSON: x"};
  EXPECT_EQ(fileOnly.Format(), "a.json:1:1: bad JSON: x");
}

// Loading must not stop at the first fault: an author should see all the mistakes of a file in one
// go. The faults sit in two components and a child object, so the loader has to carry on past a
// bad component, a bad field and the end of the component list.
TEST(ContentErrors, LoadingGoesOnToReportEveryFaultOfAFile) {
  ContentFolder folder("errors-many");
  ResourceStore store({folder.Root()});
  LoadedTemplate t = LoadTemplateText(R"({"template": {
    "components": [{"type": "Gadgit"}, {"type": "Gadget", "fields": {"sped": 1, "count": "x"}}],
    "children": [{"name": "A", "layer": "Nope"}]
  }})",
                                      store);
  EXPECT_FALSE(t.ok);
  // The four are the type "Gadgit", the field "sped", the string given for the int "count", and
  // the layer "Nope". Stopping here on a wrong count keeps the indexing below in range.
  ASSERT_EQ(t.errors.size(), 4u) << Describe(t.errors);
  EXPECT_EQ(t.errors[0].position.line, 2);
  EXPECT_EQ(t.errors[3].objectPath, "T/A");
}
