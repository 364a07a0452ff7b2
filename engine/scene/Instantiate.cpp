// Copies of object trees (templates or live objects) through the reflected field declarations.

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

struct FieldCopy {
  const Component* original;
  Component* copy;
};

// Builds the objects and components of the copy; fields wait until every copy exists, so that
// references to objects later in the tree find their copies in the map.
void CopyStructure(const GameObject& original, GameObject& copy, CopyMap& map, std::vector<FieldCopy>& fields) {
  copy.SetName(original.Name());
  copy.SetTag(original.Tag());
  copy.SetLayer(original.Layer());
  copy.SetActive(original.ActiveSelf());  // before children, so they are built inactive too
  const Transform& ot = original.GetTransform();
  Transform& ct = copy.GetTransform();
  ct.SetLocalPosition(ot.LocalPosition());
  ct.SetLocalRotation(ot.LocalRotation());
  ct.SetLocalScale(ot.LocalScale());
  map[&original] = &copy;
  map[&ot] = &ct;
  if (!ot.GetType().fields.empty()) fields.push_back({&ot, &ct});

  const auto& components = original.Components();
  for (size_t i = 1; i < components.size(); ++i) {  // [0] is the Transform
    const Component& oc = *components[i];
    if (oc.IsDestroying()) continue;
    const TypeInfo& type = oc.GetType();
    if (!type.create) {
      Log::Error("scene",
                 "cannot copy component " + type.name + " of " + original.Path() + ": its type cannot be created");
      continue;
    }
    Component& cc = copy.AddComponent(type.create());
    cc.SetEnabled(oc.Enabled());
    map[&oc] = &cc;
    fields.push_back({&oc, &cc});
  }
  for (const Transform* child : ot.Children()) {
    const GameObject& oc = child->GetGameObject();
    if (!oc.IsDestroying()) CopyStructure(oc, copy.CreateChild(oc.Name()), map, fields);
  }
}

}  // namespace

CopyMap CopyObjectTreeInto(const GameObject& original, GameObject& target) {
  CopyMap map;
  std::vector<FieldCopy> fields;
  CopyStructure(original, target, map, fields);
  // Fields by declaring type, each component's own type first then its bases (order does not
  // matter: every field is written once).
  for (const FieldCopy& f : fields) {
    auto* from = const_cast<Component*>(f.original);
    for (const TypeInfo* t = &f.original->GetType(); t; t = t->base)
      for (const FieldInfo& field : t->fields)
        CopyFieldValue(*field.type, field.address(f.copy), field.address(from), map);
  }
  return map;
}

GameObject& Scene::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
  BuildScope scope(*this);  // callbacks wait until every field of every copy is set and placed
  GameObject& root = CreateObject(original.Name(), parent);
  CopyObjectTreeInto(original, root);
  root.GetTransform().SetPositionAndRotation(position, rotation);
  return root;
}

GameObject& Scene::Instantiate(const GameObject& original, Transform* parent) {
  BuildScope scope(*this);  // the copy keeps the original's local placement before it wakes
  GameObject& root = CreateObject(original.Name(), parent);
  CopyObjectTreeInto(original, root);
  return root;
}

}  // namespace engine
