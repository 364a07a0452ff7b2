// Finding templates and assets by name along the search folders, asset loaders, project
// settings and the check-content command.

#include <gtest/gtest.h>

#include <sstream>

#include "ContentFixture.h"
#include "engine/content/AssetLoaders.h"
#include "engine/content/CheckContentCommand.h"
#include "engine/content/ProjectSettings.h"
#include "engine/scene/Layers.h"

using namespace engine;
using namespace contenttest;

namespace {

// A null template reads as "none", so a failed lookup shows up as a text mismatch rather than a
// crash. A found one must carry a Gadget on its root, since that pointer is used without a check.
std::string Label(const Template* t) { return t ? t->Root().GetComponent<Gadget>()->label : "none"; }

// The label is pasted into the JSON unescaped, so it must hold no quote or backslash.
// Tagged("ramp") ends in "fields": {"label": "ramp"}}]}}, a template whose root has one Gadget.
std::string Tagged(const std::string& label) {
  return R"({"template": {"components": [{"type": "Gadget", "fields": {"label": ")" + label + R"("}}]}})";
}

}  // namespace

TEST(ResourceStore, FirstSearchFolderThatHasTheNameWins) {
  ContentFolder f("store-order");
  f.Write("settings/hills/Level1.json", Tagged("hills level 1"));
  f.Write("settings/ruins/Level1.json", Tagged("ruins level 1"));
  f.Write("levels/Level2.json", Tagged("shared level 2"));
  f.Write("settings/hills/deeper/Level2.json", Tagged("hills level 2"));
  // The last folder is not on disk; the check of Errors() below shows that listing it is no error.
  ResourceStore hills({f.Root() / "settings/hills", f.Root() / "levels", f.Root() / "missing-folder"});
  EXPECT_EQ(Label(hills.GetTemplate("Level1")), "hills level 1");
  EXPECT_EQ(Label(hills.GetTemplate("Level2")), "hills level 2");  // found recursively, before the shared one
  ResourceStore ruins({f.Root() / "settings/ruins", f.Root() / "levels"});
  EXPECT_EQ(Label(ruins.GetTemplate("Level1")), "ruins level 1");
  EXPECT_EQ(Label(ruins.GetTemplate("Level2")), "shared level 2");
  EXPECT_EQ(ruins.GetTemplate("Level1"), ruins.GetTemplate("Level1"));  // loaded once
  EXPECT_TRUE(hills.Errors().empty() && ruins.Errors().empty()) << Describe(hills.Errors()) << Describe(ruins.Errors());
}

TEST(ResourceStore, AFolderInsideAnotherIsSearchedAtItsOwnPlace) {
  ContentFolder f("store-nested");
  f.Write("settings/hills/Level1.json", Tagged("hills"));
  f.Write("common/Level1.json", Tagged("common"));
  // content/ holds both; listed last, it must not see the hills folder a second time.
  ResourceStore s({f.Root() / "settings/hills", f.Root()});
  // Both files lie under the root, so counting hills there again would risk an ambiguous name, and
  // Label would then read "none".
  EXPECT_EQ(Label(s.GetTemplate("Level1")), "hills");
}

