// The split of the resident set that the memory benchmark reports: which mappings of
// /proc/self/smaps belong to the software GL driver, which hold no file, which are the game's.

#include <gtest/gtest.h>

#include "app/MemoryUse.h"

namespace {

// Checks how a process's resident memory is divided by the owner of each mapping. One test puts
// single paths to the driver predicate, the next gives the parser a fixed smaps text and compares
// exact totals, and the last reads the running test process, where only loose bounds can hold.
// smaps counts in kB and the results are in bytes, so expected figures are multiplied by 1024.
constexpr double kKb = 1024.0;

TEST(MemoryUse, DriverLibrariesAreTheGlStackOnly) {
  struct Case {
    const char* path;
    bool driver;
  };
  // The near misses guard against loose matching: a path with "/dev/" but not "/dev/dri/", and
  // libglib beside libglapi, must both stay out.
  const Case cases[] = {
      {"/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0.0.0", true},
      {"/usr/lib/x86_64-linux-gnu/libEGL_mesa.so.0.0.0", true},
      {"/usr/lib/x86_64-linux-gnu/libgallium-24.2.8-1~bpo12+1.so", true},
      {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", true},
      {"/usr/lib/x86_64-linux-gnu/libLLVM-15.so.1", true},
      {"/usr/lib/x86_64-linux-gnu/libglapi.so.0.0.0", true},
      {"/dev/dri/renderD128", true},
      {"/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0.2600.5", false},
      {"/usr/lib/x86_64-linux-gnu/libopenal.so.1.19.1", false},
      {"/usr/lib/x86_64-linux-gnu/libBulletDynamics.so.3.24", false},
      {"/work/build/dev/ridgerun", false},
      {"/usr/lib/x86_64-linux-gnu/libglib-2.0.so.0", false},  // "libgl" in lower case is not GL
  };
  for (const Case& c : cases) EXPECT_EQ(ridgerun::IsDriverLibrary(c.path), c.driver) << c.path;
}

TEST(MemoryUse, ResidentSetSplitsByMappingOwner) {
  // Header lines as the kernel writes them (the path column padded with spaces), then fields.
  const char* smaps =
      "55d0c0a00000-55d0c0c00000 r-xp 00000000 08:01 1234                       /work/build/ridgerun\n"
      "Size:               2048 kB\n"
      "Rss:                1000 kB\n"
      "Pss:                1000 kB\n"
      "55d0c1000000-55d0c2000000 rw-p 00000000 00:00 0                          [heap]\n"
      "Rss:                3000 kB\n"
      "7f0000000000-7f0000400000 rw-p 00000000 00:00 0 \n"
      "Rss:                 500 kB\n"
      "7f1000000000-7f1002000000 r-xp 00000000 08:01 99   /usr/lib/x86_64-linux-gnu/libgallium-24.2.so\n"
      "Rss:               20000 kB\n"
      "Private_Dirty:       100 kB\n"
      "7f2000000000-7f2000100000 rw-s 10000000 00:05 7                          /dev/dri/renderD128\n"
      "Rss:                  64 kB\n"
      "7f3000000000-7f3000100000 r--p 00000000 08:01 42                         /usr/share/fonts/x.ttf\n"
      "Rss:                  36 kB\n"
      "7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0                          [stack]\n"
      "Rss:                 132 kB\n"
      "VmFlags: rd wr mr mw me gd ac\n";
  const ridgerun::ResidentShare s = ridgerun::ReadResidentShare(smaps);
  // Only the Rss fields add up, to 24732 kB; taking in Size, Pss or Private_Dirty as well would
  // raise the sum.
  EXPECT_DOUBLE_EQ(s.total, (1000 + 3000 + 500 + 20000 + 64 + 36 + 132) * kKb);
  EXPECT_DOUBLE_EQ(s.driverFiles, (20000 + 64) * kKb);
  // The mapping without a path counts here along with [heap] and [stack], 3632 kB. With 20064 kB
  // of driver and 1036 kB of other files that makes 24732 again, so each mapping lands in exactly
  // one share.
  EXPECT_DOUBLE_EQ(s.anonymous, (3000 + 500 + 132) * kKb);
  EXPECT_DOUBLE_EQ(s.otherFiles, (1000 + 36) * kKb);
  // Empty text gives a zero total, not an error.
  EXPECT_DOUBLE_EQ(ridgerun::ReadResidentShare("").total, 0.0);
}

TEST(MemoryUse, OwnProcessIsReadable) {
  const ridgerun::ResidentShare own = ridgerun::OwnResidentShare();
  EXPECT_GT(own.total, 0.0);
  EXPECT_GT(ridgerun::ResidentBytes(), 0.0);
  // The factor of one half leaves room for the two figures not agreeing exactly.
  EXPECT_GE(ridgerun::PeakResidentBytes(), ridgerun::ResidentBytes() * 0.5);
  EXPECT_GT(ridgerun::HeapInUseBytes(), 0.0);
}

}  // namespace
