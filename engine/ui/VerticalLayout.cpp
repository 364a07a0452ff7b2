/*
 * Stacks children by one running distance from the top, changing only their vertical anchors,
 * pivot and position, then fits its own height to the total if asked. Awake registers it with the
 * interface system, which calls Apply.
 */
#include "engine/ui/VerticalLayout.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void VerticalLayout::Reflect(TypeBuilder<VerticalLayout>& t) {
  t.Field("spacing", &VerticalLayout::spacing);
  t.Field("padding", &VerticalLayout::padding);
  t.Field("fitHeight", &VerticalLayout::fitHeight);
}

RIDGERUN_DEFINE_COMPONENT(VerticalLayout)

void VerticalLayout::Awake() { UiSystem::Attach(*this); }
void VerticalLayout::OnDestroy() { UiSystem::Detach(*this); }

void VerticalLayout::Apply() {
  float y = padding;
  bool any = false;
  for (const Transform* child : GetTransform().Children()) {
    GameObject& o = child->GetGameObject();
    if (!o.ActiveSelf() || o.IsDestroying()) continue;
    RectTransform* r = o.GetComponent<RectTransform>();
    if (!r) continue;
    const float height = r->Size().y;
    r->anchorMin.y = 1.f;
    r->anchorMax.y = 1.f;
    r->pivot.y = 1.f;
    if (any) y += spacing;
    // With padding 10, spacing 5 and heights 20 and 30, the children sit at -10 and -35 and y ends
    // at 65.
    r->anchoredPosition.y = -y;
    y += height;
    any = true;
  }
  if (!fitHeight) return;
  if (RectTransform* own = GetGameObject().GetComponent<RectTransform>()) {
    // The height is the size delta plus the anchor box's height; keep the anchors as authored.
    const float anchorHeight = own->Size().y - own->sizeDelta.y;
    // Continuing that example, 65 + 10 over an anchor box 40 high gives a size delta of 35.
    own->sizeDelta.y = y + padding - anchorHeight;
  }
}

}  // namespace engine
