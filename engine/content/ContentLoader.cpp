/*
 * Turns the JSON text of content files into object trees, adding faults to a ContentErrors list
 * rather than stopping at the first where it can go on. ReadContentFile gives the text,
 * ParseContent the document and DetectContentKind its kind; then LoadTemplateInto, LoadSceneInto
 * or CheckSceneInto builds the objects. Those three share FileLoader, which works in two passes:
 * BuildNode creates objects and components and queues their "fields", then LoadAllFields reads the
 * queue, when a reference can reach any object of the file. A load succeeds only if it added no
 * error, and a failed one leaves what it built in the target.
 */
#include "engine/content/ContentLoader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/content/FieldJson.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/FileText.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// These lists serve both as the check and as the source of the spelling hints. A key that the code
// below starts to read must be added here too, or CheckKeys reports it and the load fails.
const std::vector<std::string> kNodeKeys{"name",  "tag",        "layer",    "active", "position", "rotation",
                                         "scale", "components", "children", "use",    "overrides"};
// Has no "children", "use" or "overrides": an override changes objects that the copy already holds
// and cannot add new ones.
const std::vector<std::string> kOverrideKeys{"path",     "name",     "tag",   "layer",     "active",
                                             "position", "rotation", "scale", "components"};
const std::vector<std::string> kComponentKeys{"type", "enabled", "fields"};
const std::vector<std::string> kOverrideComponentKeys{"type", "index", "enabled", "fields"};
const std::vector<std::string> kReferenceKeys{"path", "template", "component"};
const std::vector<std::string> kSceneKeys{"objects"};
// Two unnamed siblings both get this name, so a path that goes through them is ambiguous until
// they are named.
constexpr const char* kDefaultObjectName = "GameObject";

std::vector<std::string> ChildNames(const std::vector<GameObject*>& objects) {
  std::vector<std::string> names;
  names.reserve(objects.size());
  for (const GameObject* o : objects) names.push_back(o->Name());
  return names;
}

std::vector<GameObject*> ChildrenOf(const GameObject& o) {
  std::vector<GameObject*> out;
  for (Transform* t : o.GetTransform().Children()) out.push_back(&t->GetGameObject());
  return out;
}

// Walks a '/'-separated path of names down from `level` (the first name picks one of `level`).
// `where` names `level` in messages ("the file's top objects").
GameObject* WalkPath(std::vector<GameObject*> level, std::string_view path, std::string where, std::string& problem) {
  // Without this test the loop would look for an object whose name is empty and report that
  // instead.
  if (path.empty()) {
    problem = "an empty path names no object";
    return nullptr;
  }
  GameObject* current = nullptr;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    // For "Root/Child" the first turn finds the slash at 4 and takes "Root"; the second starts at
    // 5, finds no slash and takes "Child". A path that ends in '/' leaves an empty last name to
    // look for.
    const std::string_view name =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // Siblings may share a name, so the matches are gathered before one is taken. Stopping at the
    // first would bind the path silently to whichever object came earlier.
    std::vector<GameObject*> matches;
    for (GameObject* o : level)
      if (o->Name() == name) matches.push_back(o);
    // The path up to and including the current name, so a message shows the step that failed: if
    // "A/B/C" breaks at B, it quotes "A/B".
    const std::string sofar(path.substr(0, slash == std::string_view::npos ? path.size() : slash));
    if (matches.empty()) {
      problem = "no object " + Quoted(sofar) + " among " + where + SuggestNames(name, ChildNames(level), "names there");
      return nullptr;
    }
    if (matches.size() > 1) {
      problem = "path " + Quoted(sofar) + " is ambiguous: " + std::to_string(matches.size()) + " objects named " +
                Quoted(name) + " among " + where + "; give them different names";
      return nullptr;
    }
    current = matches.front();
    if (slash == std::string_view::npos) return current;
    start = slash + 1;
    // `level` is this function's own copy, so replacing it leaves the caller's list (m_tops, for
    // one) as it was. `where` has to change along with it, since it describes the same objects in
    // messages.
    level = ChildrenOf(*current);
    where = "the children of " + current->Path();
  }
}

std::vector<std::string> ComponentNames(const GameObject& o) {
  std::vector<std::string> names;
  for (const auto& c : o.Components()) names.push_back(c->GetType().name);
  return names;
}

