/*
 * Searches reflected members along a type's chain of bases, keeps the registry of component types,
 * and copies field values with their references redirected. The registry is a vector sorted by
 * name, so adding and looking up both use binary search. CopyFieldValue recurses through arrays
 * and structs down to single references and swaps each through the map. A target missing from the
 * map is kept as it is, so the map has to be filled before fields are copied.
 */
#include "engine/scene/Reflect.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "engine/scene/FieldTypes.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
// "game::Probe" from a mangled name; the name itself when it is not one.
std::string Demangled(std::string_view name) {
  // The demangler needs a null-terminated string, which a string_view does not promise.
  const std::string mangled(name);
  int status = 0;
  // __cxa_demangle returns a buffer from malloc, so it is released with free, not delete.
  std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                    &std::free);
  return status == 0 && plain ? std::string(plain.get()) : mangled;
}

std::string Described(const std::string& cppName, const std::string& module) {
  return cppName + (module.empty() ? "" : " (module " + module + ")");
}
}  // namespace

// Types are compared by address, not by name, which relies on StaticType returning one static
// instance per type.
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

// The search starts at the type itself, so a field declared again in a derived type hides the
// base's field of that name. AllFields lists both.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const OperationInfo& o : t->operations)
      if (o.name == n) return &o;
  return nullptr;
}

const RoutineInfo* TypeInfo::FindRoutine(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const RoutineInfo& r : t->routines)
      if (r.name == n) return &r;
  return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  // The chain was gathered from derived to base, for example C, B, A, so walking it backwards puts
  // A's fields first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const FieldInfo& f : (*it)->fields) out.push_back(&f);
  return out;
}

TypeRegistry& TypeRegistry::Global() {
  static TypeRegistry registry;
  return registry;
}

// Only the address of `type` is stored, so it must outlive the registry.
void TypeRegistry::Add(const TypeInfo& type, std::string_view cppName) {
  // One search serves both the duplicate test and the insertion. With "Camera" and "Light"
  // present, "Door" lands on "Light" and is inserted before it, which keeps the order that Get
  // depends on.
  auto at = std::lower_bound(m_entries.begin(), m_entries.end(), type.name,
                             [](const auto& entry, const std::string& n) { return entry.first < n; });
  Entry entry{&type, Demangled(cppName), m_module};
  if (at != m_entries.end() && at->first == type.name) {
    throw std::logic_error("component type name \"" + type.name + "\" is registered twice: by " +
                           Described(at->second.cppName, at->second.module) + " and by " +
                           Described(entry.cppName, entry.module) + "; give one of them another name");
  }
  m_entries.insert(at, {type.name, std::move(entry)});
}

const TypeInfo* TypeRegistry::Get(std::string_view name) const {
  auto at = std::lower_bound(m_entries.begin(), m_entries.end(), name,
                             [](const auto& entry, std::string_view n) { return entry.first < n; });
  return at != m_entries.end() && at->first == name ? at->second.type : nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::Types() const {
  std::vector<const TypeInfo*> out;
  out.reserve(m_entries.size());
  for (const auto& [name, entry] : m_entries) out.push_back(entry.type);
  return out;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) { return Global().Get(name); }

std::vector<const TypeInfo*> TypeRegistry::All() { return Global().Types(); }

void RegisterModuleTypes(const char* module, void (*registerTypes)(TypeRegistry&)) {
  TypeRegistry& types = TypeRegistry::Global();
  types.SetModule(module);
  registerTypes(types);
  // Cleared so that a type added later outside a module is not reported under this one.
  types.SetModule("");
}

namespace detail {
Object* GetObjectRef(const void* ref) { return static_cast<const Ref<GameObject>*>(ref)->Get(); }
bool SetObjectRef(void* ref, Object* target) {
  // A null target casts to null and passes the check below, so it clears the reference. A
  // component fails the cast and is refused with the reference unchanged.
  auto* object = dynamic_cast<GameObject*>(target);
  if (target && !object) return false;
  *static_cast<Ref<GameObject>*>(ref) = Ref<GameObject>(object);
  return true;
}
}  // namespace detail

namespace {
// Whether a value of this type can hold a reference; values that cannot are copied whole.
bool HoldsReferences(const FieldType& type) {
  switch (type.kind) {
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
      return true;
    case FieldKind::Array:
      // Decided from the element type alone, so an empty array of references still counts.
      return HoldsReferences(*type.element);
    case FieldKind::Struct:
      for (const FieldInfo& f : *type.structFields)
        if (HoldsReferences(*f.type)) return true;
      return false;
    default:
      return false;
  }
}
}  // namespace

void CopyFieldValue(const FieldType& type, void* dst, const void* src, const CopyMap& map) {
  // A vector of floats is copied here in one call, while a vector of object references goes
  // element by element below.
  if (!HoldsReferences(type)) {
    type.copy(dst, src);
    return;
  }
  // The walkers take mutable addresses; the source is only read.
  void* from = const_cast<void*>(src);
  switch (type.kind) {
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef: {
      Object* target = type.refGet(src);
      // A reference to an object inside the copied tree moves to that object's copy. One to an
      // object outside finds no entry and keeps its target, and an absent one stays null.
      if (auto it = map.find(target); target && it != map.end()) target = it->second;
      type.refSet(dst, target);
      break;
    }
    case FieldKind::Array: {
      const size_t n = type.arraySize(src);
      // Resized before the loop so that each index has an element to write into.
      type.arrayResize(dst, n);
      for (size_t i = 0; i < n; ++i) CopyFieldValue(*type.element, type.arrayAt(dst, i), type.arrayAt(from, i), map);
      break;
    }
    case FieldKind::Struct:
      // The whole copy must come first, since done last it would put the original references back.
      type.copy(dst, src);  // plain members, then the references again through the map
      for (const FieldInfo& f : *type.structFields) CopyFieldValue(*f.type, f.address(dst), f.address(from), map);
      break;
    default:
      type.copy(dst, src);
      break;
  }
}

}  // namespace engine
