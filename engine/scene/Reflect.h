#pragma once
// Field reflection: every component type declares its fields, operations and named routines
// once, in a static `Reflect` function; that one declaration serves the content loader, copies
// of templates and debugging dumps.
//
//   class Spinner : public engine::Behaviour {
//     RIDGERUN_COMPONENT(Spinner, engine::Behaviour)
//   public:
//     float speedDegPerSec = 90.f;
//     engine::Ref<engine::GameObject> target;
//     void Reverse();
//     static void Reflect(engine::TypeBuilder<Spinner>& t) {
//       t.Field("speedDegPerSec", &Spinner::speedDegPerSec);
//       t.Field("target", &Spinner::target);
//       t.Operation("Reverse", &Spinner::Reverse);
//     }
//   };
//   // in Spinner.cpp:
//   RIDGERUN_DEFINE_COMPONENT(Spinner)
//   // in the folder's RegisterTypes.cpp, inside RegisterTypes(engine::TypeRegistry& types):
//   types.Add<Spinner>();
//
// Registration is explicit: each module's RegisterTypes adds its types, and every program calls
// the modules' RegisterTypes in the module order before it reads content (docs/architecture.md).
// Registered types are found by name in TypeRegistry. The value types a field may have are
// those with a FieldTypeOf specialisation (engine/scene/FieldTypes.h).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class Behaviour;
class GameObject;
class Object;
class Routine;
class TypeInfo;

enum class FieldKind {
  Bool,
  Int,
  Float,
  String,
  Vector2,
  Vector3,
  Rotation,  ///< Quaternion, written as Euler degrees in content
  Color,
  Enum,          ///< an enum class; by name or number in content
  Array,         ///< std::vector of an element type
  ObjectRef,     ///< Ref<GameObject>: an object in the same scene or template, or a template
  ComponentRef,  ///< Ref<T> for a component type T (Transform included)
  Asset,         ///< std::shared_ptr<A> of an asset type A (clips, materials, meshes, ...)
  Struct,        ///< a plain struct with its own reflected fields
};

struct FieldInfo;

/// Type-erased description of a value type. One static instance per C++ type.
struct FieldType {
  FieldKind kind;
  std::string_view name;                               ///< "float", "Vector3", "Ref<Rigidbody>"
  void (*copy)(void* dst, const void* src) = nullptr;  ///< plain value copy
  // Array only
  const FieldType* element = nullptr;
  size_t (*arraySize)(const void* array) = nullptr;
  void (*arrayResize)(void* array, size_t n) = nullptr;
  void* (*arrayAt)(void* array, size_t i) = nullptr;
  // Enum only: (name, value) pairs
  std::vector<std::pair<std::string, int>> enumValues;
  bool enumFlags = false;  ///< a set of bit flags: any OR of the named values (RIDGERUN_ENUM_FLAGS)
  int (*enumGet)(const void* v) = nullptr;
  void (*enumSet)(void* v, int value) = nullptr;
  // ComponentRef only: the referenced component type
  const TypeInfo* (*refType)() = nullptr;
  // ObjectRef and ComponentRef: read the referenced object (nullptr when absent), and point the
  // reference at an object (nullptr clears it); refSet refuses an object of the wrong type.
  Object* (*refGet)(const void* ref) = nullptr;
  bool (*refSet)(void* ref, Object* target) = nullptr;
  // Asset only: the asset kind ("AudioClip", "Material", ...), and type-erased access to the
  // std::shared_ptr<A> (the store's loader for that kind makes an A).
  std::string_view assetKind;
  std::shared_ptr<void> (*assetGet)(const void* value) = nullptr;
  void (*assetSet)(void* value, std::shared_ptr<void> asset) = nullptr;
  // Struct only: fields with offsets relative to the struct
  const std::vector<FieldInfo>* structFields = nullptr;
};

template <class V, class Enable = void>
struct FieldTypeOf;  // specialisations: static const FieldType& Get();

struct FieldInfo {
  std::string name;
  const FieldType* type = nullptr;
  /// Address of the field inside a component (or inside a struct, for struct fields).
  std::function<void*(void* owner)> address;
  /// The field's rule, when it has one: whether a value is acceptable, and the rule in words
  /// ("must be a positive number of kilograms"). Content with a value that breaks it is an error.
  std::function<bool(const void* value)> valid;
  std::string rule;
};

/// A rule for one field's values, the same one the component's setter applies: content that
/// breaks it is refused where it is written, and the setter refuses the same values.
template <class V>
struct FieldRule {
  bool (*valid)(const V& value);
  const char* rule;
};

/// Kinds of argument a bound operation may take.
enum class OperationArg { None, Int, Bool, String };