TEST(ResourceStore, MissingAmbiguousOrFaultyTemplatesAreNoneAndLoggedOnce) {
  ContentFolder f("store-faults");
  // These two lie in subfolders of the same search folder, so neither comes first and the name has
  // no winner.
  f.Write("a/Twin.json", Tagged("one"));
  f.Write("b/Twin.json", Tagged("two"));
  f.Write("Level1.json", Tagged("level"));
  f.Write("Faulty.json", R"({"template": {"components": [{"type": "Gadgit"}]}})");
  f.Write("Game.json", R"({"scene": {"objects": []}})");
  ResourceStore s({f.Root()});
  struct Case {
    const char* name;
    const char* logged;
  };
  const Case cases[] = {
      {"Levle1", R"(no template "Levle1": no file Levle1 (.json))"},
      {"Twin", R"(the name "Twin" is ambiguous)"},
      {"Faulty", R"(no component type "Gadgit")"},
      {"Game", R"("Game" is a scene file, not a template)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_EQ(s.GetTemplate(c.name), nullptr);
    EXPECT_EQ(s.GetTemplate(c.name), nullptr);
    // Two lookups, one line. Being an ASSERT, it also stops before Lines()[0] is read from an
    // empty list.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find(c.logged), std::string::npos) << log.Lines()[0].text;
  }
  LogCapture log;
  EXPECT_EQ(s.GetTemplate("Levle1"), nullptr);
  // The suggestion is looked for in the result's problem text, so it does not depend on the
  // failure being logged again.
  EXPECT_NE(s.LookUpTemplate("Levle1", ResourceStore::TemplateUse::Reference).problem.find(R"(did you mean "Level1"?)"),
            std::string::npos);
}

TEST(ResourceStore, AssetsComeFromTheLoaderOfTheirKind) {
  ContentFolder f("store-assets");
  f.Write("audio/Click.clip", "click");
  f.Write("audio/Bad.clip", "broken");
  ResourceStore s({f.Root()});
  std::shared_ptr<Clip> click = s.GetAsset<Clip>("Click");
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->text, "click");
  EXPECT_EQ(s.GetAsset<Clip>("Click"), click);
  EXPECT_EQ(s.AssetName(click.get()), "Click");

  // A kind made from names alone gets an empty path.
  AssetLoaders::Register("TestSound", {}, [](const AssetRequest& r, std::string&) -> std::shared_ptr<void> {
    return r.path.empty() && r.name == "Cube" ? std::make_shared<Sound>() : nullptr;
  });
  EXPECT_NE(s.GetAsset<Sound>("Cube"), nullptr);
  // Loaders are registered outside the store, so this one has to go before the table below, whose
  // TestSound case expects that there is no loader.
  AssetLoaders::Unregister("TestSound");

  struct Case {
    const char* kind;
    const char* name;
    const char* problem;
  };
  // The rows fail at different points: no file of that name, a file whose data is refused, a kind
  // without a loader, and a misspelled kind that is near a known one.
  const Case cases[] = {
      {"TestClip", "Clack", R"(no TestClip "Clack": no file Clack (.clip))"},
      {"TestClip", "Bad", "the clip data is broken"},
      {"TestSound", "Boom", R"(no loader for assets of kind "TestSound")"},
      {"TestClp", "Click", R"(did you mean "TestClip"?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_EQ(s.GetAsset(c.kind, c.name), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find(c.problem), std::string::npos) << log.Lines()[0].text;
  }
}

TEST(ProjectSettings, ReadsLayersStepAndGravityAndAppliesThem) {
  ContentFolder f("project");
  // A layer's number is its place in the array: "Default" is 0, the empty string leaves 1 without
  // a name, "Motorcycle" is 2 and "Ragdoll" is 3.
  f.Write("project.json", R"({"project": {"layers": ["Default", "", "Motorcycle", "Ragdoll"],
    "physicsStepSeconds": 0.01, "gravity": [0, -20, 0], "searchPaths": ["settings/hills", "."]}})");
  ContentErrors errors;
  std::optional<ProjectSettings> settings = LoadProjectSettings(f.Root() / "project.json", errors);
  ASSERT_TRUE(settings) << Describe(errors);
  Scene scene;
  // Applying reaches past the scene: the layer names and the active settings are read back below
  // through calls that take no scene.
  ApplyProjectSettings(*settings, &scene);
  EXPECT_EQ(Layers::FromName("Motorcycle"), 2);
  EXPECT_EQ(Layers::FromName("Ragdoll"), 3);
  EXPECT_EQ(Layers::Name(1), "");
  EXPECT_EQ(scene.GetClock().fixedDeltaTime, 0.01f);
  EXPECT_EQ(ActiveProjectSettings().gravity, Vector3(0, -20, 0));
  // The folder given as the second argument comes first, then the searchPaths in their order under
  // the first argument. Paths compare piece by piece, so "." must come out as "content" and not
  // "content/.".
  const auto folders = settings->SearchFolders("content", "content/settings/ruins");
  EXPECT_EQ(folders,
            (std::vector<std::filesystem::path>{"content/settings/ruins", "content/settings/hills", "content"}));
}