// Feeds the hints for a wrong component type. Types without `create` are base types that
// AddComponents refuses, and Transform is refused by ComponentType, so neither is suggested.
std::vector<std::string> CreatableTypeNames() {
  std::vector<std::string> names;
  for (const TypeInfo* t : TypeRegistry::All())
    if (t->create && t->name != "Transform") names.push_back(t->name);
  return names;
}

// The state of loading one file. The calls go in order: AddTop for a root before its BuildNode,
// LoadAllFields after the last BuildNode, then SortErrors and Ok. It keeps references to the
// document, file name, store and error list, and pointers into the document and the built objects,
// so these must outlive it and stay in place. As a FieldLoadContext it is handed to
// LoadFieldValue, which reports faults and resolves references and assets through it.
class FileLoader final : public FieldLoadContext {
public:
  // The caller's list may hold faults of earlier files. Its length at the start marks where this
  // load's faults begin: with 2 before and 3 after, Ok() is false because of the one added, not
  // because of the first two.
  FileLoader(const JsonDocument& document, const std::string& file, ResourceStore& store, ContentErrors& errors)
      : m_document(document), m_file(file), m_store(store), m_errors(errors), m_errorsBefore(errors.size()) {}

  bool Ok() const { return m_errors.size() == m_errorsBefore; }

  /// A top-level object of the file (paths start from these).
  void AddTop(GameObject& object) { m_tops.push_back(&object); }

  /// First pass: objects, names, placement, components and copies of used templates, so that
  /// every object exists before any reference is read. `defaultName` is kept when the node
  /// names nothing (a template file's root keeps the template's name).
  void BuildNode(const JsonValue& node, GameObject& object, const std::string* defaultName = nullptr) {
    m_object = &object;
    if (!node.IsObject()) {
      Error(node, "an object is written as {\"name\": ..., \"components\": [...], \"children\": [...]}, not " +
                      std::string(node.KindName()));
      return;
    }
    // The result is ignored here: a wrong key fails the load through the error list, while the
    // rest of the node is still read so that its other faults show in the same run.
    CheckKeys(node, kNodeKeys, "an object");
    // The copy comes before the node's own properties, components and children, so what the node
    // says is laid over what the template gave.
    if (const JsonValue* use = node.Find("use")) {
      UseTemplate(*use, object);
      m_object = &object;
      // The copy may bring the used template's name with it. Only LoadTemplateInto passes a
      // `defaultName`, so other nodes that use a template without giving a "name" keep the name
      // the copy left them.
      if (defaultName && !node.Find("name")) object.SetName(*defaultName);
    } else if (const JsonValue* overrides = node.Find("overrides")) {
      Error(*overrides, "\"overrides\" change the objects of a used template; add \"use\": <template name>");
    }
    ApplyProperties(node, object);
    if (const JsonValue* components = node.Find("components")) AddComponents(*components, object);
    if (const JsonValue* children = node.Find("children")) {
      if (!children->IsArray()) {
        Error(*children, "\"children\" takes an array of objects, not " + std::string(children->KindName()));
      } else {
        for (const JsonValue& child : children->Items()) {
          const JsonValue* name = child.Find("name");
          // The child is created before its node is checked, so a malformed node still leaves an
          // object behind. In a node with "use", these children join the ones copied from the
          // template.
          GameObject& c = object.CreateChild(name && name->IsString() ? std::string(name->Text()) : kDefaultObjectName);
          BuildNode(child, c);
        }
      }
    }
    // Building the children has moved m_object to the last descendant; without this reset, a fault
    // in the shape of "overrides" would be reported on that descendant.
    m_object = &object;
    // Runs last, so override paths are looked up among the copied children and those just added
    // from "children". A new child with the name of a copied one therefore makes paths through
    // that name ambiguous.
    if (const JsonValue* overrides = node.Find("overrides"); overrides && node.Find("use"))
      ApplyOverrides(*overrides, object);
  }

  /// Second pass: every component's fields, references included (every object exists now).
  void LoadAllFields() {
    // Entries are read in the order they were queued, so when two concern the same component the
    // later one wins. A component added on a node with speed 2 and then overridden with speed 5
    // ends with 5, since overrides are queued after components.
    for (const PendingFields& p : m_pending) {
      m_object = &p.component->GetGameObject();
      LoadFields(*p.fields, *p.component);
    }
  }

