#pragma once
// The value types a reflected field may have, as FieldTypeOf specialisations:
// bool, int, float, std::string, Vector2, Vector3, Quaternion (Euler degrees in content), Color,
// any enum (names declared with RIDGERUN_ENUM_NAMES, else numbers only; flag sets marked with
// RIDGERUN_ENUM_FLAGS take lists of names), std::vector<E> of any
// of these, Ref<GameObject> (objects and templates), Ref<T> for components, std::shared_ptr<A>
// for asset types A that declare `static constexpr std::string_view kAssetKind`, and plain structs
// that declare `static void ReflectStruct(engine::StructBuilder<S>&)`.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"
#include "engine/scene/Object.h"
#include "engine/scene/Reflect.h"

namespace engine {

class GameObject;

namespace detail {
inline FieldType MakeFieldType(FieldKind kind, std::string_view name, void (*copy)(void*, const void*)) {
  FieldType t{};
  t.kind = kind;
  t.name = name;
  t.copy = copy;
  return t;
}
template <class V>
void CopyValue(void* dst, const void* src) {
  *static_cast<V*>(dst) = *static_cast<const V*>(src);
}
template <class V>
const FieldType& SimpleType(FieldKind kind, std::string_view name) {
  static const FieldType type = MakeFieldType(kind, name, &CopyValue<V>);
  return type;
}
}  // namespace detail

template <>
struct FieldTypeOf<bool> {
  static const FieldType& Get() { return detail::SimpleType<bool>(FieldKind::Bool, "bool"); }
};
template <>
struct FieldTypeOf<int> {
  static const FieldType& Get() { return detail::SimpleType<int>(FieldKind::Int, "int"); }
};
template <>
struct FieldTypeOf<float> {
  static const FieldType& Get() { return detail::SimpleType<float>(FieldKind::Float, "float"); }
};
template <>
struct FieldTypeOf<std::string> {
  static const FieldType& Get() { return detail::SimpleType<std::string>(FieldKind::String, "string"); }
};
template <>
struct FieldTypeOf<Vector2> {
  static const FieldType& Get() { return detail::SimpleType<Vector2>(FieldKind::Vector2, "Vector2"); }
};
template <>
struct FieldTypeOf<Vector3> {
  static const FieldType& Get() { return detail::SimpleType<Vector3>(FieldKind::Vector3, "Vector3"); }
};
template <>
struct FieldTypeOf<Quaternion> {
  static const FieldType& Get() { return detail::SimpleType<Quaternion>(FieldKind::Rotation, "Rotation"); }
};
template <>
struct FieldTypeOf<Color> {
  static const FieldType& Get() { return detail::SimpleType<Color>(FieldKind::Color, "Color"); }
};
namespace detail {
// Defined with GameObject complete (Reflect.cpp).
Object* GetObjectRef(const void* ref);
bool SetObjectRef(void* ref, Object* target);
}  // namespace detail
template <>
struct FieldTypeOf<Ref<GameObject>> {
  static const FieldType& Get() {
    static const FieldType type = [] {
      FieldType t = detail::MakeFieldType(FieldKind::ObjectRef, "Ref<GameObject>", &detail::CopyValue<Ref<GameObject>>);
      t.refGet = &detail::GetObjectRef;
      t.refSet = &detail::SetObjectRef;
      return t;
    }();
    return type;
  }
};

/// Names for an enum's values, for content: RIDGERUN_ENUM_NAMES(MyEnum, {"A", MyEnum::A}, ...)
template <class E>
struct EnumNames {
  static std::vector<std::pair<std::string, int>> Get() { return {}; }
};
#define RIDGERUN_ENUM_NAMES(Enum, ...)                                           \
  template <>                                                                    \
  struct engine::EnumNames<Enum> {                                               \
    static std::vector<std::pair<std::string, int>> Get() {                      \
      const std::pair<const char*, Enum> pairs[] = {__VA_ARGS__};                \
      std::vector<std::pair<std::string, int>> out;                              \
      for (const auto& [n, v] : pairs) out.emplace_back(n, static_cast<int>(v)); \
      return out;                                                                \
    }                                                                            \
  };

/// Marks an enum whose values are bit flags, so that content may combine them:
/// RIDGERUN_ENUM_FLAGS(MyFlags) after its RIDGERUN_ENUM_NAMES, at global scope.
template <class E>
struct EnumFlags : std::false_type {};
#define RIDGERUN_ENUM_FLAGS(Enum) \
  template <>                     \
  struct engine::EnumFlags<Enum> : std::true_type {};

template <class E>
struct FieldTypeOf<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const FieldType& Get() {
    static const FieldType type = [] {
      FieldType t = detail::MakeFieldType(FieldKind::Enum, "enum", &detail::CopyValue<E>);
      t.enumValues = EnumNames<E>::Get();
      t.enumFlags = EnumFlags<E>::value;
      t.enumGet = [](const void* v) { return static_cast<int>(*static_cast<const E*>(v)); };
      t.enumSet = [](void* v, int value) { *static_cast<E*>(v) = static_cast<E>(value); };
      return t;
    }();
    return type;
  }
};

