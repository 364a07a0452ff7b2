// The component types of engine/ui/, added to the registry when a program starts (the module
// order is in docs/architecture.md). A new component of this folder: RIDGERUN_DEFINE_COMPONENT
// in its .cpp, its header below, and one line in RegisterTypes.
#include "engine/scene/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/MessageSign.h"
#include "engine/ui/Notice.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiSkin.h"
#include "engine/ui/VerticalLayout.h"

namespace engine::ui {

void RegisterTypes(engine::TypeRegistry& types) {
  types.Add<Button>();
  types.Add<Canvas>();
  types.Add<CanvasGroup>();
  types.Add<Graphic>();
  types.Add<Image>();
  types.Add<MessageSign>();
  types.Add<Notice>();
  types.Add<RectTransform>();
  types.Add<ScrollView>();
  types.Add<TextLabel>();
  types.Add<UiSkin>();
  types.Add<VerticalLayout>();
}

}  // namespace engine::ui
