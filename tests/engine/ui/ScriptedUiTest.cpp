// The tools that scripts and checks use on the interface: `click PATH` and the JSON dump.

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/content/Json.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiDump.h"

namespace engine {
namespace {

using ScriptedClick = testing::UiTest;
using UiDumpTest = testing::UiTest;

// Parses a script and puts its events into the scene's input at once. Feeding up to time 1e9 makes
// every entry of these short scripts due, but nothing happens until the caller runs a frame. A
// failed ASSERT leaves only this helper, so the calling test would go on without its events.
void QueueScript(Scene& scene, const std::string& text) {
  std::string error;
  auto script = InputScript::Parse(text, error);
  ASSERT_TRUE(script) << error;
  script->Feed(scene.Input(), 1e9);
}

TEST_F(ScriptedClick, PressesAndReleasesTheButtonAtThePathInOneFrame) {
  Image& image = AddImage("Credits", {0, 0}, {100, 40});
  Button& button = image.GetGameObject().AddComponent<Button>();
  std::vector<std::string> log;
  button.AddPressListener([&] { log.push_back("press"); });
  button.AddReleaseListener([&] { log.push_back("release"); });
  button.AddClickListener([&] { log.push_back("click"); });
  // Covered by another graphic, or far from the pointer: the click needs no position.
  AddImage("Cover", {0, 0}, {400, 400});
  // The path starts at the canvas object and names each level down to the button.
  QueueScript(scene, "0 click Canvas/Credits\n");
  Frames(1);
  // Release comes before click, the same order as with a real finger.
  EXPECT_EQ(log, (std::vector<std::string>{"press", "release", "click"}));
  EXPECT_FALSE(button.IsPressed());
  // A further frame shows that the event was used up and does not fire again.
  Frames(1);
  EXPECT_EQ(log.size(), 3u) << "one click, one frame";
}

TEST_F(ScriptedClick, AHiddenMissingOrDisabledButtonIsNotPressedAndTheLogSaysWhy) {
  Image& hidden = AddImage("Hidden", {0, 0}, {100, 40});
  Button& hiddenButton = hidden.GetGameObject().AddComponent<Button>();
  hidden.GetGameObject().SetActive(false);
  Image& off = AddImage("Off", {0, 100}, {100, 40});
  Button& offButton = off.GetGameObject().AddComponent<Button>();
  offButton.interactable = false;
  // An image without a button. Together with the path Nowhere, which matches no object, this
  // completes the four ways a click can fail here.
  AddImage("Plain", {0, 200}, {100, 40});
  int clicks = 0;
  hiddenButton.AddClickListener([&] { ++clicks; });
  offButton.AddClickListener([&] { ++clicks; });
  LogCapture log;
  QueueScript(scene, "0 click Canvas/Hidden\n0 click Canvas/Off\n0 click Canvas/Plain\n0 click Canvas/Nowhere\n");
  Frames(1);
  EXPECT_EQ(clicks, 0);
  // One line for each failed click, so one failure does not stop the clicks queued after it.
  EXPECT_EQ(log.Lines().size(), 4u);
  EXPECT_TRUE(log.Contains("[ui] click Canvas/Plain: the object has no button"));
  EXPECT_TRUE(log.Contains("[ui] click Canvas/Off: the button cannot be pressed now"));
}

TEST(ScriptedClickParse, APathIsRequiredAndMayHoldSpaces) {
  std::string error;
  EXPECT_FALSE(InputScript::Parse("0 click\n", error));
  // The error names the expected form, so a script's author can see what is missing.
  EXPECT_NE(error.find("click PATH"), std::string::npos) << error;
  auto script = InputScript::Parse("0.5 click Canvas/Main  Menu/Play\n", error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->Entries().size(), 1u);
  EXPECT_EQ(script->Entries()[0].event.type, InputEvent::Type::Click);
  // The path takes the rest of the line, but a run of spaces comes out as one: the two between
  // Main and Menu in the script are a single space here.
  EXPECT_EQ(script->Entries()[0].event.path, "Canvas/Main Menu/Play");
}

TEST_F(UiDumpTest, ListsEveryNodeWithItsStateTextColourAlphaAndButton) {
  RectTransform& screen = AddRect("LevelSelect", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  screen.GetGameObject().AddComponent<CanvasGroup>().alpha = 0.5f;
  RectTransform& labelRect = AddRect("Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, &screen.GetGameObject());
  TextLabel& label = labelRect.GetGameObject().AddComponent<TextLabel>();
  label.SetText("Level 2 - Locked");
  label.color = {1.f, 0.f, 0.f, 1.f};
  // This alpha is separate from the colour's own, which stays 1 above. The dump is expected to
  // combine it with the group's.
  label.SetAlpha(0.5f);
  Image& play = AddImage("Play", {0, 0}, {10, 10}, &screen.GetGameObject());
  play.GetGameObject().AddComponent<Button>();
  Image& gone = AddImage("Gone", {0, 0}, {10, 10});
  gone.GetGameObject().AddComponent<Button>();
  gone.GetGameObject().SetActive(false);
  // Lies outside the canvas, so it must not show up in the list of paths.
  scene.CreateObject("NotInterface");

  const std::string text = DumpUi(scene);
  const JsonParseResult parsed = ParseJson(text);
  ASSERT_TRUE(parsed) << parsed.error.message;
  // Points into the parsed document, so parsed has to stay alive as long as the nodes are used.
  const JsonValue* doc = &parsed.document->Root();
  ASSERT_TRUE(doc->IsArray());
  std::vector<std::string> paths;
  for (const JsonValue& node : doc->Items()) paths.push_back(std::string(node.Find("path")->Text()));
  // Each parent comes before its children, and a whole branch is finished before the next sibling,
  // which puts Gone last. The checks below rely on this order: 2 is Label, 3 is Play and 4 is
  // Gone. Inactive objects are listed too.
  EXPECT_EQ(paths, (std::vector<std::string>{"Canvas", "Canvas/LevelSelect", "Canvas/LevelSelect/Label",
                                             "Canvas/LevelSelect/Play", "Canvas/Gone"}));
  const JsonValue& canvasNode = doc->Items()[0];
  // A node without text or a graphic still carries these fields, holding null, so a reader can
  // look them up without testing for their presence.
  EXPECT_TRUE((*canvasNode.Find("text")).IsNull());
  EXPECT_TRUE((*canvasNode.Find("colour")).IsNull());
  const JsonValue& l = doc->Items()[2];
  EXPECT_TRUE((*l.Find("active")).Bool());
  EXPECT_EQ((*l.Find("text")).Text(), "Level 2 - Locked");
  ASSERT_EQ((*l.Find("colour")).Items().size(), 4u);
  // If the entry is not a number, the fallback -1 makes the comparison fail, since no colour or
  // alpha expected here is negative.
  EXPECT_EQ((*l.Find("colour")).Items()[0].AsDouble().value_or(-1), 1.0);
  EXPECT_EQ((*l.Find("colour")).Items()[1].AsDouble().value_or(-1), 0.0);
  // The label's 0.5 times the group's 0.5.
  EXPECT_DOUBLE_EQ((*l.Find("alpha")).AsDouble().value_or(-1), 0.25);
  EXPECT_FALSE((*l.Find("button")).Bool());
  EXPECT_TRUE((*doc->Items()[3].Find("button")).Bool());
  EXPECT_FALSE((*doc->Items()[4].Find("active")).Bool());
  // Gone does have a Button component but is inactive, so this field tells more than whether the
  // component exists.
  EXPECT_FALSE((*doc->Items()[4].Find("button")).Bool());
}

}  // namespace
}  // namespace engine
