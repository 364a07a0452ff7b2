// Any text given to the content loader as a template, a scene or project settings gives errors
// or objects, never a crash or a leak. A template that loads writes back (DumpObjectTree) as a
// text that loads again, without errors, to the same tree; it is also copied into a live scene.

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/AssetLoaders.h"
#include "engine/content/Binding.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ObjectDump.h"
#include "engine/content/ProjectSettings.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/Scene.h"

namespace fuzzcontent {

enum class Kind { A, B };

struct Clip {
  static constexpr std::string_view kAssetKind = "FuzzClip";
};

struct Part {
  float size = 1.f;
  engine::Ref<engine::GameObject> link;
  std::vector<int> values;
  static void ReflectStruct(engine::StructBuilder<Part>& b) {
    b.Field("size", &Part::size);
    b.Field("link", &Part::link);
    b.Field("values", &Part::values);
  }
};

}  // namespace fuzzcontent

RIDGERUN_ENUM_NAMES(fuzzcontent::Kind, {"A", fuzzcontent::Kind::A}, {"B", fuzzcontent::Kind::B})

namespace fuzzcontent {

// Every kind of field, and a creation callback that reads its references.
class Thing : public engine::Behaviour {
  RIDGERUN_COMPONENT(Thing, engine::Behaviour)

public:
  bool flag = false;
  int count = 0;
  float speed = 0.f;
  std::string text;
  engine::Vector2 v2;
  engine::Vector3 v3;
  engine::Quaternion turn;
  engine::Color tint;
  Kind kind = Kind::A;
  std::vector<Part> parts;
  std::vector<std::vector<float>> grid;
  engine::Ref<engine::GameObject> target;
  engine::Ref<Thing> other;
  engine::Ref<engine::Transform> anchor;
  std::shared_ptr<Clip> clip;
  std::vector<engine::Binding> onClick;
  int calls = 0;

  void Awake() override {
    if (target) count += static_cast<int>(target->Name().size());
    if (other) count += other->count;
  }
  void Call() { ++calls; }
  void Take(int n) { count = n; }
  void Flip(bool b) { flag = b; }
  void Name(std::string s) { text = std::move(s); }

