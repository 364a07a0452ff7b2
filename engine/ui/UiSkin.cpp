/*
 * Fills in corner radii and fonts on elements that still have the plain ones. Awake rounds the
 * named panels and then calls Apply on its own object. Apply finds out whether its root lies under
 * a button, and Skin carries that answer down the tree, because it decides which font a label
 * gets.
 */
#include "engine/ui/UiSkin.h"

#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace engine {

RIDGERUN_DEFINE_COMPONENT(UiSkin)

void UiSkin::Reflect(TypeBuilder<UiSkin>& t) {
  t.Field("buttonCornerRadius", &UiSkin::buttonCornerRadius);
  t.Field("panelCornerRadius", &UiSkin::panelCornerRadius);
  t.Field("panels", &UiSkin::panels);
  t.Field("font", &UiSkin::font);
  t.Field("titleFont", &UiSkin::titleFont);
  t.Field("titleSize", &UiSkin::titleSize);
}

namespace {

constexpr const char* kPlainFont = "DejaVuSans";

void Skin(const UiSkin& skin, GameObject& object, bool onButton) {
  const bool button = object.GetComponent<Button>() != nullptr;
  if (button)
    for (Image* image : object.GetComponents<Image>())
      if (!image->texture && image->shape == ImageShape::Rect && image->cornerRadius == 0.f)
        image->cornerRadius = skin.buttonCornerRadius;
  for (TextLabel* label : object.GetComponents<TextLabel>()) {
    // A label given another font here is skipped by a later Apply, so skinning a tree again does
    // not change it twice.
    if (label->font != kPlainFont) continue;  // a font of its own
    if (onButton || button)
      label->font = skin.font;
    else if (label->fontSize >= skin.titleSize)
      label->font = skin.titleFont;
  }
  for (Transform* child : object.GetTransform().Children()) Skin(skin, child->GetGameObject(), onButton || button);
}

}  // namespace

// Looks above the root too, so that a label added under an existing button gets the button font.
void UiSkin::Apply(GameObject& root) const {
  bool onButton = false;
  for (const Transform* t = root.GetTransform().Parent(); t && !onButton; t = t->Parent())
    onButton = t->GetGameObject().GetComponent<Button>() != nullptr;
  Skin(*this, root, onButton);
}

void UiSkin::Awake() {
  // Panels come before Apply: a panel that is also a button then has a radius already, and Skin
  // leaves it alone unless the panel radius is 0.
  for (const Ref<GameObject>& panel : panels)
    if (GameObject* p = panel.Get())
      for (Image* image : p->GetComponents<Image>())
        if (!image->texture && image->cornerRadius == 0.f) image->cornerRadius = panelCornerRadius;
  Apply(GetGameObject());
}

}  // namespace engine
