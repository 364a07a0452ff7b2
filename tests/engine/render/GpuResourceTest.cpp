// Freed meshes and textures are reported to the GL backend only while one lives: a headless run,
// which has none, keeps nothing of what it frees (its memory stays flat over thousands of loads).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/render/GpuResource.h"
#include "engine/render/Texture.h"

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

namespace {

TEST(TextureMemory, APictureKeptOnTheGpuOnlyLeavesMainMemoryWhenUploadedAndComesBackAsItWas) {
  engine::Texture t(4, 2, engine::Color{0.f, 0.f, 1.f, 1.f});
  t.SetPixel(1, 1, engine::Color{1.f, 0.f, 0.f, 1.f});
  const std::vector<uint8_t> before = t.Pixels();
  int made = 0;
  t.KeepOnGpuOnly([&made, before] {
    ++made;
    return before;
  });
  const auto version = t.Version();
  t.PixelsUploaded();
  EXPECT_FALSE(t.HoldsPixels());
  EXPECT_EQ(t.Width(), 4);
  EXPECT_EQ(t.GetPixel(1, 1).r, 1.f) << "read again, the picture is made again";
  EXPECT_EQ(made, 1);
  EXPECT_EQ(t.Pixels(), before);
  EXPECT_EQ(t.Version(), version) << "the GPU copy is still the picture: no upload again";
  // New pixels end it: they stay in main memory.
  t.SetPixels(1, 1, {1, 2, 3, 4});
  t.PixelsUploaded();
  EXPECT_TRUE(t.HoldsPixels());
}

// A painting waits until the pixels are needed; a newer one replaces it unpainted.
TEST(TextureMemory, APaintingRunsOnceWhenThePixelsAreReadAndTheLastOneWins) {
  engine::Texture t(2, 2);
  int first = 0, second = 0;
  t.PaintLater([&first](engine::Texture& p) {
    ++first;
    p.SetPixel(0, 0, engine::Color::Black());
  });
  const auto version = t.Version();
  t.PaintLater([&second](engine::Texture& p) {
    ++second;
    p.SetPixel(0, 0, engine::Color{0.f, 1.f, 0.f, 1.f});
  });
  EXPECT_GT(t.Version(), version) << "the GPU copy is known stale at once";
  EXPECT_EQ(first + second, 0);
  EXPECT_EQ(t.GetPixel(0, 0).g, 1.f);
  t.Pixels();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

}  // namespace
