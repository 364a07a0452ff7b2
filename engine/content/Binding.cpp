#include "engine/content/Binding.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

void Binding::ReflectStruct(StructBuilder<Binding>& b) {
  // The loader reads bindings in their own form ("target", "component", "call", "arg"); these
  // fields serve copies (the target is remapped into a copy) and dumps.
  b.Field("target", &Binding::target);
  b.Field("component", &Binding::component);
  b.Field("call", &Binding::call);
  b.Field("argKind", &Binding::argKind);
  b.Field("intArg", &Binding::intArg);
  b.Field("boolArg", &Binding::boolArg);
  b.Field("stringArg", &Binding::stringArg);
}

std::pair<Component*, const OperationInfo*> Binding::Resolve() const {
  GameObject* object = target.Get();
  const TypeInfo* type = TypeRegistry::Find(component);
  if (!object || !type) return {nullptr, nullptr};
  Component* c = object->GetComponent(*type);
  if (!c) return {nullptr, nullptr};
  const OperationInfo* op = c->GetType().FindOperation(call);
  if (!op || op->arg != argKind) return {nullptr, nullptr};
  return {c, op};
}

bool Binding::Invoke() const {
  auto [c, op] = Resolve();
  if (!op) {
    Log::Warning("content", "binding " + component + "." + call + " has no target to call" +
                                (target ? " on " + target->Path() : std::string()));
    return false;
  }
  op->invoke(*c, intArg, boolArg, stringArg);
  return true;
}

void InvokeAll(const std::vector<Binding>& bindings) {
  // A call may change the list's owner (a button destroyed by its own click); copy first.
  const std::vector<Binding> calls = bindings;  // NOLINT(performance-unnecessary-copy-initialization)
  for (const Binding& b : calls) b.Invoke();
}

}  // namespace engine