struct OperationInfo {
  std::string name;
  OperationArg arg = OperationArg::None;
  std::function<void(Component&, int, bool, const std::string&)> invoke;
};

struct RoutineInfo {
  std::string name;
  std::function<Routine(Behaviour&)> start;
};

/// What the engine knows of one component type.
class TypeInfo {
public:
  std::string name;
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;  ///< null for abstract types
  std::vector<FieldInfo> fields;                       ///< own fields, not the base's
  std::vector<OperationInfo> operations;
  std::vector<RoutineInfo> routines;
  /// Which per-step callbacks the type overrides (kCallback* bits), so the frame loop calls
  /// only those.
  unsigned callbacks = ~0u;
  static constexpr unsigned kCallbackFixedUpdate = 1u;
  static constexpr unsigned kCallbackUpdate = 2u;
  static constexpr unsigned kCallbackLateUpdate = 4u;
  static constexpr unsigned kCallbackEarlyUpdate = 8u;

  bool IsA(const TypeInfo& other) const;
  /// Field, operation or routine by name, searching base types too; nullptr when absent.
  const FieldInfo* FindField(std::string_view n) const;
  const OperationInfo* FindOperation(std::string_view n) const;
  const RoutineInfo* FindRoutine(std::string_view n) const;
  /// Every field including the bases', base fields first.
  std::vector<const FieldInfo*> AllFields() const;
};

/// Registered component types, by name. The game's types live in Global(); a program fills it
/// once at start-up through its modules' RegisterTypes, before any content is read.
class TypeRegistry {
public:
  /// The registry content, copies and dumps look types up in.
  static TypeRegistry& Global();

  /// Adds `T` under its type name. A name that is already taken is a programming error: throws
  /// std::logic_error naming both types and the modules that added them.
  template <class T>
  void Add() {
    Add(T::StaticType(), typeid(T).name());
  }
  /// Adds `type`; `cppName` is the C++ type's mangled or plain name, for the message above.
  void Add(const TypeInfo& type, std::string_view cppName);
  /// The module whose RegisterTypes is running, named in duplicate-name errors ("" when none).
  void SetModule(std::string module) { m_module = std::move(module); }

  [[nodiscard]] const TypeInfo* Get(std::string_view name) const;
  std::vector<const TypeInfo*> Types() const;

  /// Type by name in Global(); nullptr when absent.
  [[nodiscard]] static const TypeInfo* Find(std::string_view name);
  /// Every type in Global(), by name.
  static std::vector<const TypeInfo*> All();

private:
  struct Entry {
    const TypeInfo* type = nullptr;
    std::string cppName;
    std::string module;
  };
  std::vector<std::pair<std::string, Entry>> m_entries;  // sorted by name
  std::string m_module;
};

/// Runs one module's RegisterTypes on the global registry with the module's name set; the
/// programs' generated RegisterLinkedTypes call this for each module in the module order.
void RegisterModuleTypes(const char* module, void (*registerTypes)(TypeRegistry&));

// ---- copying through the declarations ----

/// While a tree is copied: each original object (game objects and components) to its copy.
using CopyMap = std::unordered_map<const Object*, Object*>;

/// Copies one value of `type` from `src` to `dst`. References to objects in `map` point at their
/// copies afterwards; references to anything else are kept as they are.
void CopyFieldValue(const FieldType& type, void* dst, const void* src, const CopyMap& map);

/// Makes `target` a copy of the tree under `original`: name, tag, layer, active flag and local
/// placement of each object, components in order (created by type, then every reflected field
/// copied) and children, appended after whatever `target` already holds. References inside the
/// copied tree point into the copy; references to outside objects are kept. Works for live and
/// template objects alike; on a live scene, call inside a Scene::BuildScope so that callbacks
/// see every field set (Scene::Instantiate does). Returns the original-to-copy map.
CopyMap CopyObjectTreeInto(const GameObject& original, GameObject& target);

template <class T>
class TypeBuilder {
public:
  explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

  template <class V>
  TypeBuilder& Field(std::string name, V T::*member) {
    m_info.fields.push_back(FieldInfo{std::move(name),
                                      &FieldTypeOf<V>::Get(),
                                      [member](void* owner) -> void* { return &(static_cast<T*>(owner)->*member); },
                                      {},
                                      {}});
    return *this;
  }
  /// A field whose values must keep `rule`.
  template <class V>
  TypeBuilder& Field(std::string name, V T::*member, FieldRule<V> rule) {
    Field(std::move(name), member);
    FieldInfo& f = m_info.fields.back();
    f.valid = [valid = rule.valid](const void* value) { return valid(*static_cast<const V*>(value)); };
    f.rule = rule.rule;
    return *this;
  }

