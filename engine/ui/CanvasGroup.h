#pragma once
// Group alpha: multiplies the alpha of every graphic on its object and below, and can make the
// group ignore the pointer. Groups nest (their alphas multiply) unless `ignoreParentGroups`.

#include "engine/scene/Component.h"
#include "engine/scene/FieldTypes.h"

namespace engine {

class GameObject;

class CanvasGroup : public Component {
  RIDGERUN_COMPONENT(CanvasGroup, Component)

public:
  float alpha = 1.f;           ///< 0 (invisible) to 1
  bool interactable = true;    ///< buttons below respond
  bool blocksRaycasts = true;  ///< graphics below can be hit by the pointer
  bool ignoreParentGroups = false;

  static void Reflect(TypeBuilder<CanvasGroup>& t);

  /// Product of the alphas of the active groups on `object` and its ancestors.
  static float GroupAlpha(const GameObject& object);
  /// Whether every active group on `object` and its ancestors lets the pointer through / is
  /// interactable.
  static bool BlocksRaycasts(const GameObject& object);
  static bool Interactable(const GameObject& object);
};

}  // namespace engine
