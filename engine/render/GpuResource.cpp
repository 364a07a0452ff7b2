#include "engine/render/GpuResource.h"

#include <utility>

namespace engine {
namespace {
uint64_t& NextId() {
  static uint64_t next = 1;
  return next;
}
// Never destroyed: resources owned by other statics (the font cache) are freed at exit after
// function-local statics of this file may already be gone.
std::vector<uint64_t>& Released() {
  static auto* ids = new std::vector<uint64_t>();
  return *ids;
}
int& Mirrors() {
  static int mirrors = 0;
  return mirrors;
}
}  // namespace

GpuResource::GpuResource() : m_id(NextId()++) {}
GpuResource::GpuResource(const GpuResource&) : m_id(NextId()++) {}
GpuResource& GpuResource::operator=(const GpuResource&) {
  MarkChanged();
  return *this;
}
GpuResource::~GpuResource() {
  if (Mirrors() > 0) Released().push_back(m_id);
}

std::vector<uint64_t> GpuResource::TakeReleased() { return std::exchange(Released(), {}); }

void GpuResource::BeginMirror() { ++Mirrors(); }

void GpuResource::EndMirror() {
  if (Mirrors() > 0 && --Mirrors() == 0) std::vector<uint64_t>().swap(Released());
}

}  // namespace engine
