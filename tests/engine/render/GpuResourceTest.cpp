// Freed meshes and textures are reported to the GL backend only while one lives: a headless run,
// which has none, keeps nothing of what it frees (its memory stays flat over thousands of loads).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/render/GpuResource.h"

namespace {

bool Holds(const std::vector<uint64_t>& ids, uint64_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

TEST(GpuResource, FreedIdsAreKeptOnlyWhileABackendMirrorsThem) {
  engine::GpuResource::TakeReleased();
  uint64_t unmirrored = 0, mirrored = 0, afterEnd = 0;
  {
    engine::GpuResource r;
    unmirrored = r.GpuId();
  }
  EXPECT_FALSE(Holds(engine::GpuResource::TakeReleased(), unmirrored)) << "no backend: nothing to delete";

  engine::GpuResource::BeginMirror();
  auto kept = std::make_unique<engine::GpuResource>();
  {
    engine::GpuResource r;
    mirrored = r.GpuId();
  }
  const std::vector<uint64_t> taken = engine::GpuResource::TakeReleased();
  EXPECT_TRUE(Holds(taken, mirrored));
  EXPECT_FALSE(Holds(taken, kept->GpuId())) << "still alive";
  EXPECT_TRUE(engine::GpuResource::TakeReleased().empty()) << "each id is handed over once";
  kept.reset();
  engine::GpuResource::EndMirror();
  EXPECT_TRUE(engine::GpuResource::TakeReleased().empty()) << "the last backend's end drops what it never took";
  {
    engine::GpuResource r;
    afterEnd = r.GpuId();
  }
  EXPECT_FALSE(Holds(engine::GpuResource::TakeReleased(), afterEnd));
  engine::GpuResource::EndMirror();  // an unmatched end changes nothing
  {
    engine::GpuResource r;
    afterEnd = r.GpuId();
  }
  EXPECT_TRUE(engine::GpuResource::TakeReleased().empty());
}

}  // namespace