template <class E>
struct FieldTypeOf<std::vector<E>> {
  static const FieldType& Get() {
    static const FieldType type = [] {
      FieldType t = detail::MakeFieldType(FieldKind::Array, "array", &detail::CopyValue<std::vector<E>>);
      t.element = &FieldTypeOf<E>::Get();
      t.arraySize = [](const void* a) { return static_cast<const std::vector<E>*>(a)->size(); };
      t.arrayResize = [](void* a, size_t n) { static_cast<std::vector<E>*>(a)->resize(n); };
      t.arrayAt = [](void* a, size_t i) -> void* { return &(*static_cast<std::vector<E>*>(a))[i]; };
      return t;
    }();
    return type;
  }
};

// Component references: Ref<T> where T has StaticType() (every RIDGERUN_COMPONENT type).
template <class T>
struct FieldTypeOf<Ref<T>, std::enable_if_t<!std::is_same_v<T, GameObject>>> {
  static const FieldType& Get() {
    static const FieldType type = [] {
      FieldType t = detail::MakeFieldType(FieldKind::ComponentRef, "Ref<Component>", &detail::CopyValue<Ref<T>>);
      t.refType = [] { return &T::StaticType(); };
      t.refGet = [](const void* ref) -> Object* { return static_cast<const Ref<T>*>(ref)->Get(); };
      t.refSet = [](void* ref, Object* target) {
        T* typed = dynamic_cast<T*>(target);
        if (target && !typed) return false;
        *static_cast<Ref<T>*>(ref) = Ref<T>(typed);
        return true;
      };
      return t;
    }();
    return type;
  }
};

// Assets: std::shared_ptr<A> where A declares kAssetKind ("AudioClip", "Material", ...).
template <class A>
struct FieldTypeOf<std::shared_ptr<A>> {
  static const FieldType& Get() {
    static const FieldType type = [] {
      FieldType t = detail::MakeFieldType(FieldKind::Asset, A::kAssetKind, &detail::CopyValue<std::shared_ptr<A>>);
      t.assetKind = A::kAssetKind;
      t.assetGet = [](const void* v) -> std::shared_ptr<void> { return *static_cast<const std::shared_ptr<A>*>(v); };
      t.assetSet = [](void* v, std::shared_ptr<void> asset) {
        *static_cast<std::shared_ptr<A>*>(v) = std::static_pointer_cast<A>(std::move(asset));
      };
      return t;
    }();
    return type;
  }
};

/// Builder for the fields of a plain struct used as a field value (for example an array of
/// records). The struct declares `static void ReflectStruct(StructBuilder<S>& b)`.
template <class S>
class StructBuilder {
public:
  explicit StructBuilder(std::vector<FieldInfo>& fields) : m_fields(fields) {}
  template <class V>
  StructBuilder& Field(std::string name, V S::*member) {
    m_fields.push_back(FieldInfo{std::move(name),
                                 &FieldTypeOf<V>::Get(),
                                 [member](void* owner) -> void* { return &(static_cast<S*>(owner)->*member); },
                                 {},
                                 {}});
    return *this;
  }

private:
  std::vector<FieldInfo>& m_fields;
};

template <class S>
    struct FieldTypeOf < S,
    std::enable_if_t < std::is_class_v<S>&& requires(StructBuilder<S>& b) {
  S::ReflectStruct(b);
} >> {static const FieldType & Get(){static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> f;
        StructBuilder<S> b(f);
        S::ReflectStruct(b);
        return f;
      }();
static const FieldType type = [] {
  FieldType t = detail::MakeFieldType(FieldKind::Struct, "struct", &detail::CopyValue<S>);
  t.structFields = &fields;
  return t;
}();
return type;
}  // namespace engine
}
;

}  // namespace engine
