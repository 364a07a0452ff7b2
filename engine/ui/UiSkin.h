#pragma once
// One look for every button and panel under a canvas, set once in content instead of on each
// element: put it beside the Canvas. When it wakes (the canvas's tree is built by then, inactive
// screens included) it rounds the corners of every plain button (an Image without a texture on
// an object with a Button) and of every panel it names, and gives the labels on buttons and the
// large labels (titles) a font with weight. An element that sets its own corner radius or font
// keeps it. A template copied under the canvas later (the level buttons) carries the same
// values itself, or is given them with Apply.
//
// Content fields: buttonCornerRadius, panelCornerRadius, panels, font, titleFont, titleSize.

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/FieldTypes.h"
#include "engine/scene/GameObject.h"

namespace engine {

class UiSkin : public Component {
  RIDGERUN_COMPONENT(UiSkin, Component)

public:
  float buttonCornerRadius = 14.f;       ///< canvas units
  float panelCornerRadius = 18.f;        ///< canvas units
  std::vector<Ref<GameObject>> panels;   ///< objects whose Image is a panel's background
  std::string font = "DejaVuSans-Bold";  ///< the buttons' labels
  std::string titleFont = "DejaVuSans-Bold";
  float titleSize = 40.f;  ///< a label this size or larger is a title

  static void Reflect(TypeBuilder<UiSkin>& t);

  /// Skins `root` and everything under it (inactive objects too).
  void Apply(GameObject& root) const;

protected:
  void Awake() override;
};

}  // namespace engine
