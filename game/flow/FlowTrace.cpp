/*
 * Appends a snapshot of the visible interface to a line of JSON: the names of the flow's active
 * screens, then the text of each enabled label keyed by its object's path. The output is a
 * fragment that begins with a comma, so the caller must already have opened an object and written
 * a member, and must close it afterwards. With only the title up and no labels it adds
 * ,"screens":["_MainMenu"],"labels":{}.
 */
#include "game/flow/FlowTrace.h"

#include <string_view>

#include "engine/content/JsonWriter.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TextLabel.h"
#include "game/flow/MenuManager.h"

namespace game {
namespace {

struct ScreenField {
  std::string_view name;
  engine::Ref<engine::GameObject> MenuManager::*field;
};

// The flow's screens and panels, in the order the controller declares them.
constexpr ScreenField kScreens[] = {
    {"_MainMenu", &MenuManager::_MainMenu},
    {"_LevelSelect", &MenuManager::_LevelSelect},
    {"_LoadScreen", &MenuManager::_LoadScreen},
    {"_PausedScreen", &MenuManager::_PausedScreen},
    {"_WinScreen", &MenuManager::_WinScreen},
    {"_CrashedScreen", &MenuManager::_CrashedScreen},
    {"_GameScreen1", &MenuManager::_GameScreen1},
    {"_GameScreen2", &MenuManager::_GameScreen2},
    {"_CrashedSubScreen", &MenuManager::_CrashedSubScreen},
    {"_SkipLevel", &MenuManager::_SkipLevel},
    {"_LoginPanel", &MenuManager::_LoginPanel},
    {"_CreditsPanel", &MenuManager::_CreditsPanel},
};

// May still return null when the scene has no controller; the screens array is then written empty.
MenuManager* FlowIn(engine::Scene& scene) {
  if (MenuManager* flow = MenuManager::In(&scene)) return flow;
  return scene.FindObjectOfType<MenuManager>();
}

// Walks depth first, a parent's labels before its children's. An inactive or dying object ends the
// walk there, so its whole subtree is left out.
void AppendLabels(const engine::GameObject& object, std::string& line, bool& first) {
  if (!object.ActiveInHierarchy() || object.IsDestroying()) return;
  for (const engine::TextLabel* label : object.GetComponents<engine::TextLabel>()) {
    if (!label->Enabled()) continue;
    if (!first) line += ',';
    // Shared by reference through the recursion and across the roots, so only the very first label
    // goes without a comma.
    first = false;
    engine::AppendJsonString(line, object.Path());
    line += ':';
    engine::AppendJsonString(line, label->GetText());
  }
  for (const engine::Transform* child : object.GetTransform().Children())
    AppendLabels(child->GetGameObject(), line, first);
}

}  // namespace

void AppendFlowTrace(engine::Scene& scene, std::string& line) {
  line += ",\"screens\":[";
  if (MenuManager* flow = FlowIn(scene)) {
    bool first = true;
    for (const ScreenField& screen : kScreens) {
      const engine::Ref<engine::GameObject>& object = flow->*screen.field;
      if (!object || !object->ActiveInHierarchy()) continue;
      if (!first) line += ',';
      first = false;
      engine::AppendJsonString(line, screen.name);
    }
  }
  line += "],\"labels\":{";
  bool first = true;
  for (const engine::GameObject* root : scene.Roots()) AppendLabels(*root, line, first);
  line += '}';
}

}  // namespace game