  // ---- FieldLoadContext ----
  void ErrorAt(uint32_t offset, std::string message) override {
    // The path is taken at the moment of the fault, so it shows the name the object has by then.
    // m_object is still null while LoadObjects checks the "scene" value itself, which gives a
    // file-level fault with no object.
    m_errors.push_back(
        {m_file, m_document.PositionOf(offset), m_object ? m_object->Path() : std::string(), std::move(message)});
  }

  /// Puts this file's faults in the order they appear in the text (fields are read after the
  /// objects, so their faults are found later).
  void SortErrors() {
    // Only this load's faults are sorted; those already in the list stay ahead of them. The sort
    // is stable, so two faults at the same line and column keep the order in which they were
    // found.
    std::stable_sort(m_errors.begin() + static_cast<long>(m_errorsBefore), m_errors.end(),
                     [](const ContentError& a, const ContentError& b) {
                       return a.position.line != b.position.line ? a.position.line < b.position.line
                                                                 : a.position.column < b.position.column;
                     });
  }

  // Reduces the written forms (null, a plain path, an object with "path", "template" and
  // "component") to one object, then to one of its components if the field holds a component. On
  // failure the fault is already reported and `out` is untouched, so the caller has nothing to
  // add.
  bool ResolveReference(const JsonValue& value, const TypeInfo* componentType, Object*& out) override {
    if (value.IsNull()) {
      out = nullptr;
      return true;
    }
    // A plain string is its own path, so "Root/Child" and {"path": "Root/Child"} follow the same
    // code from here on.
    const JsonValue* pathJson = &value;
    const JsonValue* templateJson = nullptr;
    const JsonValue* componentJson = nullptr;
    if (value.IsObject()) {
      if (!CheckKeys(value, kReferenceKeys, "a reference")) return false;
      pathJson = value.Find("path");
      templateJson = value.Find("template");
      componentJson = value.Find("component");
      if (!pathJson && !templateJson) {
        Error(value, "a reference names an object: \"<path>\", {\"path\": <path>} or {\"template\": <name>}");
        return false;
      }
    } else if (!value.IsString()) {
      Error(value, "a reference is a path (\"Root/Child\"), {\"template\": <name>} or null, not " +
                       std::string(value.KindName()));
      return false;
    }
    // Keys that were not given are null and are skipped. After this loop Text() is called below
    // only on values known to be strings.
    for (const JsonValue* s : {pathJson, templateJson, componentJson})
      if (s && !s->IsString()) {
        Error(*s, "takes a string, not " + std::string(s->KindName()));
        return false;
      }

    GameObject* object = nullptr;
    std::string problem;
    if (templateJson) {
      ResourceStore::TemplateLookup t =
          m_store.LookUpTemplate(templateJson->Text(), ResourceStore::TemplateUse::Reference);
      if (!t.found) {
        Error(*templateJson, t.problem);
        return false;
      }
      // The walk starts with the template's root itself, so the path begins with the root's name:
      // "Crate/Lid" is Lid below a root named Crate. Override paths differ, as they start below
      // the root. The result is the template's own object, not a copy.
      object = pathJson ? WalkPath({&t.found->Root()}, pathJson->Text(),
                                   "the top of template " + Quoted(templateJson->Text()), problem)
                        : &t.found->Root();
    } else {
      object = FindInFile(pathJson->Text(), problem);
    }
    if (!object) {
      // pathJson is set whenever this is reached: a template reference without a path gives the
      // template's root, whose address is never null.
      Error(*pathJson, problem);
      return false;
    }

    // A null `componentType` means that the field holds an object, for which a "component" key has
    // no meaning.
    if (!componentType) {
      if (componentJson) {
        Error(*componentJson, "this field refers to an object, not a component; remove \"component\"");
        return false;
      }
      out = object;
      return true;
    }
    // "component" can only narrow the field's type to a kind of it. The IsA test keeps a component
    // of an unrelated type from being stored in the field.
    const TypeInfo* type = componentType;
    if (componentJson) {
      type = TypeRegistry::Find(componentJson->Text());
      if (!type || !type->IsA(*componentType)) {
        std::vector<std::string> fitting;
        for (const TypeInfo* t : TypeRegistry::All())
          if (t->IsA(*componentType)) fitting.push_back(t->name);
        Error(*componentJson, Quoted(componentJson->Text()) + " is not a kind of " + componentType->name +
                                  SuggestNames(componentJson->Text(), fitting, "kinds of " + componentType->name));
        return false;
      }
    }
    Component* c = object->GetComponent(*type);
    if (!c) {
      Error(componentJson ? *componentJson : *pathJson,
            object->Path() + " has no " + type->name + " (components: " + Join(ComponentNames(*object)) + ")");
      return false;
    }
    out = c;
    return true;
  }

