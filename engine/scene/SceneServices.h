#pragma once
// The services one scene hands to its components: the progress store, the content, the one flow
// controller, the vehicle, the reports a lower module makes upward. Whoever owns the scene (the
// game session, a test) or a component that exists once per scene publishes a service here, and
// components find it through their own scene, so two scenes side by side in one program share
// nothing. One service per type.
//
//   scene.Services().Provide(store);                 // lives at least as long as the scene
//   scene.Services().Publish<VehicleEvents>(*this, *this);  // valid while the object lives
//   Store* store = scene.Services().Find<Store>();
//   FinishState& state = scene.Services().Own<FinishState>();  // state the scene keeps
//
// Main thread only.

#include <memory>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

class SceneServices {
public:
  SceneServices() = default;
  SceneServices(const SceneServices&) = delete;
  SceneServices& operator=(const SceneServices&) = delete;

  /// Hands `service` to the scene's components; the caller keeps it alive as long as the scene,
  /// or passes `alive`, a token that expires when the service goes (it then reads absent).
  template <class T>
  void Provide(T& service, const std::weak_ptr<const void>& alive = {}) {
    Put(Key<T>(), &service, nullptr, alive, !alive.expired());
  }
  /// Hands `service` out while `owner` lives: once the owner is destroyed it reads absent.
  template <class T>
  void Publish(T& service, Object& owner) {
    Put(Key<T>(), &service, &owner, {}, false);
  }
  /// Takes the service back if it is `service`.
  template <class T>
  void Withdraw(const T& service) {
    for (Entry& e : m_entries)
      if (e.key == Key<T>() && e.service == &service) e = Entry{e.key, nullptr, {}, false, {}, false};
  }
  /// The service of type T, or nullptr when none was handed out or its owner is gone.
  template <class T>
  T* Find() const {
    for (const Entry& e : m_entries)
      if (e.key == Key<T>()) return e.Live() ? static_cast<T*>(e.service) : nullptr;
    return nullptr;
  }
  /// State of type T that the scene itself keeps, made (default-constructed) on first use and
  /// freed with the scene.
  template <class T>
  T& Own() {
    if (T* t = Find<T>()) return *t;
    auto owned = std::make_unique<Holder<T>>();
    T& t = owned->value;
    m_owned.push_back(std::move(owned));
    Put(Key<T>(), &t, nullptr, {}, false);
    return t;
  }

private:
  using TypeKey = const void*;
  template <class T>
  struct KeyOf {
    static constexpr char id = 0;
  };
  template <class T>
  static TypeKey Key() {
    return &KeyOf<T>::id;
  }
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder final : HolderBase {
    T value{};
  };
  struct Entry {
    TypeKey key;
    void* service;
    Ref<Object> owner;
    bool hasOwner;
    std::weak_ptr<const void> alive;
    bool hasAlive;

    bool Live() const { return (!hasOwner || owner) && (!hasAlive || !alive.expired()); }
  };

  void Put(TypeKey key, void* service, Object* owner, const std::weak_ptr<const void>& alive, bool hasAlive) {
    Entry entry{key, service, Ref<Object>(owner), owner != nullptr, alive, hasAlive};
    for (Entry& e : m_entries)
      if (e.key == key) {
        e = entry;
        return;
      }
    m_entries.push_back(entry);
  }

  std::vector<Entry> m_entries;
  std::vector<std::unique_ptr<HolderBase>> m_owned;
};

}  // namespace engine