TEST(ProjectSettings, FaultsAreReportedAndNothingIsApplied) {
  struct Case {
    const char* text;
    const char* message;
  };
  // For the step, 0 and 1e-9 fall below the range and 0.5 above it; the two bounds themselves are
  // not tried.
  const Case cases[] = {
      {R"({"project": {"layers": ["Ground"]}})", R"(layer 0 is "Default")"},
      {R"({"project": {"layers": ["Default", "A", "A"]}})", R"(layer name "A" is given twice)"},
      {R"({"project": {"physicsStepSeconds": 0}})", "from 0.001 to 0.1"},
      {R"({"project": {"physicsStepSeconds": 1e-9}})", "from 0.001 to 0.1"},  // would step forever
      {R"({"project": {"physicsStepSeconds": 0.5}})", "from 0.001 to 0.1"},
      {R"({"project": {"gravity": [0, -9.81]}})", R"("gravity" takes [x, y, z])"},
      {R"({"project": {"graviti": [0, 0, 0]}})", R"(did you mean "gravity"?)"},
      {R"({"project": {"searchPaths": []}})", R"("searchPaths" takes an array)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ContentErrors errors;
    std::optional<JsonDocument> doc = ParseContent(c.text, "project.json", errors);
    ASSERT_TRUE(doc);
    EXPECT_FALSE(ReadProjectSettings(*doc, "project.json", errors));
    ASSERT_EQ(errors.size(), 1u) << Describe(errors);
    EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].Format();
  }
}

// The command's result tells three outcomes apart: 0 for no faults, 1 for faults in the content
// and 2 for a path that is not a folder.
TEST(CheckContent, PassesGoodContentAndPrintsEveryFault) {
  ContentFolder good("check-good");
  good.Write("Ramp.json", Tagged("ramp"));
  good.Write("scenes/Game.json",
             R"({"scene": {"objects": [{"use": "Ramp"}, {"name": "Menu", "components": [{"type": "Panel"}]}]}})");
  std::ostringstream out, err;
  EXPECT_EQ(RunCheckContentCommand(good.Root().string(), out, err), 0) << err.str();
  EXPECT_NE(out.str().find("3 files"), std::string::npos) << out.str();
  EXPECT_EQ(err.str(), "");

  ContentFolder bad("check-bad");
  bad.Write("Ramp.json", R"({"template": {"components": [{"type": "Gadget", "fields": {"sped": 1}}]}})");
  bad.Write("Game.json",
            "{\"scene\": {\"objects\": [\n  {\"use\": \"Ramp\"},\n  {\"name\": \"Menu\", \"layer\": \"Nope\"}]}}");
  bad.Write("Broken.json", "{\"template\": ");
  std::ostringstream out2, err2;
  EXPECT_EQ(RunCheckContentCommand(bad.Root().string(), out2, err2), 1);
  const std::string text = err2.str();
  // Ramp's fault once (though Game uses it), Game's own faults, and the bad JSON.
  EXPECT_NE(text.find("Ramp.json:1:60: Ramp: Gadget has no field \"sped\""), std::string::npos) << text;
  // Columns count from 1 and point at the opening quote of the faulty value: two spaces, a brace,
  // "use", a colon and a space take 10 characters, so "Ramp" starts at 11.
  EXPECT_NE(text.find("Game.json:2:11: GameObject: template \"Ramp\" cannot be used"), std::string::npos) << text;
  EXPECT_NE(text.find("Game.json:3:29: Menu: no layer named \"Nope\""), std::string::npos) << text;
  // The text is 13 characters long, so column 14 is just past its end, where a value was due.
  EXPECT_NE(text.find("Broken.json:1:14: bad JSON"), std::string::npos) << text;
  // One line comes from Ramp, two from Game and one from Broken; telling Ramp's fault again
  // through Game would make it five.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
  EXPECT_NE(out2.str().find("4 errors in 3 files"), std::string::npos) << out2.str();

  std::ostringstream out3, err3;
  EXPECT_EQ(RunCheckContentCommand((bad.Root() / "no-such-folder").string(), out3, err3), 2);
  EXPECT_NE(err3.str().find("is not a folder"), std::string::npos);
}
