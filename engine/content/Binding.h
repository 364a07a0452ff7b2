#pragma once
// A call bound in content: an operation, registered on a component type with
// TypeBuilder::Operation, to run on an object. Buttons hold lists of them for click, press and
// release:
//
//   class Button : public engine::Behaviour {
//     RIDGERUN_COMPONENT(Button, engine::Behaviour)
//   public:
//     std::vector<engine::Binding> onClick;
//     static void Reflect(engine::TypeBuilder<Button>& t) { t.Field("onClick", &Button::onClick); }
//   };
//
// In content: "onClick": [{"target": "GameFlow", "component": "MenuManager", "call": "LoadLevel", "arg": 3}]
// ("component" may be left out: the first component on the target with that operation is
// taken). The loader rejects a target, component or operation that does not exist and an
// argument of the wrong kind, so a loaded binding names a real operation.

#include <string>
#include <vector>

#include "engine/scene/FieldTypes.h"
#include "engine/scene/Object.h"
#include "engine/scene/Reflect.h"

namespace engine {

class Component;
class GameObject;

struct Binding {
  Ref<GameObject> target;                     ///< the object whose component runs the call; copies remap it
  std::string component;                      ///< component type name ("MenuManager"); the loader fills it in
  std::string call;                           ///< operation name ("LoadLevel")
  OperationArg argKind = OperationArg::None;  ///< what the operation takes, set by the loader
  int intArg = 0;
  bool boolArg = false;
  std::string stringArg;

  /// Runs the call on the first live component of the target of type `component` (or derived
  /// from it). Returns false, and logs a warning, when the target or component is gone or the
  /// operation is unknown; a missing target is not an error for the caller to handle.
  bool Invoke() const;

  /// The component and operation that Invoke would use now, or {nullptr, nullptr}.
  std::pair<Component*, const OperationInfo*> Resolve() const;

  static void ReflectStruct(StructBuilder<Binding>& b);
};

/// Runs each binding in order (a button's click list). Bindings whose target is gone are skipped.
void InvokeAll(const std::vector<Binding>& bindings);

}  // namespace engine

RIDGERUN_ENUM_NAMES(engine::OperationArg, {"None", engine::OperationArg::None}, {"Int", engine::OperationArg::Int},
                    {"Bool", engine::OperationArg::Bool}, {"String", engine::OperationArg::String})
