/*
 * Converts between JSON values and fields in memory, both ways steered by the field's FieldType.
 * LoadFieldValue picks a reader by kind and calls itself for list items and struct members, with a
 * FieldPath that gains one link per level; DumpFieldValue walks the same kinds in the other
 * direction. Values are reached through void pointers, so the type passed must be the one the
 * memory really holds. Readers report faults to the FieldLoadContext and return false, while lists
 * and structs carry on with their next entry. The context also turns references and asset names
 * into objects and assets. Bindings are picked out before the switch on kind and have their own
 * reader and writer.
 */
#include "engine/content/FieldJson.h"

#include <array>
#include <cmath>
#include <optional>

#include "engine/content/Binding.h"
#include "engine/content/ContentError.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/JsonWriter.h"
#include "engine/scene/FieldTypes.h"
#include "engine/scene/GameObject.h"

namespace engine {

// Words a type for messages. Lists recurse into their element type, so a list of lists of a type
// named float reads "array of array of float". A component reference without a refType function is
// worded as "Ref<Component>".
std::string FieldTypeName(const FieldType& type) {
  switch (type.kind) {
    case FieldKind::Array:
      return "array of " + FieldTypeName(*type.element);
    case FieldKind::ComponentRef:
      return "Ref<" + (type.refType ? type.refType()->name : std::string("Component")) + ">";
    case FieldKind::Asset:
      return std::string(type.assetKind);
    default:
      return std::string(type.name);
  }
}

namespace {

// The JSON form a kind of field takes, for messages about a value of the wrong JSON kind.
const char* ExpectedForm(FieldKind kind) {
  switch (kind) {
    case FieldKind::Bool:
      return "true or false";
    case FieldKind::Int:
      return "a whole number";
    case FieldKind::Float:
      return "a number";
    case FieldKind::String:
      return "a string";
    case FieldKind::Array:
      return "an array";
    case FieldKind::Asset:
      return "an asset name or null";
    case FieldKind::Struct:
      return "an object";
    default:
      return "another value";  // the other kinds report their own forms
  }
}

// Compares addresses, not contents, so it relies on FieldTypeOf<Binding>::Get() returning one
// shared descriptor; a copy of that descriptor would not be recognised.
bool IsBinding(const FieldType& type) { return &type == &FieldTypeOf<Binding>::Get(); }

// `field "speed" (float)` for messages; worded only when a message is made, since most
// values read are fine.
class What {
public:
  What(const FieldPath& path, const FieldType& type) : m_path(path), m_type(type) {}
  std::string Format() const {
    return "field " + Quoted(m_path.Format()) + " (" +
           (IsBinding(m_type) ? std::string("Binding") : FieldTypeName(m_type)) + ")";
  }
  friend std::string operator+(const What& w, std::string_view rest) { return w.Format() + std::string(rest); }

private:
  // Both members are references, so a What must not outlive the path and type it was built from.
  // LoadFieldValue keeps it as a local and hands it down by reference, which meets this.
  const FieldPath& m_path;
  const FieldType& m_type;
};

// Reads a JSON number as a float; reports and returns nullopt when it is not one.
std::optional<float> ReadFloat(const JsonValue& json, const What& what, FieldLoadContext& context) {
  // A lone Float field has already been checked for this in LoadFieldValue; the test is needed for
  // the items of vectors, rotations and colours.
  if (!json.IsNumber()) {
    context.Error(json, what + " takes a number, not " + std::string(json.KindName()));
    return std::nullopt;
  }
  // A well-formed JSON number can still fail here: 1e39 is above the largest float, about 3.4e38.
  // The message quotes the number as the file wrote it.
  std::optional<float> f = json.AsFloat();
  if (!f) context.Error(json, what + ": " + std::string(json.Text()) + " is out of range for a float");
  return f;
}

// Reads [a, b, ...] of N numbers (from `minCount` to N when fewer may be given).
template <size_t N>
std::optional<std::array<float, N>> ReadFloatArray(const JsonValue& json, const What& what, const char* form,
                                                   FieldLoadContext& context, size_t minCount = N) {
  // The upper bound on the size is what keeps out[i] below inside the array.
  if (!json.IsArray() || json.Size() < minCount || json.Size() > N) {
    context.Error(json,
                  what + " takes " + form + ", not " +
                      (json.IsArray() ? "an array of " + std::to_string(json.Size()) : std::string(json.KindName())));
    return std::nullopt;
  }
  // Starts at zero, so items the file left out read as 0. LoadColor replaces that for a missing
  // alpha.
  std::array<float, N> out{};
  // A bad item does not end the loop, so [true, 1, null] gets two messages in one pass. No partial
  // array is returned.
  bool ok = true;
  for (size_t i = 0; i < json.Size(); ++i) {
    std::optional<float> f = ReadFloat(json[i], what, context);
    if (f)
      out[i] = *f;
    else
      ok = false;
  }
  if (!ok) return std::nullopt;
  return out;
}

// Takes either letter case and returns -1 for any other character, which LoadColor tests before it
// uses the value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes `color` only once the whole value has been checked, so a fault leaves the old colour in
// place.
bool LoadColor(const JsonValue& json, Color& color, const What& what, FieldLoadContext& context) {
  constexpr const char* kForm = "[r, g, b], [r, g, b, a] with values from 0 to 1, or \"#rrggbb\" or \"#rrggbbaa\"";
  if (json.IsString()) {
    const std::string_view s = json.Text();
    // Alpha starts at 1, so "#rrggbb" gives an opaque colour.
    std::array<float, 4> c{0.f, 0.f, 0.f, 1.f};
    // The two sizes allowed are odd: a '#' and then whole pairs of digits. The loop steps by two
    // from 1, so s[i + 1] is always within the text.
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    for (size_t i = 1; ok && i < s.size(); i += 2) {
      const int hi = HexDigit(s[i]);
      const int lo = HexDigit(s[i + 1]);
      ok = hi >= 0 && lo >= 0;
      // Integer halving maps i = 1, 3, 5, 7 to channels 0, 1, 2, 3. In "#ff8000" the pair at 3 is
      // "80", so channel 1 gets 8 * 16 + 0 = 128, and 128 / 255 is about 0.502. After a bad digit
      // the number stored here is meaningless, but `ok` is false and the array is dropped.
      c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    if (!ok) {
      context.Error(json, what + " takes " + kForm + ", not " + Quoted(s));
      return false;
    }
    color = {c[0], c[1], c[2], c[3]};
    return true;
  }
  auto c = ReadFloatArray<4>(json, what, kForm, context, 3);
  if (!c) return false;
  // ReadFloatArray left the fourth value at 0, which would make a three-value colour fully
  // transparent.
  if (json.Size() == 3) (*c)[3] = 1.f;
  for (size_t i = 0; i < json.Size(); ++i)
    if ((*c)[i] < 0.f || (*c)[i] > 1.f) {
      // The error is placed at the offending item, not at the start of the array. The hint is for
      // files that use the 0 to 255 scale, such as [255, 128, 0].
      context.Error(json[i], what + ": colour values run from 0 to 1, not " + std::string(json[i].Text()) +
                                 " (for 0 to 255 write \"#rrggbb\")");
      return false;
    }
  color = {(*c)[0], (*c)[1], (*c)[2], (*c)[3]};
  return true;
}

// Takes a value name, a number, or for flag enums a list of names. Each form ends in one int,
// handed to enumSet only when the whole value was good.
bool LoadEnum(const JsonValue& json, const FieldType& type, void* value, const What& what, FieldLoadContext& context) {
  std::vector<std::string> names;
  int allBits = 0;
  for (const auto& [name, v] : type.enumValues) {
    names.push_back(name);
    // The union of every named value's bits, used as the mask for numbers given to flag enums.
    allBits |= v;
  }
  // Looks up one name, and reports the fault itself when there is no match, so callers return
  // false without adding a message.
  auto byName = [&](const JsonValue& j) -> std::optional<int> {
    if (j.IsString())
      for (const auto& [name, v] : type.enumValues)
        if (name == j.Text()) return v;
    if (j.IsString())
      context.Error(j, what + " has no value " + Quoted(j.Text()) +
                           (names.empty() ? "; it takes numbers only" : SuggestNames(j.Text(), names, "values")));
    else
      context.Error(j,
                    what + " takes a value name, not " + std::string(j.KindName()) + SuggestNames("", names, "values"));
    return std::nullopt;
  };
  std::optional<int> result;
  if (json.IsString()) {
    result = byName(json);
  } else if (json.IsNumber()) {
    const std::optional<int> n = json.AsInt();
    // An enum with no named values takes any int. A flag enum takes a number made only of known
    // bits: with flags 1, 2 and 4 the mask is 7, so 5 passes (5 & ~7 is 0) and 8 does not. Zero
    // passes as no flags set.
    bool known = n && (type.enumValues.empty() || (type.enumFlags && *n >= 0 && (*n & ~allBits) == 0));
    // An exact match with a named value is accepted for every enum. It is the only way in for
    // plain enums that have names, and for negative numbers in enums that have names.
    for (const auto& [name, v] : type.enumValues) known = known || (n && *n == v);
    if (!known) {
      context.Error(json, what + " has no value " + std::string(json.Text()) +
                              (type.enumFlags ? std::string("; its flags are ") + std::to_string(allBits) + " at most"
                                              : std::string()) +
                              SuggestNames(json.Text(), names, "values"));
      return false;
    }
    result = n;
  } else if (json.IsArray() && type.enumFlags) {
    // An empty list gives 0, no flags set. Naming a flag twice does no harm, since the bits are
    // or-ed. The first bad name ends the read.
    int bits = 0;
    for (const JsonValue& item : json.Items()) {
      const std::optional<int> v = byName(item);
      if (!v) return false;
      bits |= *v;
    }
    result = bits;
  } else {
    context.Error(json, what + " takes a value name" +
                            (type.enumFlags ? std::string(" or a list of them") : std::string()) + ", not " +
                            std::string(json.KindName()) + SuggestNames("", names, "values"));
    return false;
  }
  if (result) type.enumSet(value, *result);
  return result.has_value();
}

// Goes by the members present in the JSON: those the file leaves out keep what `value` already
// holds. Members read before or after a faulty one are still stored, so a false result can leave
// the struct partly updated.
bool LoadStruct(const JsonValue& json, const std::vector<FieldInfo>& fields, void* value, const FieldPath& path,
                const What& what, FieldLoadContext& context) {
  if (!json.IsObject()) {
    context.Error(json, what + " takes an object, not " + std::string(json.KindName()));
    return false;
  }
  bool ok = true;
  for (size_t i = 0; i < json.Size(); ++i) {
    const std::string key(json.Key(i));
    const FieldInfo* field = nullptr;
    for (const FieldInfo& f : fields)
      if (f.name == key) field = &f;
    if (!field) {
      std::vector<std::string> names;
      names.reserve(fields.size());
      for (const FieldInfo& f : fields) names.push_back(f.name);
      // Placed at the key, since the key is what is wrong here, not the value after it. The loop
      // goes on, so other unknown members are reported too.
      context.ErrorAt(json.KeyOffset(i), what + " has no member " + Quoted(key) + SuggestNames(key, names, "members"));
      ok = false;
      continue;
    }
    // The call stands before `&& ok` so that it runs even after an earlier fault; the other way
    // round, short-circuiting would skip the remaining members.
    ok = LoadFieldValue(json[i], *field->type, field->address(value), FieldPath(path, field->name), context) && ok;
  }
  return ok;
}

// Lists the type's own operations first, then those of its bases up the chain. The names serve
// only as suggestions in messages, so repeats do not matter.
std::vector<std::string> OperationNames(const TypeInfo& type) {
  std::vector<std::string> names;
  for (const TypeInfo* t = &type; t; t = t->base)
    for (const OperationInfo& op : t->operations) names.push_back(op.name);
  return names;
}

// The result fills the gap in "takes ... argument". LoadBinding deals with None before it calls
// this.
const char* ArgName(OperationArg arg) {
  switch (arg) {
    case OperationArg::Int:
      return "an int";
    case OperationArg::Bool:
      return "a boolean";
    case OperationArg::String:
      return "a string";
    case OperationArg::None:
      break;
  }
  return "no";
}

// Checks the call against the live target: the object must resolve, a component on it must have
// the operation, and the argument must be of the kind that operation takes. Components already
// have to be on the target when this runs. `binding` is assigned at the very end, so a fault
// leaves it as it was.
bool LoadBinding(const JsonValue& json, Binding& binding, const What& what, FieldLoadContext& context) {
  constexpr const char* kForm =
      "{\"target\": <object path>, \"component\": <type, optional>, \"call\": <operation>, \"arg\": <if it takes one>}";
  if (!json.IsObject()) {
    context.Error(json, what + " takes " + kForm + ", not " + std::string(json.KindName()));
    return false;
  }
  static const std::vector<std::string> kKeys{"target", "component", "call", "arg"};
  bool ok = true;
  // Unknown members are noted in `ok` without returning, so a misspelt key is reported along with
  // whatever fault comes next. For {"target": ..., "cal": ...} that is both the unknown "cal" and
  // the missing "call".
  for (size_t i = 0; i < json.Size(); ++i)
    if (std::find(kKeys.begin(), kKeys.end(), json.Key(i)) == kKeys.end()) {
      context.ErrorAt(json.KeyOffset(i),
                      what + " has no member " + Quoted(json.Key(i)) + SuggestNames(json.Key(i), kKeys, "members"));
      ok = false;
    }
  const JsonValue* targetJson = json.Find("target");
  const JsonValue* callJson = json.Find("call");
  const JsonValue* componentJson = json.Find("component");
  const JsonValue* argJson = json.Find("arg");
  if (!targetJson || !callJson) {
    context.Error(json, what + " needs \"target\" and \"call\": " + kForm);
    return false;
  }
  if (!callJson->IsString()) {
    context.Error(*callJson, what + ": \"call\" takes an operation name, not " + std::string(callJson->KindName()));
    return false;
  }
  if (componentJson && !componentJson->IsString()) {
    context.Error(*componentJson,
                  what + ": \"component\" takes a component type name, not " + std::string(componentJson->KindName()));
    return false;
  }
  Object* targetObject = nullptr;
  // `ok` is tested after the reference is resolved, so a bad target is reported even when there
  // were unknown members as well.
  if (!context.ResolveReference(*targetJson, nullptr, targetObject) || !ok) return false;
  // The cast depends on ResolveReference yielding a GameObject when no component type is asked
  // for, as LoadFieldValue also does for ObjectRef fields.
  auto* target = static_cast<GameObject*>(targetObject);
  if (!target) {
    context.Error(*targetJson, what + " needs a target object, not null");
    return false;
  }
  const std::string call(callJson->Text());

  // The component that runs the call: the one named, or the first that has the operation.
  Component* component = nullptr;
  const OperationInfo* op = nullptr;
  if (componentJson) {
    const TypeInfo* type = TypeRegistry::Find(componentJson->Text());
    // A type name the registry does not know leaves `component` null, and so gets the same message
    // as a known type the object lacks. The suggestions come from the components really present.
    if (type) component = target->GetComponent(*type);
    if (!component) {
      std::vector<std::string> present;
      for (const auto& c : target->Components()) present.push_back(c->GetType().name);
      context.Error(*componentJson, what + ": " + target->Path() + " has no component " +
                                        Quoted(componentJson->Text()) +
                                        SuggestNames(componentJson->Text(), present, "components"));
      return false;
    }
    op = component->GetType().FindOperation(call);
    if (!op) {
      context.Error(*callJson, what + ": " + component->GetType().name + " has no operation " + Quoted(call) +
                                   SuggestNames(call, OperationNames(component->GetType()), "operations"));
      return false;
    }
  } else {
    std::vector<std::string> all;
    for (const auto& c : target->Components()) {
      // The `!op` test keeps the first match in component order, so when two components share an
      // operation name, the file must give "component" to reach the second. The loop still runs to
      // the end to gather names for the message below.
      if (!op && (op = c->GetType().FindOperation(call))) component = c.get();
      for (const std::string& n : OperationNames(c->GetType())) all.push_back(n);
    }
    if (!op) {
      context.Error(*callJson,
                    what + ": no component of " + target->Path() + " has an operation " + Quoted(call) +
                        (all.empty() ? std::string(" (it has no operations)") : SuggestNames(call, all, "operations")));
      return false;
    }
  }

  Binding b;
  b.target = Ref<GameObject>(target);
  // Stores the type name of the component found, even when the file gave none. DumpBinding
  // therefore writes "component" out in full.
  b.component = component->GetType().name;
  b.call = call;
  // The kind of argument comes from the operation, not from the JSON, and tells which of intArg,
  // boolArg and stringArg counts.
  b.argKind = op->arg;
  const std::string callName = b.component + "." + call;
  if (op->arg == OperationArg::None) {
    if (argJson) {
      context.Error(*argJson, what + ": " + callName + " takes no argument; remove \"arg\"");
      return false;
    }
  } else if (!argJson) {
    context.Error(json, what + ": " + callName + " takes " + ArgName(op->arg) + " argument; add \"arg\"");
    return false;
  } else {
    // Stays false when the JSON value is not of the kind the operation takes; nothing is
    // converted, so the string "3" does not serve as an int.
    bool fits = false;
    if (op->arg == OperationArg::Int && argJson->AsInt()) {
      b.intArg = *argJson->AsInt();
      fits = true;
    } else if (op->arg == OperationArg::Bool && argJson->IsBool()) {
      b.boolArg = argJson->Bool();
      fits = true;
    } else if (op->arg == OperationArg::String && argJson->IsString()) {
      b.stringArg = argJson->Text();
      fits = true;
    }
    if (!fits) {
      context.Error(*argJson, what + ": " + callName + " takes " + ArgName(op->arg) + " argument, not " +
                                  std::string(argJson->IsNumber() ? argJson->Text() : argJson->KindName()));
      return false;
    }
  }
  binding = std::move(b);
  return true;
}

}  // namespace

// Builds the text from the outermost link inwards by recursing through the parents. For member x
// of item 3 of points, the links give "points", then "points[3]", then "points[3].x". The dot is
// left out when nothing comes before the name.
std::string FieldPath::Format() const {
  std::string out = parent ? parent->Format() : std::string();
  if (isIndex) return out + "[" + std::to_string(index) + "]";
  return out.empty() ? std::string(name) : out + "." + std::string(name);
}

// Returns true only when the whole value was read. After false, single values other than lists and
// structs are unchanged, but a list may have been resized and some items or members stored, so
// callers must not take the old value as intact. A case that breaks out of the switch has found
// the wrong JSON kind and shares the message at the end; the others report their own faults.
bool LoadFieldValue(const JsonValue& json, const FieldType& type, void* value, const FieldPath& path,
                    FieldLoadContext& context) {
  const What what(path, type);
  // Must come before the switch, which would treat a binding as whatever kind its descriptor
  // carries.
  if (IsBinding(type)) return LoadBinding(json, *static_cast<Binding*>(value), what, context);
  switch (type.kind) {
    case FieldKind::Bool:
      if (!json.IsBool()) break;
      *static_cast<bool*>(value) = json.Bool();
      return true;
    case FieldKind::Int: {
      if (!json.IsNumber()) break;
      // Empty for a number that does not fit an int, such as 2147483648, so nothing is rounded or
      // wrapped.
      const std::optional<int> i = json.AsInt();
      if (!i) {
        context.Error(json,
                      what + " takes a whole number from -2147483648 to 2147483647, not " + std::string(json.Text()));
        return false;
      }
      *static_cast<int*>(value) = *i;
      return true;
    }
    case FieldKind::Float: {
      if (!json.IsNumber()) break;
      const std::optional<float> f = ReadFloat(json, what, context);
      if (f) *static_cast<float*>(value) = *f;
      return f.has_value();
    }
    case FieldKind::String:
      if (!json.IsString()) break;
      *static_cast<std::string*>(value) = json.Text();
      return true;
    case FieldKind::Vector2: {
      auto v = ReadFloatArray<2>(json, what, "[x, y]", context);
      if (v) *static_cast<Vector2*>(value) = {(*v)[0], (*v)[1]};
      return v.has_value();
    }
    case FieldKind::Vector3: {
      auto v = ReadFloatArray<3>(json, what, "[x, y, z]", context);
      if (v) *static_cast<Vector3*>(value) = {(*v)[0], (*v)[1], (*v)[2]};
      return v.has_value();
    }
    case FieldKind::Rotation: {
      auto v = ReadFloatArray<3>(json, what, "Euler angles [x, y, z] in degrees", context);
      // The file holds degrees for people to edit, while the field holds a quaternion; the angles
      // themselves are not kept.
      if (v) *static_cast<Quaternion*>(value) = Quaternion::Euler((*v)[0], (*v)[1], (*v)[2]);
      return v.has_value();
    }
    case FieldKind::Color:
      return LoadColor(json, *static_cast<Color*>(value), what, context);
    case FieldKind::Enum:
      return LoadEnum(json, type, value, what, context);
    case FieldKind::Array: {
      if (!json.IsArray()) break;
      // Checked before arrayResize, so an oversized list costs no memory for its items.
      if (json.Size() > kMaxListItems) {
        context.Error(json, what + " has " + std::to_string(json.Size()) + " items; a list takes at most " +
                                std::to_string(kMaxListItems));
        return false;
      }
      // The list takes the JSON's length at once, which gives arrayAt a place for every index
      // below. An empty JSON array empties the list.
      type.arrayResize(value, json.Size());
      bool ok = true;
      // Every item is read even after a fault. The temporary FieldPath lives until the call
      // returns, which is long enough for the messages worded inside it.
      for (size_t i = 0; i < json.Size(); ++i)
        ok = LoadFieldValue(json[i], *type.element, type.arrayAt(value, i), FieldPath(path, i), context) && ok;
      return ok;
    }
    case FieldKind::Struct:
      return LoadStruct(json, *type.structFields, value, path, what, context);
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef: {
      // Null means no particular component type is wanted, as for an ObjectRef.
      const TypeInfo* wanted = type.kind == FieldKind::ComponentRef ? type.refType() : nullptr;
      Object* target = nullptr;
      if (!context.ResolveReference(json, wanted, target)) return false;
      // The field has the last word: a target that resolved can still be refused by refSet, and
      // that is reported here.
      if (!type.refSet(value, target)) {
        context.Error(json, what + " cannot refer to that object");
        return false;
      }
      return true;
    }
    case FieldKind::Asset: {
      // Null clears the asset and is handled before the string test, so it never goes to
      // ResolveAsset.
      if (json.IsNull()) {
        type.assetSet(value, nullptr);
        return true;
      }
      if (!json.IsString()) break;
      std::shared_ptr<void> asset;
      if (!context.ResolveAsset(json, type.assetKind, asset)) return false;
      type.assetSet(value, std::move(asset));
      return true;
    }
  }
  // Reached only through a `break`, that is by Bool, Int, Float, String, Array and Asset fields
  // given the wrong JSON kind.
  context.Error(json, what + " takes " + ExpectedForm(type.kind) + ", not " + std::string(json.KindName()));
  return false;
}

namespace {

void DumpFloats(JsonWriter& out, std::initializer_list<float> values) {
  out.StartArray();
  for (float f : values) out.Float(f);
  out.EndArray();
}

// Uses the same four keys that LoadBinding accepts.
void DumpBinding(const Binding& b, JsonWriter& out, const FieldDumpContext& context) {
  out.StartObject();
  out.Key("target");
  if (const GameObject* t = b.target.Get())
    context.WriteReference(*t, out);
  else
    out.Null();
  out.Key("component");
  out.String(b.component);
  out.Key("call");
  out.String(b.call);
  switch (b.argKind) {
    case OperationArg::Int:
      out.Key("arg");
      out.Int(b.intArg);
      break;
    case OperationArg::Bool:
      out.Key("arg");
      out.Bool(b.boolArg);
      break;
    case OperationArg::String:
      out.Key("arg");
      out.String(b.stringArg);
      break;
    // No "arg" key is written, because LoadBinding refuses one for an operation that takes no
    // argument.
    case OperationArg::None:
      break;
  }
  out.EndObject();
}

}  // namespace

// Writes exactly one JSON value, so the caller must already have written the key or opened the
// array it belongs to. Lists and structs recurse, and struct members come out in the order of
// structFields.
void DumpFieldValue(const FieldType& type, const void* value, JsonWriter& out, const FieldDumpContext& context) {
  if (IsBinding(type)) {
    DumpBinding(*static_cast<const Binding*>(value), out, context);
    return;
  }
  void* mutableValue = const_cast<void*>(value);  // the walkers' accessors take mutable pointers; only read here
  switch (type.kind) {
    case FieldKind::Bool:
      out.Bool(*static_cast<const bool*>(value));
      return;
    case FieldKind::Int:
      out.Int(*static_cast<const int*>(value));
      return;
    case FieldKind::Float:
      out.Float(*static_cast<const float*>(value));
      return;
    case FieldKind::String:
      out.String(*static_cast<const std::string*>(value));
      return;
    case FieldKind::Vector2: {
      const auto& v = *static_cast<const Vector2*>(value);
      DumpFloats(out, {v.x, v.y});
      return;
    }
    case FieldKind::Vector3: {
      const auto& v = *static_cast<const Vector3*>(value);
      DumpFloats(out, {v.x, v.y, v.z});
      return;
    }
    case FieldKind::Rotation: {
      // Many angle triples describe the same rotation, so the numbers written may differ from
      // those once read.
      const Vector3 e = static_cast<const Quaternion*>(value)->EulerAngles();
      DumpFloats(out, {e.x, e.y, e.z});
      return;
    }
    case FieldKind::Color: {
      const auto& c = *static_cast<const Color*>(value);
      // Alpha is always written, so a colour read from "#rrggbb" comes out as four numbers.
      DumpFloats(out, {c.r, c.g, c.b, c.a});
      return;
    }
    case FieldKind::Enum: {
      const int v = type.enumGet(value);
      // An exact match is tried first, so a named zero or a named combination is written as one
      // name. With A = 1, B = 2 and AB = 3, the value 3 becomes "AB", not a list.
      for (const auto& [name, n] : type.enumValues)
        if (n == v) {
          out.String(name);
          return;
        }
      // A combination of flags is written as the names of its single flags, when they make it.
      int covered = 0;
      // n & (n - 1) clears the lowest set bit, so it is 0 only for single bits: 4 & 3 is 0, but 6
      // & 5 is 4. With flags 1, 2 and 4, the value 5 collects 1 and 4 and is fully covered, while
      // 9 collects only 1.
      for (const auto& [name, n] : type.enumValues)
        if (type.enumFlags && n > 0 && (n & (n - 1)) == 0 && (v & n) == n) covered |= n;
      // Falls back to the number when the names do not add up to the value. Plain enums land here
      // too, as `covered` stays 0 for them. The test for v <= 0 makes an unnamed zero come out as
      // 0 and not as an empty list.
      if (covered != v || v <= 0) {
        out.Int(v);
        return;
      }
      out.StartArray();
      // enumFlags need not be tested again: `covered` equals a positive v here, which only a flag
      // enum can reach.
      for (const auto& [name, n] : type.enumValues)
        if (n > 0 && (n & (n - 1)) == 0 && (v & n) == n) out.String(name);
      out.EndArray();
      return;
    }
    case FieldKind::Array: {
      out.StartArray();
      const size_t n = type.arraySize(value);
      for (size_t i = 0; i < n; ++i) DumpFieldValue(*type.element, type.arrayAt(mutableValue, i), out, context);
      out.EndArray();
      return;
    }
    case FieldKind::Struct:
      out.StartObject();
      for (const FieldInfo& f : *type.structFields) {
        out.Key(f.name);
        DumpFieldValue(*f.type, f.address(mutableValue), out, context);
      }
      out.EndObject();
      return;
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
      // An unset reference is written as null, so the member still appears in the output.
      if (const Object* target = type.refGet(value))
        context.WriteReference(*target, out);
      else
        out.Null();
      return;
    case FieldKind::Asset:
      // The shared_ptr returned by assetGet keeps the asset alive while its name is written.
      if (std::shared_ptr<void> asset = type.assetGet(value))
        context.WriteAsset(asset, type.assetKind, out);
      else
        out.Null();
      return;
  }
}

}  // namespace engine