  bool ResolveAsset(const JsonValue& value, std::string_view kind, std::shared_ptr<void>& out) override {
    ResourceStore::AssetLookup a = m_store.LookUpAsset(kind, value.Text());
    if (!a.found) {
      Error(value, a.problem);
      return false;
    }
    out = std::move(a.found);
    return true;
  }

private:
  // Neither pointer owns anything: `fields` points into the parsed document and `component` at a
  // component held by its object.
  struct PendingFields {
    const JsonValue* fields;
    Component* component;
  };

  // Whether member `i`'s key was given before it in the same object.
  static bool GivenBefore(const JsonValue& object, size_t i) {
    // For the keys a, b, a this is false at 0 and 1 and true at 2, so the repeat is reported at
    // its own place in the text and the first use counts as the good one.
    for (size_t j = 0; j < i; ++j)
      if (object.Key(j) == object.Key(i)) return true;
    return false;
  }

  static std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
  }

  // Reports keys outside `allowed` (with the nearest) and keys given twice.
  bool CheckKeys(const JsonValue& object, const std::vector<std::string>& allowed, std::string_view what) {
    bool ok = true;
    for (size_t i = 0; i < object.Size(); ++i) {
      const std::string_view key = object.Key(i);
      // An unknown key written twice is reported as unknown both times, since the test for repeats
      // is made only on allowed keys.
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
        ErrorAt(object.KeyOffset(i),
                std::string(what) + " has no key " + Quoted(key) + SuggestNames(key, allowed, "keys"));
        ok = false;
      } else if (GivenBefore(object, i)) {
        ErrorAt(object.KeyOffset(i), Quoted(key) + " is given twice");
        ok = false;
      }
    }
    return ok;
  }

  // Returns nullopt both for a missing key, silently, and for a value of the wrong kind, after
  // reporting it. Callers treat both alike and leave the property as it was.
  std::optional<std::string> ReadString(const JsonValue* value, std::string_view key) {
    if (!value) return std::nullopt;
    if (!value->IsString()) {
      Error(*value, "\"" + std::string(key) + "\" takes a string, not " + std::string(value->KindName()));
      return std::nullopt;
    }
    return std::string(value->Text());
  }

  // Copies the template's tree into the existing object. If the template is not found the object
  // stays as it is and the node is still read, so overrides with paths into the absent copy add
  // faults of their own.
  void UseTemplate(const JsonValue& use, GameObject& object) {
    const std::optional<std::string> name = ReadString(&use, "use");
    if (!name) return;
    ResourceStore::TemplateLookup t = m_store.LookUpTemplate(*name, ResourceStore::TemplateUse::Copy);
    if (!t.found) {
      Error(use, t.problem);
      return;
    }
    CopyObjectTreeInto(t.found->Root(), object);
  }

  // Name, tag, layer, active flag and placement, as given on an object or an override.
  void ApplyProperties(const JsonValue& node, GameObject& object) {
    if (const std::optional<std::string> name = ReadString(node.Find("name"), "name")) {
      // A '/' in a name would break lookups by path: WalkPath would split "A/B" into two names,
      // and the index would file the object under the same key as a child B of A.
      if (name->find('/') != std::string::npos)
        Error(*node.Find("name"), "names cannot hold '/', which separates the names of a path");
      else
        object.SetName(*name);
    }
    if (const std::optional<std::string> tag = ReadString(node.Find("tag"), "tag")) object.SetTag(*tag);
    if (const std::optional<std::string> layer = ReadString(node.Find("layer"), "layer")) {
      if (std::optional<int> index = Layers::FromName(*layer)) {
        object.SetLayer(*index);
      } else {
        std::vector<std::string> named;
        for (int i = 0; i < Layers::kCount; ++i)
          if (!Layers::Name(i).empty()) named.push_back(Layers::Name(i));
        Error(*node.Find("layer"),
              "no layer named " + Quoted(*layer) + SuggestNames(*layer, named, "layers in project.json"));
      }
    }
    if (const JsonValue* active = node.Find("active")) {
      if (active->IsBool())
        object.SetActive(active->Bool());
      else
        Error(*active, "\"active\" takes true or false, not " + std::string(active->KindName()));
    }
    Transform& t = object.GetTransform();
    // Beyond about a million metres the physics' single floats can no longer place contacts.
    constexpr float kFarthest = 1e6f;
    if (const JsonValue* p = node.Find("position")) {
      // Starts from the current placement and is written back only when the value reads and passes
      // the limit, so a fault leaves the object where its template or an earlier step put it. The
      // limit itself is allowed: 1000000 passes and 1000001 does not.
      Vector3 v = t.LocalPosition();
      if (LoadFieldValue(*p, FieldTypeOf<Vector3>::Get(), &v, FieldPath("position"), *this)) {
        if (std::fabs(v.x) > kFarthest || std::fabs(v.y) > kFarthest || std::fabs(v.z) > kFarthest)
          Error(*p, "\"position\" is more than 1000000 m from its parent's origin, farther than the physics can hold");
        else
          t.SetLocalPosition(v);
      }
    }
    if (const JsonValue* r = node.Find("rotation")) {
      Quaternion q = t.LocalRotation();
      if (LoadFieldValue(*r, FieldTypeOf<Quaternion>::Get(), &q, FieldPath("rotation"), *this)) t.SetLocalRotation(q);
    }
    if (const JsonValue* s = node.Find("scale")) {
      Vector3 v = t.LocalScale();
      if (LoadFieldValue(*s, FieldTypeOf<Vector3>::Get(), &v, FieldPath("scale"), *this)) {
        // Written as the negation of what is wanted, so a NaN factor fails as well. Zero and
        // negative factors are refused too: [1, 0, 1] is a fault.
        if (!(v.x > 0.f && v.y > 0.f && v.z > 0.f && v.x <= kFarthest && v.y <= kFarthest && v.z <= kFarthest))
          Error(*s, "\"scale\" takes three factors above 0 and at most 1000000");
        else
          t.SetLocalScale(v);
      }
    }
  }

  // The component type an entry names, or nullptr (reported).
  const TypeInfo* ComponentType(const JsonValue& entry) {
    const JsonValue* typeJson = entry.Find("type");
    if (!typeJson) {
      Error(entry, "a component needs \"type\": <component type name>");
      return nullptr;
    }
    const std::optional<std::string> name = ReadString(typeJson, "type");
    if (!name) return nullptr;
    // Adding and overriding components both come through here, so Transform is refused in both and
    // placement is set only through the object's own keys.
    if (*name == "Transform") {
      Error(*typeJson,
            "every object has its Transform already; set \"position\", \"rotation\" and \"scale\" on the object");
      return nullptr;
    }
    const TypeInfo* type = TypeRegistry::Find(*name);
    if (!type) {
      Error(*typeJson,
            "no component type " + Quoted(*name) + SuggestNames(*name, CreatableTypeNames(), "component types"));
      return nullptr;
    }
    // The type may still be one that cannot be created. AddComponents tests that itself, while an
    // override may name a base type to reach a component derived from it.
    return type;
  }

  void SetEnabled(const JsonValue& entry, Component& c) {
    if (const JsonValue* enabled = entry.Find("enabled")) {
      if (enabled->IsBool())
        c.SetEnabled(enabled->Bool());
      else
        Error(*enabled, "\"enabled\" takes true or false, not " + std::string(enabled->KindName()));
    }
  }

  void QueueFields(const JsonValue& entry, Component& c) {
    // The value is kept unread because it may refer to an object further down the file, which does
    // not exist yet.
    if (const JsonValue* fields = entry.Find("fields")) m_pending.push_back({fields, &c});
  }

  void AddComponents(const JsonValue& list, GameObject& object) {
    if (!list.IsArray()) {
      Error(list,
            "\"components\" takes an array of {\"type\": ..., \"fields\": {...}}, not " + std::string(list.KindName()));
      return;
    }
    for (const JsonValue& entry : list.Items()) {
      if (!entry.IsObject()) {
        Error(entry,
              "a component is written as {\"type\": ..., \"fields\": {...}}, not " + std::string(entry.KindName()));
        continue;
      }
      // A wrong key does not stop the component from being added, so references to it elsewhere in
      // the file still resolve and do not add misleading faults.
      CheckKeys(entry, kComponentKeys, "a component");
      const TypeInfo* type = ComponentType(entry);
      if (!type) continue;
      if (!type->create) {
        Error(*entry.Find("type"), type->name + " is a base type and cannot be added itself" +
                                       SuggestNames(type->name, CreatableTypeNames(), "component types"));
        continue;
      }
      Component& c = object.AddComponent(type->create());
      SetEnabled(entry, c);
      QueueFields(entry, c);
    }
  }

  // Changes to objects inside a used template's copy, addressed by paths from the copy's root.
  void ApplyOverrides(const JsonValue& list, GameObject& root) {
    if (!list.IsArray()) {
      Error(list, "\"overrides\" takes an array of {\"path\": ..., ...}, not " + std::string(list.KindName()));
      return;
    }
    for (const JsonValue& entry : list.Items()) {
      // The previous entry left m_object at its own target, so it goes back to the root before
      // this entry's shape and path are checked.
      m_object = &root;
      if (!entry.IsObject()) {
        Error(entry, "an override is written as {\"path\": <path from the used template's root>, ...}, not " +
                         std::string(entry.KindName()));
        continue;
      }
      CheckKeys(entry, kOverrideKeys, "an override");
      // Without a path, or with an empty one, the entry changes the root of the copy. These values
      // come after the node's own properties and replace them.
      GameObject* target = &root;
      if (const std::optional<std::string> path = ReadString(entry.Find("path"), "path"); path && !path->empty()) {
        std::string problem;
        // The walk starts among the root's children, so the root's name is not part of the path:
        // "Turret/Barrel" is a grandchild of the root.
        target = WalkPath(ChildrenOf(root), *path, "the children of " + root.Path(), problem);
        if (!target) {
          Error(*entry.Find("path"), problem);
          continue;
        }
      }
      m_object = target;
      // May rename the target. Entries are applied in order and look names up as they are then, so
      // a later entry has to use the new name.
      ApplyProperties(entry, *target);
      const JsonValue* components = entry.Find("components");
      if (!components) continue;
      if (!components->IsArray()) {
        Error(*components, "\"components\" takes an array, not " + std::string(components->KindName()));
        continue;
      }
      for (const JsonValue& c : components->Items()) OverrideComponent(c, *target);
    }
  }

  void OverrideComponent(const JsonValue& entry, GameObject& target) {
    if (!entry.IsObject()) {
      Error(entry, "a component override is written as {\"type\": ..., \"fields\": {...}}, not " +
                       std::string(entry.KindName()));
      return;
    }
    CheckKeys(entry, kOverrideComponentKeys, "a component override");
    const TypeInfo* type = ComponentType(entry);
    if (!type) return;
    int index = 0;
    if (const JsonValue* indexJson = entry.Find("index")) {
      // Refuses fractions and values that are not numbers as well as negatives; the message shows
      // a number as it was written and names the kind of anything else.
      std::optional<int> i = indexJson->AsInt();
      if (!i || *i < 0) {
        Error(*indexJson, "\"index\" takes a whole number from 0, not " +
                              std::string(indexJson->IsNumber() ? indexJson->Text() : indexJson->KindName()));
        return;
      }
      index = *i;
    }
    // Counts only components of the named type or derived from it, not positions in the whole
    // list. Among Spinner, Button, Spinner, index 1 for Spinner is the third component: the first
    // match raises `seen` to 1 and the second meets it. If none is picked, `seen` is the number of
    // matches, which the message gives.
    int seen = 0;
    for (const auto& c : target.Components())
      if (c->GetType().IsA(*type) && seen++ == index) {
        SetEnabled(entry, *c);
        QueueFields(entry, *c);
        return;
      }
    Error(*entry.Find("type"), target.Path() + " has " + (seen ? std::to_string(seen) : std::string("no")) + " " +
                                   type->name +
                                   (index > 0 && seen ? ", so no index " + std::to_string(index) : std::string()) +
                                   " to override (components: " + Join(ComponentNames(target)) +
                                   "); add new components on the object that uses the template");
  }

  void LoadFields(const JsonValue& fields, Component& c) {
    const TypeInfo& type = c.GetType();
    if (!fields.IsObject()) {
      Error(fields, "\"fields\" takes an object of field values, not " + std::string(fields.KindName()));
      return;
    }
    const std::vector<const FieldInfo*> all = type.AllFields();
    for (size_t i = 0; i < fields.Size(); ++i) {
      const std::string key(fields.Key(i));
      const FieldInfo* field = type.FindField(key);
      if (!field) {
        std::vector<std::string> names;
        names.reserve(all.size());
        for (const FieldInfo* f : all) names.push_back(f->name);
        ErrorAt(fields.KeyOffset(i),
                type.name + " has no field " + Quoted(key) +
                    (names.empty() ? std::string(" (it has no fields)") : SuggestNames(key, names, "fields")));
        continue;
      }
      // The first value stays in the component and the repeated one is not read.
      if (GivenBefore(fields, i)) {
        ErrorAt(fields.KeyOffset(i), "field " + Quoted(key) + " is given twice");
        continue;
      }
      // LoadFieldValue writes straight into the component through this address. The field's rule
      // is checked afterwards, on the stored value, so a value that breaks it stays in place and
      // only the reported error marks the load as failed.
      void* value = field->address(&c);
      if (LoadFieldValue(fields[i], *field->type, value, FieldPath(field->name), *this) && field->valid &&
          !field->valid(value)) {
        const std::string written = fields[i].IsNumber() ? " is " + std::string(fields[i].Text()) : "";
        Error(fields[i], type.name + " field " + Quoted(key) + written + ": " + field->rule);
      }
    }
  }

  // An object of this file by its path from the file's top objects. Paths are indexed on first
  // use (all objects exist by then), so a level's references cost one lookup each.
  GameObject* FindInFile(std::string_view path, std::string& problem) {
    // The index is built once and not refreshed. That holds because names and parents change only
    // in the first pass, and paths are looked up in the second.
    if (!m_indexed) {
      m_indexed = true;
      for (GameObject* top : m_tops) IndexTree(*top, top->Name());
    }
    // Only a path that belongs to exactly one object is answered here; missing and shared paths go
    // on to WalkPath for the message. With two top objects A of which one has a child B, "A/B" is
    // found here, although WalkPath would call "A" ambiguous.
    if (auto it = m_index.find(std::string(path)); it != m_index.end() && it->second.second == 1)
      return it->second.first;
    return WalkPath(m_tops, path, "the file's top objects", problem);  // says what is wrong
  }

  void IndexTree(GameObject& o, const std::string& path) {
    // A new entry starts as a null pointer and 0. With a shared path the pointer is the last
    // object seen, so it means something only while the count is 1.
    auto& [object, count] = m_index[path];
    object = &o;
    ++count;
    for (Transform* child : o.GetTransform().Children())
      IndexTree(child->GetGameObject(), path + "/" + child->GetGameObject().Name());
  }

  const JsonDocument& m_document;
  const std::string& m_file;
  ResourceStore& m_store;
  ContentErrors& m_errors;
  size_t m_errorsBefore;
  std::vector<GameObject*> m_tops;
  std::vector<PendingFields> m_pending;
  const GameObject* m_object = nullptr;  // the object being read, for messages
  bool m_indexed = false;
  std::unordered_map<std::string, std::pair<GameObject*, int>> m_index;  // path -> object, objects with that path
};

