/*
 * Gives each object a slot in one shared table and resolves a handle only while its generation
 * matches the slot's. Slots are reused after destruction, so the slot number alone does not
 * identify an object.
 */
#include "engine/scene/Object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

struct HandleTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 stays empty
  std::vector<uint32_t> free;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

}  // namespace

Object::Object() {
  HandleTable& t = Table();
  uint32_t slot;
  if (!t.free.empty()) {
    slot = t.free.back();
    t.free.pop_back();
  } else {
    slot = static_cast<uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  t.slots[slot].object = this;
  m_handle = {slot, t.slots[slot].generation};
}

Object::~Object() {
  HandleTable& t = Table();
  Slot& s = t.slots[m_handle.slot];
  s.object = nullptr;
  // A handle {5, 1} stops matching here, even after a new object takes slot 5 as {5, 2}.
  ++s.generation;
  t.free.push_back(m_handle.slot);
}

Object* ResolveHandle(ObjectHandle handle) {
  const HandleTable& t = Table();
  if (handle.slot == 0 || handle.slot >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[handle.slot];
  return s.generation == handle.generation ? s.object : nullptr;
}

}  // namespace engine
