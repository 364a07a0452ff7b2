/*
 * Gives the content tests what they load and the means to load it: a component with many kinds of
 * field, a clip loader, a scratch folder and a few helpers. Creating a ContentFolder empties its
 * directory and applies the test layers; a test then writes files, points a ResourceStore at the
 * root and loads text against it. The journal and the loader last for the whole program.
 */
#include "ContentFixture.h"

#include "engine/content/AssetLoaders.h"
#include "engine/content/ProjectSettings.h"
#include "support/TestTypes.h"

namespace contenttest {

using namespace engine;

// The strings are the keys used in the tests' JSON, so renaming one breaks the texts that use it.
void Gadget::Reflect(TypeBuilder<Gadget>& t) {
  t.Field("flag", &Gadget::flag);
  t.Field("count", &Gadget::count);
  t.Field("speed", &Gadget::speed);
  t.Field("label", &Gadget::label);
  t.Field("size", &Gadget::size);
  t.Field("offset", &Gadget::offset);
  t.Field("turn", &Gadget::turn);
  t.Field("tint", &Gadget::tint);
  t.Field("mode", &Gadget::mode);
  t.Field("locks", &Gadget::locks);
  t.Field("numbers", &Gadget::numbers);
  t.Field("wheels", &Gadget::wheels);
  t.Field("target", &Gadget::target);
  t.Field("partner", &Gadget::partner);
  t.Field("anchor", &Gadget::anchor);
  t.Field("clip", &Gadget::clip);
  t.Field("sound", &Gadget::sound);
}

void Gadget::Awake() {
  // Speed is cut to a whole number: label "a", speed 2.5 and no target give "a 2 none".
  AwakeJournal().push_back(label + " " + std::to_string(static_cast<int>(speed)) + " " +
                           (target ? target->Name() : std::string("none")));
}

std::vector<std::string>& AwakeJournal() {
  // Shared by the whole program, so entries stay until a caller clears them.
  static std::vector<std::string> journal;
  return journal;
}

namespace {
// The clip loader the tests use; registered once for the whole program.
const bool kClipLoader = [] {
  AssetLoaders::Register<Clip>({".clip"}, [](const AssetRequest& r, std::string& error) -> std::shared_ptr<Clip> {
    std::ifstream in(r.path);
    std::string text;
    std::getline(in, text);
    if (text == "broken") {
      error = "the clip data is broken";
      return nullptr;
    }
    return std::make_shared<Clip>(Clip{r.name, text});
  });
  return true;
}();
}  // namespace

ContentFolder::ContentFolder(const std::string& name)
    : m_root(std::filesystem::path(RIDGERUN_BINARY_DIR) / "content-tests" / name) {
  // Clears what an earlier run left; two folders in use at once need different names.
  std::filesystem::remove_all(m_root);
  std::filesystem::create_directories(m_root);
  Write("project.json", R"({"project": {"layers": ["Default", "UI", "Motorcycle", "Ragdoll"]}})");
  ContentErrors errors;
  std::optional<ProjectSettings> settings = LoadProjectSettings(m_root / "project.json", errors);
  ApplyProjectSettings(*settings, nullptr);
}

void ContentFolder::Write(const std::string& relative, const std::string& text) const {
  const std::filesystem::path file = m_root / relative;
  std::filesystem::create_directories(file.parent_path());
  // Binary mode keeps line breaks as given, and the temporary stream closes the file before Write
  // returns.
  std::ofstream(file, std::ios::binary) << text;
}

bool Logged(const LogCapture& log, std::string_view part) {
  for (const LogLine& line : log.Lines())
    if (line.text.find(part) != std::string::npos) return true;
  return false;
}

std::string Describe(const ContentErrors& errors) {
  std::string out;
  for (const ContentError& e : errors) out += e.Format() + "\n";
  return out;
}

LoadedTemplate LoadTemplateText(const std::string& text, ResourceStore& store, const std::string& name) {
  LoadedTemplate out;
  // Created before parsing, so tmpl is set even when the text is bad.
  out.tmpl = std::make_unique<Template>(name);
  if (std::optional<JsonDocument> doc = ParseContent(text, name + ".json", out.errors))
    out.ok = LoadTemplateInto(*doc, name + ".json", *out.tmpl, store, out.errors);
  return out;
}

RIDGERUN_TEST_COMPONENT(Gadget)
RIDGERUN_TEST_COMPONENT(Gizmo)
RIDGERUN_TEST_COMPONENT(Panel)

}  // namespace contenttest
