#pragma once
// Small component types covering every kind of field, and a temporary content folder, for the
// content loader's tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Binding.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace contenttest {

enum class Mode { Slow = 0, Fast = 5 };
/// Bit flags: content may combine them.
enum class Lock { None = 0, X = 1, Y = 2, Z = 4, XY = 3 };

/// An asset kind of the tests: made from files "<name>.clip" holding text.
struct Clip {
  static constexpr std::string_view kAssetKind = "TestClip";
  std::string name;
  std::string text;
};

/// An asset kind that no loader is registered for.
struct Sound {
  static constexpr std::string_view kAssetKind = "TestSound";
};

struct Wheel {
  float radius = 0.3f;
  engine::Ref<engine::GameObject> hub;
  static void ReflectStruct(engine::StructBuilder<Wheel>& b) {
    b.Field("radius", &Wheel::radius);
    b.Field("hub", &Wheel::hub);
  }
};

/// Holds one field of each kind; Awake writes what it sees to the journal.
class Gadget : public engine::Behaviour {
  RIDGERUN_COMPONENT(Gadget, engine::Behaviour)

public:
  bool flag = false;
  int count = 0;
  float speed = 1.f;
  std::string label;
  engine::Vector2 size;
  engine::Vector3 offset;
  engine::Quaternion turn;
  engine::Color tint;
  Mode mode = Mode::Slow;
  Lock locks = Lock::None;
  std::vector<int> numbers;
  std::vector<Wheel> wheels;
  engine::Ref<engine::GameObject> target;
  engine::Ref<Gadget> partner;
  engine::Ref<engine::Transform> anchor;
  std::shared_ptr<Clip> clip;
  std::shared_ptr<Sound> sound;

  void Awake() override;
  static void Reflect(engine::TypeBuilder<Gadget>& t);
};

/// Derives fields from Gadget; for base fields and references to a base type.
class Gizmo : public Gadget {
  RIDGERUN_COMPONENT(Gizmo, Gadget)

public:
  int extra = 0;
  static void Reflect(engine::TypeBuilder<Gizmo>& t) { t.Field("extra", &Gizmo::extra); }
};

/// Operations to bind to, and bindings.
class Panel : public engine::Behaviour {
  RIDGERUN_COMPONENT(Panel, engine::Behaviour)

public:
  std::vector<engine::Binding> onClick;
  int presses = 0;
  int chosen = -1;
  bool toggled = false;
  std::string said;

  void Press() { ++presses; }
  void Choose(int n) { chosen = n; }
  void Toggle(bool b) { toggled = b; }
  void Say(std::string s) { said = std::move(s); }
  static void Reflect(engine::TypeBuilder<Panel>& t) {
    t.Field("onClick", &Panel::onClick);
    t.Operation("Press", &Panel::Press);
    t.Operation("Choose", &Panel::Choose);
    t.Operation("Toggle", &Panel::Toggle);
    t.Operation("Say", &Panel::Say);
  }
};

/// What Gadget::Awake saw: "label speed target-name" per call.
std::vector<std::string>& AwakeJournal();

/// A content folder under the build tree, emptied for each test, with a project.json naming
/// the layers the tests use.
class ContentFolder {
public:
  explicit ContentFolder(const std::string& name);
  /// Writes `text` to `relative` (folders made as needed).
  void Write(const std::string& relative, const std::string& text) const;
  const std::filesystem::path& Root() const { return m_root; }

private:
  std::filesystem::path m_root;
};

/// Whether some captured log line holds `part`.
bool Logged(const engine::LogCapture& log, std::string_view part);

/// Every error formatted, one a line, for failure messages.
std::string Describe(const engine::ContentErrors& errors);

/// Loads a template from text with the given store; the template is returned even when the
/// text has faults, so that tests can look at both.
struct LoadedTemplate {
  std::unique_ptr<engine::Template> tmpl;
  engine::ContentErrors errors;
  bool ok = false;
};
LoadedTemplate LoadTemplateText(const std::string& text, engine::ResourceStore& store, const std::string& name = "T");

}  // namespace contenttest

RIDGERUN_ENUM_NAMES(contenttest::Mode, {"Slow", contenttest::Mode::Slow}, {"Fast", contenttest::Mode::Fast})
RIDGERUN_ENUM_NAMES(contenttest::Lock, {"None", contenttest::Lock::None}, {"X", contenttest::Lock::X},
                    {"Y", contenttest::Lock::Y}, {"Z", contenttest::Lock::Z}, {"XY", contenttest::Lock::XY})
RIDGERUN_ENUM_FLAGS(contenttest::Lock)
