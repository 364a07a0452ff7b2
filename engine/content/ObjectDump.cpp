/*
 * Turns a live object tree into JSON text by walking it depth first and pushing each object's
 * parts into one JsonWriter. DumpObjectTree owns the writer and a DumpContext that remembers the
 * root; DumpNode writes one object and calls itself for the children. Field values go through
 * DumpFieldValue, which is handed the context so that references and assets can be written
 * relative to that root and to the current ResourceStore. Tag, layer, active flag and placement
 * are left out at their defaults, while component fields are written whatever they hold.
 */
#include "engine/content/ObjectDump.h"

#include "engine/content/FieldJson.h"
#include "engine/content/JsonWriter.h"
#include "engine/content/ResourceStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"

namespace engine {
namespace {

// The path of `o` from `top` ("Top/Child"), or "" when `o` is not in the tree under `top`.
std::string PathFrom(const GameObject& top, const GameObject& o) {
  // Builds the path from the leaf upwards: for Child under Top it holds "Child", then "Top/Child"
  // when the walk reaches `top`. The name is added before the test against `top`, so the path of
  // `top` itself is its own name, not empty.
  std::string path;
  for (const GameObject* g = &o;;) {
    if (path.empty()) {
      path = g->Name();
    } else {
      std::string longer = g->Name();
      longer += '/';
      longer += path;
      path = std::move(longer);
    }
    if (g == &top) return path;
    const Transform* parent = g->GetTransform().Parent();
    if (!parent) return "";
    g = &parent->GetGameObject();
  }
}

class DumpContext final : public FieldDumpContext {
public:
  explicit DumpContext(const GameObject& root) : m_root(root) {}

  void WriteReference(const Object& target, JsonWriter& out) const override {
    const auto* component = dynamic_cast<const Component*>(&target);
    // The cast holds only while every Object passed here that is not a Component is a GameObject;
    // another kind would need a case of its own.
    const GameObject& object = component ? component->GetGameObject() : static_cast<const GameObject&>(target);
    const std::string inside = PathFrom(m_root, object);
    // A bare string stands for an object in this tree. A component needs the object form, since
    // its path alone would not say which component is meant.
    if (!component && !inside.empty()) {
      out.String(inside);
      return;
    }
    out.StartObject();
    if (!inside.empty()) {
      out.Key("path");
      out.String(inside);
    } else if (object.IsTemplate()) {
      const GameObject* top = &object;
      while (top->GetTransform().Parent()) top = &top->GetTransform().Parent()->GetGameObject();
      out.Key("template");
      out.String(top->Name());
      // A template's root is named by "template" alone; "path" is added just for an object below
      // it.
      if (top != &object) {
        out.Key("path");
        out.String(object.Path());
      }
    } else {
      out.Key("path");
      out.String(object.Path());
    }
    if (component) {
      out.Key("component");
      out.String(component->GetType().name);
    }
    out.EndObject();
  }

  void WriteAsset(const std::shared_ptr<void>& asset, std::string_view, JsonWriter& out) const override {
    const ResourceStore* store = ResourceStore::Current();
    const std::string name = store ? store->AssetName(asset.get()) : std::string();
    out.String(name.empty() ? "<asset not from the store>" : name);
  }

private:
  // Held by reference, so the root must outlive the context.
  const GameObject& m_root;
};

void DumpNode(const GameObject& o, JsonWriter& out, const DumpContext& context) {
  out.StartObject();
  out.Key("name");
  out.String(o.Name());
  if (o.Tag() != "Untagged") {
    out.Key("tag");
    out.String(o.Tag());
  }
  if (o.Layer() != 0) {
    out.Key("layer");
    if (Layers::Name(o.Layer()).empty())
      out.Int(o.Layer());  // an unnamed layer cannot be written by name
    else
      out.String(Layers::Name(o.Layer()));
  }
  if (!o.ActiveSelf()) {
    out.Key("active");
    out.Bool(false);
  }
  const Transform& t = o.GetTransform();
  // Placement in the forms the loader reads, through the same walker as fields.
  const Vector3 position = t.LocalPosition();
  const Quaternion rotation = t.LocalRotation();
  const Vector3 scale = t.LocalScale();
  if (position != Vector3::Zero()) {
    out.Key("position");
    DumpFieldValue(FieldTypeOf<Vector3>::Get(), &position, out, context);
  }
  if (rotation != Quaternion::Identity()) {
    out.Key("rotation");
    DumpFieldValue(FieldTypeOf<Quaternion>::Get(), &rotation, out, context);
  }
  if (scale != Vector3::One()) {
    out.Key("scale");
    DumpFieldValue(FieldTypeOf<Vector3>::Get(), &scale, out, context);
  }
  const auto& components = o.Components();
  // The loop starts at index 1, so the component at index 0 is not listed, and an object with no
  // other gets no "components" key.
  if (components.size() > 1) {
    out.Key("components");
    out.StartArray();
    for (size_t i = 1; i < components.size(); ++i) {
      const Component& c = *components[i];
      out.StartObject();
      out.Key("type");
      out.String(c.GetType().name);
      if (!c.Enabled()) {
        out.Key("enabled");
        out.Bool(false);
      }
      out.Key("fields");
      out.StartObject();
      auto* address = const_cast<Component*>(&c);  // field accessors take mutable owners; only read
      for (const FieldInfo* f : c.GetType().AllFields()) {
        out.Key(f->name);
        DumpFieldValue(*f->type, f->address(address), out, context);
      }
      out.EndObject();
      out.EndObject();
    }
    out.EndArray();
  }
  if (t.ChildCount() > 0) {
    out.Key("children");
    out.StartArray();
    for (const Transform* child : t.Children()) DumpNode(child->GetGameObject(), out, context);
    out.EndArray();
  }
  out.EndObject();
}

}  // namespace

std::string DumpObjectTree(const GameObject& root) {
  JsonWriter out;
  DumpContext context(root);
  out.StartObject();
  out.Key("template");
  DumpNode(root, out, context);
  out.EndObject();
  return out.Text();
}

}  // namespace engine
