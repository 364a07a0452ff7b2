#pragma once
// One listener of an interface, held while the object that carries it lives. A lower library
// that reports to a higher one owns the interface and a slot; the higher library's component
// implements the interface and sets itself in the slot (game/vehicle/VehicleEvents.h does so).
// Once the carrying object is destroyed the slot reads empty, with no call needed.

#include "engine/scene/Object.h"

namespace engine {

template <class Interface>
class ListenerSlot {
public:
  /// The listener, or nullptr when none is set or its object was destroyed.
  Interface* Get() const { return m_owner ? m_listener : nullptr; }
  /// Makes `listener` the listener while `owner` lives.
  void Set(Interface& listener, Object& owner) {
    m_listener = &listener;
    m_owner = &owner;
  }
  /// Empties the slot if `listener` is the listener.
  void Clear(const Interface& listener) {
    if (m_listener != &listener) return;
    m_listener = nullptr;
    m_owner = nullptr;
  }

private:
  Interface* m_listener = nullptr;
  Ref<Object> m_owner;
};

}  // namespace engine
