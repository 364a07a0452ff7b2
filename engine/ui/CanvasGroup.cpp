/*
 * Combines the settings of nested groups for one object by walking from it towards the root. The
 * three queries share ForEachGroup and differ only in how they fold the groups together; with no
 * enabled group they give 1 or true.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Mathf.h"
#include "engine/scene/GameObject.h"

namespace engine {

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
  t.Field("alpha", &CanvasGroup::alpha);
  t.Field("interactable", &CanvasGroup::interactable);
  t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

RIDGERUN_DEFINE_COMPONENT(CanvasGroup)

namespace {
// Calls visit(group) for the active groups from `object` upward until one ignores its parents.
template <class F>
void ForEachGroup(const GameObject& object, F&& visit) {
  for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
    bool stop = false;
    for (CanvasGroup* g : t->GetGameObject().GetComponents<CanvasGroup>()) {
      if (!g->Enabled()) continue;
      visit(*g);
      // Only noted here, so the other groups on this object still count before the walk stops. A
      // disabled group never stops it.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) return;
  }
}
}  // namespace

float CanvasGroup::GroupAlpha(const GameObject& object) {
  float a = 1.f;
  // Clamped per group, so an alpha of 2 cannot brighten a parent's 0.5.
  ForEachGroup(object, [&](const CanvasGroup& g) { a *= Mathf::Clamp01(g.alpha); });
  return a;
}

bool CanvasGroup::BlocksRaycasts(const GameObject& object) {
  bool b = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { b = b && g.blocksRaycasts; });
  return b;
}

bool CanvasGroup::Interactable(const GameObject& object) {
  bool b = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { b = b && g.interactable; });
  return b;
}

}  // namespace engine
