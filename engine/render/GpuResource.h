#pragma once
// Identity of CPU-side assets (meshes, textures) that the GL backend mirrors on the GPU. Each
// asset takes an id when built and bumps its version when its data changes; when it is freed its
// id goes on a list that the backend drains at the next frame to delete the GL objects.

#include <cstdint>
#include <vector>

namespace engine {

class GpuResource {
public:
  GpuResource();
  GpuResource(const GpuResource& other);
  GpuResource& operator=(const GpuResource& other);
  virtual ~GpuResource();

  uint64_t GpuId() const { return m_id; }
  /// Changes whenever the data the GPU copy was made from changes.
  uint32_t Version() const { return m_version; }
  void MarkChanged() { ++m_version; }

  /// Ids freed since the last call (the backend deletes their GL objects).
  static std::vector<uint64_t> TakeReleased();
  /// A backend that mirrors assets on the GPU begins or ends: freed ids are kept only while one
  /// lives, since without one there is no GPU copy to delete (a headless run would otherwise keep
  /// every id it ever freed). When the last one ends the list is emptied.
  static void BeginMirror();
  static void EndMirror();

private:
  uint64_t m_id;
  uint32_t m_version = 1;
};

}  // namespace engine
