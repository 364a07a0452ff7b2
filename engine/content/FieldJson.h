#pragma once
// Reading and writing reflected field values as JSON, by walking their FieldType. The forms are
// those of docs/content-format.md: numbers, booleans and strings as themselves, vectors and
// Euler rotations as arrays, colours as arrays or "#rrggbb", enums by name, arrays as arrays,
// structs as objects, assets by name, references as paths or template names, bindings as
// {"target", "component", "call", "arg"}.

#include <memory>
#include <string>
#include <string_view>

#include "engine/content/Json.h"
#include "engine/scene/Reflect.h"

namespace engine {

class JsonWriter;
class Object;

/// What reading a value needs from the file being read: where to report faults and how to turn
/// reference and asset values into objects.
class FieldLoadContext {
public:
  virtual ~FieldLoadContext() = default;
  /// Reports a fault at a byte offset of the text (the loader adds the file, position and object).
  virtual void ErrorAt(uint32_t offset, std::string message) = 0;
  /// Reports a fault at a value.
  void Error(const JsonValue& at, std::string message) { ErrorAt(at.Offset(), std::move(message)); }
  /// The object a reference value names. `componentType` is the component type the field
  /// wants, or nullptr for a game object. On failure reports and returns false.
  virtual bool ResolveReference(const JsonValue& value, const TypeInfo* componentType, Object*& out) = 0;
  /// The asset an asset value names (a string), of `kind`. On failure reports and returns false.
  virtual bool ResolveAsset(const JsonValue& value, std::string_view kind, std::shared_ptr<void>& out) = 0;
};

/// Names the value being read for messages ("speed", "wheels[2].radius"): a chain from the
/// field down, put into words only when a message needs it.
struct FieldPath {
  explicit FieldPath(std::string_view field) : name(field) {}
  FieldPath(const FieldPath& parent_, std::string_view member) : name(member), parent(&parent_) {}
  FieldPath(const FieldPath& parent_, size_t index_) : index(index_), isIndex(true), parent(&parent_) {}
  std::string Format() const;

  std::string_view name;
  size_t index = 0;
  bool isIndex = false;
  const FieldPath* parent = nullptr;
};

/// Reads `json` into the value at `value`, of `type`. Reports through `context` when the JSON
/// does not fit (leaving the value, or the parts that did not fit, as they were); returns
/// whether every part was read.
bool LoadFieldValue(const JsonValue& json, const FieldType& type, void* value, const FieldPath& path,
                    FieldLoadContext& context);

/// How a dump writes references and assets.
class FieldDumpContext {
public:
  virtual ~FieldDumpContext() = default;
  /// Writes a reference to `target` (never nullptr).
  virtual void WriteReference(const Object& target, JsonWriter& out) const = 0;
  /// Writes an asset (never empty) of `kind`.
  virtual void WriteAsset(const std::shared_ptr<void>& asset, std::string_view kind, JsonWriter& out) const = 0;
};

/// Writes the value at `value`, of `type`, in the form LoadFieldValue reads.
void DumpFieldValue(const FieldType& type, const void* value, JsonWriter& out, const FieldDumpContext& context);

/// The type's name for messages: "float", "Vector3", "Ref<Rigidbody>", "array of int".
std::string FieldTypeName(const FieldType& type);

}  // namespace engine
