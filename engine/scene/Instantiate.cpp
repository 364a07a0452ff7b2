// Copies of object trees (templates or live objects) through the reflected field declarations.

#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using ObjectMap = std::unordered_map<const Object*, Object*>;

static_assert(sizeof(Ref<Component>) == sizeof(ObjectHandle), "every Ref<T> is one handle");

// Reference to an object inside the copied tree points at its copy; anything else stays.
Object* Remap(const ObjectMap& map, Object* target) {
  if (!target) return nullptr;
  auto it = map.find(target);
  return it == map.end() ? target : it->second;
}

void CopyField(const FieldType& type, void* dst, const void* src, const ObjectMap& map) {
  switch (type.kind) {
    case FieldKind::ObjectRef: {
      auto* target = static_cast<GameObject*>(ResolveHandle(static_cast<const Ref<GameObject>*>(src)->Handle()));
      *static_cast<Ref<GameObject>*>(dst) = Ref<GameObject>(static_cast<GameObject*>(Remap(map, target)));
      break;
    }
    case FieldKind::ComponentRef: {
      // All Ref<T> share one layout, so the copy goes through Ref<Component>.
      auto* target = static_cast<Component*>(ResolveHandle(static_cast<const Ref<Component>*>(src)->Handle()));
      *static_cast<Ref<Component>*>(dst) = Ref<Component>(static_cast<Component*>(Remap(map, target)));
      break;
    }
    case FieldKind::Array: {
      const size_t n = type.arraySize(src);
      type.arrayResize(dst, n);
      for (size_t i = 0; i < n; ++i)
        CopyField(*type.element, type.arrayAt(dst, i), type.arrayAt(const_cast<void*>(src), i), map);
      break;
    }
    case FieldKind::Struct:
      type.copy(dst, src);  // plain members first, then references remapped
      for (const FieldInfo& f : *type.structFields)
        CopyField(*f.type, f.address(dst), f.address(const_cast<void*>(src)), map);
      break;
    default:
      type.copy(dst, src);
      break;
  }
}

struct Pending {
  const Component* original;
  Component* copy;
};

GameObject& CloneTree(Scene& scene, const GameObject& original, Transform* parent, ObjectMap& map,
                      std::vector<Pending>& components) {
  GameObject& copy = scene.CreateObject(original.Name(), parent);
  copy.SetTag(original.Tag());
  copy.SetLayer(original.Layer());
  copy.SetActive(original.ActiveSelf());
  const Transform& ot = original.GetTransform();
  Transform& ct = copy.GetTransform();
  ct.SetLocalPosition(ot.LocalPosition());
  ct.SetLocalRotation(ot.LocalRotation());
  ct.SetLocalScale(ot.LocalScale());
  map[&original] = &copy;
  map[&ot] = &ct;
  const auto& comps = original.Components();
  for (size_t i = 1; i < comps.size(); ++i) {
    const Component& oc = *comps[i];
    if (oc.IsDestroying()) continue;
    const TypeInfo& type = oc.GetType();
    if (!type.create) {
      Log::Error("scene", "cannot copy " + original.Path() + ": component type " + type.name + " cannot be created by name");
      continue;
    }
    Component& cc = copy.AddComponent(type.create());
    cc.SetEnabled(oc.Enabled());
    map[&oc] = &cc;
    components.push_back({&oc, &cc});
  }
  for (const Transform* child : ot.Children())
    if (!child->GetGameObject().IsDestroying()) CloneTree(scene, child->GetGameObject(), &ct, map, components);
  return copy;
}

}  // namespace

GameObject& Scene::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
  BuildScope scope(*this);  // callbacks wait until every field of every copy is set
  ObjectMap map;
  std::vector<Pending> components;
  GameObject& root = CloneTree(*this, original, parent, map, components);
  root.GetTransform().SetPositionAndRotation(position, rotation);
  for (const Pending& p : components)
    for (const FieldInfo* f : p.original->GetType().AllFields())
      CopyField(*f->type, f->address(p.copy), f->address(const_cast<Component*>(p.original)), map);
  return root;
}

}  // namespace engine
