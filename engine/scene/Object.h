#pragma once
// Identity of engine objects (game objects and components) and the handles that refer to them.
// A handle is a {slot, generation} pair: once its object is gone the slot's generation moves on
// and every handle to it reads as absent. Main thread only.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

struct ObjectHandle {
  uint32_t slot = 0;  ///< 0 is never used, so a default handle is absent
  uint32_t generation = 0;
  constexpr bool operator==(const ObjectHandle&) const = default;
};

class Object {
public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  ObjectHandle Handle() const { return m_handle; }

protected:
  Object();

private:
  ObjectHandle m_handle;
};

/// The live object behind a handle, or nullptr once it has been destroyed.
Object* ResolveHandle(ObjectHandle handle);

/// A weak reference to a game object or component. Tests false once the object is destroyed;
/// never keeps it alive. Cheap to copy; compare by identity.
template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {
    if (object) m_handle = static_cast<const Object*>(object)->Handle();
  }
  Ref(T& object) : Ref(&object) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  /// The object, or nullptr when absent.
  T* Get() const {
    Object* o = ResolveHandle(m_handle);
    return o ? static_cast<T*>(o) : nullptr;
  }
  explicit operator bool() const { return ResolveHandle(m_handle) != nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  ObjectHandle Handle() const { return m_handle; }
  void Reset() { m_handle = {}; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

private:
  ObjectHandle m_handle;
};

}  // namespace engine