  static void Reflect(engine::TypeBuilder<Thing>& t) {
    t.Field("flag", &Thing::flag);
    t.Field("count", &Thing::count);
    t.Field("speed", &Thing::speed);
    t.Field("text", &Thing::text);
    t.Field("v2", &Thing::v2);
    t.Field("v3", &Thing::v3);
    t.Field("turn", &Thing::turn);
    t.Field("tint", &Thing::tint);
    t.Field("kind", &Thing::kind);
    t.Field("parts", &Thing::parts);
    t.Field("grid", &Thing::grid);
    t.Field("target", &Thing::target);
    t.Field("other", &Thing::other);
    t.Field("anchor", &Thing::anchor);
    t.Field("clip", &Thing::clip);
    t.Field("onClick", &Thing::onClick);
    t.Operation("Call", &Thing::Call);
    t.Operation("Take", &Thing::Take);
    t.Operation("Flip", &Thing::Flip);
    t.Operation("Name", &Thing::Name);
  }
};

RIDGERUN_DEFINE_COMPONENT(Thing)

std::filesystem::path& Folder() {
  static std::filesystem::path folder;
  return folder;
}

void Write(const std::string& name, const std::string& text) { std::ofstream(Folder() / name) << text; }

// Two written trees are the same when their texts match up to float rounding: numbers within a
// part in 10^5, and rotations (Euler degrees, which a quaternion reads back a hair off and, near
// 90 degrees of pitch, in other angles) as the same turn.
bool SameTree(const engine::JsonValue& a, const engine::JsonValue& b, std::string_view key = {}) {
  if (a.GetKind() != b.GetKind()) return false;
  switch (a.GetKind()) {
    case engine::JsonValue::Kind::Number: {
      const double x = *a.AsDouble(), y = *b.AsDouble();
      return std::fabs(x - y) <= 1e-5 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    case engine::JsonValue::Kind::Array: {
      if (a.Size() != b.Size()) return false;
      if ((key == "rotation" || key == "turn") && a.Size() == 3) {
        auto turn = [](const engine::JsonValue& v) {
          return engine::Quaternion::Euler(v[0].AsFloat().value_or(0), v[1].AsFloat().value_or(0),
                                           v[2].AsFloat().value_or(0));
        };
        return std::fabs(engine::Quaternion::Dot(turn(a), turn(b))) >= 1.f - 1e-4f;
      }
      for (size_t i = 0; i < a.Size(); ++i)
        if (!SameTree(a[i], b[i])) return false;
      return true;
    }
    case engine::JsonValue::Kind::Object:
      if (a.Size() != b.Size()) return false;
      for (size_t i = 0; i < a.Size(); ++i)
        if (a.Key(i) != b.Key(i) || !SameTree(a[i], b[i], a.Key(i))) return false;
      return true;
    default:
      return a.Text() == b.Text();
  }
}

}  // namespace fuzzcontent

namespace ridgerun {
// Written by the build: the linked modules' RegisterTypes, in the module order.
void RegisterLinkedTypes();
}  // namespace ridgerun

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace fuzzcontent;
  ridgerun::RegisterLinkedTypes();
  engine::TypeRegistry::Global().Add<Thing>();
  engine::Log::SetStderr(false);
  Folder() = std::filesystem::temp_directory_path() / ("ridgerun-fuzz-content-" + std::to_string(getpid()));
  std::filesystem::create_directories(Folder());
  std::atexit([] { std::filesystem::remove_all(Folder()); });
  // Templates for inputs to use and refer to, one of them faulty, two that use each other.
  Write("Wheel.json",
        R"({"template": {"components": [{"type": "Thing", "fields": {"target": "Wheel/Rim", "kind": "B"}}],
    "children": [{"name": "Rim", "components": [{"type": "Thing", "fields": {"other": "Wheel"}}]}]}})");
  Write("Bad.json", R"({"template": {"components": [{"type": "Nothing"}]}})");
  Write("Loop1.json", R"({"template": {"children": [{"use": "Loop2"}]}})");
  Write("Loop2.json", R"({"template": {"children": [{"use": "Loop1"}]}})");
  Write("Beep.clip", "");
  engine::AssetLoaders::Register<Clip>(
      {".clip"}, [](const engine::AssetRequest&, std::string&) { return std::make_shared<Clip>(); });
  engine::ProjectSettings settings;
  settings.layers = {"Default", "UI", "Motorcycle"};
  engine::ApplyProjectSettings(settings, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzzcontent;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::ResourceStore store({Folder()});  // fresh each time: its caches hold what inputs name
  engine::ContentErrors errors;
  std::optional<engine::JsonDocument> doc = engine::ParseContent(text, "input.json", errors);
  if (!doc) return 0;
  engine::Scene scene;
  switch (engine::DetectContentKind(*doc, "input.json", errors)) {
    case engine::ContentFileKind::Template: {
      engine::Template t("Input");
      if (engine::LoadTemplateInto(*doc, "input.json", t, store, errors)) {
        // What loads writes back as a file that loads again, with no error, to the same tree.
        const std::string written = engine::DumpObjectTree(t.Root());
        engine::ContentErrors again;
        std::optional<engine::JsonDocument> reread = engine::ParseContent(written, "written.json", again);
        engine::Template t2("Input");
        bool same = reread && engine::LoadTemplateInto(*reread, "written.json", t2, store, again) && again.empty();
        if (same) {
          std::optional<engine::JsonDocument> rewritten =
              engine::ParseContent(engine::DumpObjectTree(t2.Root()), "rewritten.json", again);
          same = rewritten && SameTree(reread->Root(), rewritten->Root());
        }
        if (!same) {
          std::fprintf(stderr, "written back:\n%s\nloads as:\n%s\nfirst error: %s\n", written.c_str(),
                       reread ? engine::DumpObjectTree(t2.Root()).c_str() : "",
                       again.empty() ? "none" : again.front().Format().c_str());
          std::abort();
        }
        engine::GameObject& copy = scene.Instantiate(t.Root(), {1, 2, 3}, engine::Quaternion::Euler(0, 90, 0));
        for (Thing* thing : copy.GetComponentsInChildren<Thing>(true)) engine::InvokeAll(thing->onClick);
        (void)engine::DumpObjectTree(copy);
        scene.RunFrame(1.0 / 60.0);
      }
      break;
    }
    case engine::ContentFileKind::Scene: {
      if (engine::LoadSceneInto(*doc, "input.json", scene, store, errors)) scene.RunFrame(1.0 / 60.0);
      engine::ObjectStore scratch(nullptr);
      (void)engine::CheckSceneInto(*doc, "input.json", scratch, store, errors);
      break;
    }
    case engine::ContentFileKind::Project:
      (void)engine::ReadProjectSettings(*doc, "input.json", errors);
      break;
    case engine::ContentFileKind::Unknown:
      break;
  }
  for (const engine::ContentError& e : errors) (void)e.Format();
  return 0;
}
