/*
 * Replaces a vehicle's plain shapes with the modelled props of its kit, matching each prop to the
 * object of the same name in the vehicle's tree. DressVehicle finds the kit by template name,
 * attaches the component and has it dress the tree. CheckVehicleLooks runs the same name matching
 * over a content folder and reports what would not match, which dressing itself passes over in
 * silence.
 */
#include "game/vehicle/DrawnParts.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/content/ProjectSettings.h"
#include "engine/content/ResourceStore.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ObjectStore.h"
#include "engine/scene/Transform.h"
#include "game/vehicle/PartMesh.h"
#include "game/vehicle/WheelDust.h"

namespace game {

RIDGERUN_DEFINE_COMPONENT(DrawnParts)

void DrawnParts::Reflect(engine::TypeBuilder<DrawnParts>& t) { t.Field("kit", &DrawnParts::kit); }

// Depth first, the root included: when several objects share the name, the first one met on the
// way down is taken. Null when there is none.
engine::GameObject* FindInTree(engine::GameObject& root, std::string_view name) {
  if (root.Name() == name) return &root;
  for (engine::Transform* child : root.GetTransform().Children())
    if (engine::GameObject* found = FindInTree(child->GetGameObject(), name)) return found;
  return nullptr;
}

namespace {

// Switches off the plain shapes of `object` and of its children that are not bodies of their own
// (a rider's head is a body: its kit prop dresses it).
void HidePlainShapes(engine::GameObject& object, bool top) {
  // A child body ends the descent, so everything below it keeps its shapes too. The object asked
  // for is exempt, as it may be a body itself.
  if (!top && object.GetComponent<engine::Rigidbody>()) return;
  for (engine::MeshRenderer* renderer : object.GetComponents<engine::MeshRenderer>()) renderer->SetEnabled(false);
  for (engine::Transform* child : object.GetTransform().Children()) HidePlainShapes(child->GetGameObject(), false);
}

}  // namespace

void DrawnParts::Awake() { Dress(); }

void DrawnParts::Dress() {
  // Without a kit this returns before marking itself done, so the call from Awake does not use up
  // the later one. Once done, another call cannot add the looks twice.
  if (!kit || m_done) return;
  m_done = true;
  for (const KitProp& prop : kit->props) {
    engine::GameObject* target = FindInTree(GetGameObject(), prop.name);
    if (!target) continue;
    // Hiding has to come before AddLook: the look is a child with a renderer of its own, and would
    // be switched off with the rest.
    HidePlainShapes(*target, true);
    AddLook(*target, *kit, prop);
    m_dressed.push_back(target);
  }
}

engine::GameObject& AddLook(engine::GameObject& object, const SceneryKit& kit, const KitProp& prop) {
  engine::GameObject& look = object.CreateChild("Look");
  std::vector<std::shared_ptr<engine::Material>> materials;
  // Has to run before the materials are moved into the renderer, since it is handed the list to
  // work with.
  std::shared_ptr<engine::Mesh> mesh = BuildPropMesh(kit, prop, materials);
  auto& renderer = look.AddComponent<engine::MeshRenderer>();
  renderer.materials = std::move(materials);
  renderer.mesh = std::move(mesh);
  return look;
}

DrawnParts* DressVehicle(engine::GameObject& vehicle, std::string_view templateName) {
  engine::ResourceStore* store = engine::ResourceStore::Current();
  if (!store || templateName.empty()) return nullptr;
  std::string problem;
  // A template without a kit is an ordinary case: the vehicle keeps its plain shapes, and the
  // problem text is dropped.
  if (!store->FindFile(templateName, {".kit"}, problem)) return nullptr;
  std::shared_ptr<SceneryKit> kit = store->GetAsset<SceneryKit>(templateName);
  if (!kit) return nullptr;
  auto& parts = vehicle.AddComponent<DrawnParts>();
  parts.kit = std::move(kit);
  // Added only when absent, so a vehicle that already has the component does not get a second one.
  if (!vehicle.GetComponent<WheelDust>()) vehicle.AddComponent<WheelDust>();
  // Added to a live object, the component woke before its kit was set.
  parts.Dress();
  return &parts;
}

int CheckVehicleLooks(const std::string& contentDir, std::ostream& err) {
  namespace fs = std::filesystem;
  int faults = 0;
  const fs::path folder = fs::path(contentDir) / "vehicles";
  std::error_code ec;
  std::vector<fs::path> kits;
  // With the error code given, a folder that cannot be opened yields an empty walk instead of an
  // exception, and so counts as having no kits and no faults.
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == ".kit") kits.push_back(entry.path());
  if (kits.empty()) return 0;
  // The templates read as the game reads them: with the project's layer names and search folders.
  engine::ProjectSettings settings;
  engine::ContentErrors projectErrors;
  if (fs::exists(fs::path(contentDir) / "project.json"))
    if (std::optional<engine::ProjectSettings> loaded =
            engine::LoadProjectSettings(fs::path(contentDir) / "project.json", projectErrors))
      settings = *loaded;
  engine::ApplyProjectSettings(settings, nullptr);
  engine::ResourceStore store(settings.SearchFolders(contentDir));
  for (const fs::path& file : kits) {
    const std::string shown = (fs::path("vehicles") / file.filename()).generic_string();
    std::vector<CourseFault> kitFaults;
    const std::optional<SceneryKit> kit = LoadSceneryKit(file, kitFaults);
    // Reported before the kit is tested, because faults are counted whether or not a kit came back
    // with them.
    for (const CourseFault& f : kitFaults) {
      err << FormatCourseFault(shown, f) << "\n";
      ++faults;
    }
    if (!kit) continue;
    // The file name without its extension is the template's name, so "Quad.kit" is checked against
    // "Quad.json".
    engine::Template* vehicle = store.GetTemplate(file.stem().string());
    if (!vehicle) {
      err << shown << ": there is no vehicle template " << file.stem().string()
          << ".json for it to dress; name the kit after its template\n";
      ++faults;
      continue;
    }
    // Uses the search that Dress uses, so a name passes here exactly when it is found in the
    // template's tree.
    for (const KitProp& prop : kit->props)
      if (!FindInTree(vehicle->Root(), prop.name)) {
        err << shown << ":" << prop.line << ": the prop '" << prop.name << "' names no object of "
            << file.stem().string() << ".json; a prop is drawn on the body of its name\n";
        ++faults;
      }
  }
  return faults;
}

}  // namespace game