  TypeBuilder& Operation(std::string name, void (T::*fn)()) {
    m_info.operations.push_back({std::move(name), OperationArg::None,
                                 [fn](Component& c, int, bool, const std::string&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  TypeBuilder& Operation(std::string name, void (T::*fn)(int)) {
    m_info.operations.push_back({std::move(name), OperationArg::Int,
                                 [fn](Component& c, int i, bool, const std::string&) { (static_cast<T&>(c).*fn)(i); }});
    return *this;
  }
  TypeBuilder& Operation(std::string name, void (T::*fn)(bool)) {
    m_info.operations.push_back({std::move(name), OperationArg::Bool,
                                 [fn](Component& c, int, bool b, const std::string&) { (static_cast<T&>(c).*fn)(b); }});
    return *this;
  }
  TypeBuilder& Operation(std::string name, void (T::*fn)(std::string)) {
    m_info.operations.push_back({std::move(name), OperationArg::String,
                                 [fn](Component& c, int, bool, const std::string& s) { (static_cast<T&>(c).*fn)(s); }});
    return *this;
  }

  /// A routine that can be started by name (Behaviour::StartRoutine(name)).
  TypeBuilder& NamedRoutine(std::string name, Routine (T::*fn)()) {
    m_info.routines.push_back({std::move(name), [fn](Behaviour& b) { return (static_cast<T&>(b).*fn)(); }});
    return *this;
  }

private:
  TypeInfo& m_info;
};

namespace detail {
// A callback counts as overridden unless the type's member is visibly Behaviour's own; a callback
// declared private in a derived class cannot be inspected and is taken as overridden.
// `Name` is a member name, which cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define RIDGERUN_CALLBACK_BIT(Name, Bit)                                                     \
  if constexpr (requires { &T::Name; }) {                                                    \
    if constexpr (!std::is_same_v<decltype(&T::Name), void (Behaviour::*)()>) mask |= (Bit); \
  } else {                                                                                   \
    mask |= (Bit);                                                                           \
  }
template <class T>
constexpr unsigned CallbackMask() {
  unsigned mask = 0;
  RIDGERUN_CALLBACK_BIT(FixedUpdate, TypeInfo::kCallbackFixedUpdate)
  RIDGERUN_CALLBACK_BIT(Update, TypeInfo::kCallbackUpdate)
  RIDGERUN_CALLBACK_BIT(LateUpdate, TypeInfo::kCallbackLateUpdate)
  RIDGERUN_CALLBACK_BIT(EarlyUpdate, TypeInfo::kCallbackEarlyUpdate)
  return mask;
}
#undef RIDGERUN_CALLBACK_BIT
// NOLINTEND(bugprone-macro-parentheses)

template <class T>
concept HasReflect = requires(TypeBuilder<T>& b) {
  T::Reflect(b);
};

template <class T>
TypeInfo BuildTypeInfo(std::string name, const TypeInfo* base) {
  TypeInfo info;
  info.name = std::move(name);
  info.base = base;
  info.callbacks = CallbackMask<T>();
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    info.create = [] { return std::unique_ptr<Component>(new T()); };
  }
  if constexpr (HasReflect<T>) {
    TypeBuilder<T> builder(info);
    T::Reflect(builder);
  }
  return info;
}
}  // namespace detail

}  // namespace engine

/// Inside a component class: declares its type information. `Base` is the direct base class.
#define RIDGERUN_COMPONENT(Type, Base)                                        \
public:                                                                       \
  using Super = Base;                                                         \
  static const ::engine::TypeInfo& StaticType();                              \
  const ::engine::TypeInfo& GetType() const override { return StaticType(); } \
                                                                              \
private:

/// In the component's .cpp: defines its type information under its class name. The module's
/// RegisterTypes then adds it (types.Add<Type>()).
#define RIDGERUN_DEFINE_COMPONENT(Type)                                                                        \
  const ::engine::TypeInfo& Type::StaticType() {                                                               \
    static const ::engine::TypeInfo info = ::engine::detail::BuildTypeInfo<Type>(#Type, &Super::StaticType()); \
    return info;                                                                                               \
  }

/// The registration by static initialiser that RIDGERUN_DEFINE_COMPONENT replaced: a build error
/// that says what to write instead.
#define RIDGERUN_REGISTER_COMPONENT(Type)                                                                        \
  static_assert(false, "component types are registered explicitly: write RIDGERUN_DEFINE_COMPONENT(" #Type       \
                       ") here and add types.Add<" #Type                                                         \
                       ">() to this folder's RegisterTypes.cpp; in a test, write RIDGERUN_TEST_COMPONENT(" #Type \
                       ") from tests/support/TestTypes.h (docs/architecture.md, \"Registering types\")");