const JsonValue* Section(const JsonDocument& document, const char* key) { return document.Root().Find(key); }

// Does the work of LoadSceneInto and CheckSceneInto, which differ only in `createRoot`: it makes
// one top object with the given name wherever the caller wants it. Checking thus reports the same
// kinds of faults as loading. A scene without "objects" is valid and empty.
template <class CreateRoot>
bool LoadObjects(const JsonDocument& document, const std::string& file, ResourceStore& store, ContentErrors& errors,
                 CreateRoot&& createRoot) {
  FileLoader loader(document, file, store, errors);
  const JsonValue* scene = Section(document, "scene");
  if (!scene) {
    errors.push_back({file, {1, 1}, "", "not a scene file: expected {\"scene\": {\"objects\": [...]}}"});
    return false;
  }
  if (!scene->IsObject()) {
    loader.Error(*scene, "\"scene\" takes {\"objects\": [...]}, not " + std::string(scene->KindName()));
    return false;
  }
  for (size_t i = 0; i < scene->Size(); ++i)
    if (scene->Key(i) != "objects")
      loader.ErrorAt(scene->KeyOffset(i),
                     "a scene has no key " + Quoted(scene->Key(i)) + SuggestNames(scene->Key(i), kSceneKeys, "keys"));
  const JsonValue* objects = scene->Find("objects");
  if (objects && !objects->IsArray()) {
    loader.Error(*objects, "\"objects\" takes an array of objects, not " + std::string(objects->KindName()));
    return false;
  }
  if (objects)
    for (const JsonValue& node : objects->Items()) {
      const JsonValue* name = node.Find("name");
      GameObject& root = createRoot(name && name->IsString() ? std::string(name->Text()) : kDefaultObjectName);
      loader.AddTop(root);
      loader.BuildNode(node, root);
    }
  // Waits until the loop has built the last top object, so a field of the first one may refer to
  // it.
  loader.LoadAllFields();
  loader.SortErrors();
  return loader.Ok();
}

}  // namespace

