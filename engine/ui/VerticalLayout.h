#pragma once
// Stacks the shown children of its object from the top down, in sibling order: each child's
// rectangle is hung from the top edge (anchors and pivot at the top, its own horizontal
// placement kept) below the one before, `spacing` apart, after `padding` at the top. With
// `fitHeight` the object's own height grows or shrinks to hold them all (and the bottom padding),
// so a scroll view over it scrolls exactly as far as the list goes. Applied by the interface
// system every frame before presses are handled and before drawing.

#include "engine/scene/Component.h"
#include "engine/scene/FieldTypes.h"

namespace engine {

class VerticalLayout : public Component {
  RIDGERUN_COMPONENT(VerticalLayout, Component)

public:
  float spacing = 0.f;  ///< canvas units between two children
  float padding = 0.f;  ///< canvas units above the first child and below the last
  bool fitHeight = true;

  static void Reflect(TypeBuilder<VerticalLayout>& t);

  /// Places the children now.
  void Apply();

protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace engine
