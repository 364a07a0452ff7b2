#include "engine/ui/UiDump.h"

#include <algorithm>
#include <cmath>

#include "engine/content/JsonWriter.h"
#include "engine/core/NumberText.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"

namespace engine {
namespace {

void AppendNumber(std::string& out, float value) { out += FormatFloat(value); }

// One node per line, so that a dump reads and greps well.
void DumpNode(const GameObject& object, std::string& out) {
  if (object.IsDestroying()) return;
  out += out.size() > 2 ? ",\n{\"path\":" : "{\"path\":";
  AppendJsonString(out, object.Path());
  out += ",\"active\":";
  out += object.ActiveInHierarchy() ? "true" : "false";
  out += ",\"text\":";
  const TextLabel* label = object.GetComponent<TextLabel>();
  if (label) {
    AppendJsonString(out, label->GetText());
  } else {
    out += "null";
  }
  // The label's colour when there is one, else the image's (or any other graphic's).
  const Graphic* graphic = label ? label : object.GetComponent<Graphic>();
  out += ",\"colour\":";
  if (graphic) {
    out += '[';
    AppendNumber(out, graphic->color.r);
    out += ',';
    AppendNumber(out, graphic->color.g);
    out += ',';
    AppendNumber(out, graphic->color.b);
    out += ',';
    AppendNumber(out, graphic->color.a);
    out += ']';
  } else {
    out += "null";
  }
  out += ",\"alpha\":";
  AppendNumber(out, (graphic ? graphic->GetAlpha() : 1.f) * CanvasGroup::GroupAlpha(object));
  out += ",\"button\":";
  const Button* button = object.GetComponent<Button>();
  out += button && button->IsActiveAndEnabled() && button->IsInteractable() ? "true" : "false";
  // Where it is on the screen, in pixels from the top-left corner: left, top, right, bottom.
  if (const RectTransform* rect = object.GetComponent<RectTransform>()) {
    const auto corners = rect->ScreenCorners();
    float left = corners[0].x, top = corners[0].y, right = left, bottom = top;
    for (const Vector2& p : corners) {
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
    const float box[] = {left, top, right, bottom};
    out += ",\"rect\":[";
    for (size_t i = 0; i < 4; ++i) {
      if (i) out += ',';
      AppendNumber(out, std::round(box[i]));
    }
    out += ']';
  }
  out += '}';
  for (const Transform* child : object.GetTransform().Children()) DumpNode(child->GetGameObject(), out);
}

}  // namespace

std::string DumpUi(const Scene& scene) {
  std::string out = "[\n";
  for (const GameObject* root : scene.Roots()) {
    // Canvases may sit below plain objects; each top canvas is dumped with everything below it.
    std::vector<const GameObject*> stack{root};
    while (!stack.empty()) {
      const GameObject* o = stack.back();
      stack.pop_back();
      if (o->GetComponent<Canvas>()) {
        DumpNode(*o, out);
        // Not descending here keeps a nested canvas from being dumped twice.
        continue;
      }
      const auto& children = o->GetTransform().Children();
      // Pushed last to first, so the first child is popped first and the output follows sibling
      // order.
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->GetGameObject());
    }
  }
  out += "\n]\n";
  return out;
}

}  // namespace engine