// Looks only at the single top key and leaves its value to the loader of that kind. An Unknown
// result comes with an error already added, so callers need not report it. A root with two keys,
// even two valid ones, is Unknown.
ContentFileKind DetectContentKind(const JsonDocument& document, const std::string& file, ContentErrors& errors) {
  const JsonValue& root = document.Root();
  static const std::vector<std::string> kKinds{"template", "scene", "project"};
  if (root.IsObject() && root.Size() == 1) {
    const std::string_view key = root.Key(0);
    if (key == "template") return ContentFileKind::Template;
    if (key == "scene") return ContentFileKind::Scene;
    if (key == "project") return ContentFileKind::Project;
    errors.push_back({file, document.PositionOf(root.KeyOffset(0)), "",
                      "a content file holds one of \"template\", \"scene\" or \"project\", not " + Quoted(key) +
                          SuggestNames(key, kKinds, "kinds")});
    return ContentFileKind::Unknown;
  }
  errors.push_back(
      {file, document.PositionOf(root.Offset()), "",
       "a content file is an object with one key: {\"template\": {...}}, {\"scene\": {...}} or {\"project\": {...}}"});
  return ContentFileKind::Unknown;
}

std::optional<JsonDocument> ParseContent(std::string_view text, const std::string& file, ContentErrors& errors) {
  JsonParseResult parsed = ParseJson(text);
  if (!parsed) {
    errors.push_back({file, parsed.error.position, "", "bad JSON: " + parsed.error.message});
    return std::nullopt;
  }
  return std::move(parsed.document);
}

// `target` must already have its name, which its root keeps if the node gives none. The root is
// the only top object, so references inside the file begin with the root's name. On false,
// `target` may be partly filled.
bool LoadTemplateInto(const JsonDocument& document, const std::string& file, Template& target, ResourceStore& store,
                      ContentErrors& errors) {
  const JsonValue* node = Section(document, "template");
  if (!node) {
    errors.push_back({file, {1, 1}, "", "not a template file: expected {\"template\": {...}}"});
    return false;
  }
  FileLoader loader(document, file, store, errors);
  loader.AddTop(target.Root());
  loader.BuildNode(*node, target.Root(), &target.Name());
  loader.LoadAllFields();
  loader.SortErrors();
  return loader.Ok();
}

bool LoadSceneInto(const JsonDocument& document, const std::string& file, Scene& scene, ResourceStore& store,
                   ContentErrors& errors) {
  // A named local, so that it lasts until LoadObjects has finished both passes; a temporary would
  // end on this line.
  Scene::BuildScope scope(scene);
  return LoadObjects(document, file, store, errors,
                     [&](const std::string& name) -> GameObject& { return scene.CreateObject(name); });
}

bool CheckSceneInto(const JsonDocument& document, const std::string& file, ObjectStore& target, ResourceStore& store,
                    ContentErrors& errors) {
  return LoadObjects(document, file, store, errors,
                     [&](const std::string& name) -> GameObject& { return target.Create(name); });
}

// Failures to read are placed at 1:1, as there is no text to point into. The two messages are told
// apart by how ReadFileText words its reason: one that starts with "it holds" means too large.
// Changing that wording there would give oversized files the "cannot read" message.
std::optional<std::string> ReadContentFile(const std::string& path, ContentErrors& errors) {
  std::string text, why;
  if (!ReadFileText(path, kMaxContentFileBytes, text, why)) {
    errors.push_back({path,
                      {1, 1},
                      "",
                      why.rfind("it holds", 0) == 0
                          ? "the file is too large: " + why + " (a content file holds at most that)"
                          : "cannot read the file (" + why + "); check that it exists and is readable"});
    return std::nullopt;
  }
  return text;
}

}  // namespace engine
