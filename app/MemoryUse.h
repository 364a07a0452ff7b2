#pragma once
// How much memory the process holds, as the soak run and the memory benchmark sample it: the
// resident set, its peak, the heap in use, and the share of the resident set that belongs to the
// software GL driver (read from /proc/self/smaps).

#include <string>
#include <string_view>

namespace ridgerun {

/// Hands memory the allocator keeps but nobody uses back to the system (glibc's free lists;
/// under the address sanitizer also its quarantine of freed blocks), so that the resident set
/// that follows reflects what is live rather than what the allocator hoards.
void ReleaseFreeMemory();

/// The resident set now, in bytes (from /proc/self/statm); 0 when it cannot be read.
double ResidentBytes();
/// The largest resident set so far, in bytes (VmHWM in /proc/self/status); 0 when unknown.
double PeakResidentBytes();
/// Bytes handed out by the allocator and not yet freed (the sanitizer's count under the address
/// sanitizer, glibc's otherwise).
double HeapInUseBytes();

/// True for a mapping of the software GL stack: the GL, EGL and GLX dispatch libraries, Mesa's
/// drivers (gallium, llvmpipe, softpipe, swrast, the *_dri.so modules, glapi, gbm, drm) and the
/// LLVM library llvmpipe compiles its shaders with. `path` is the mapping's file name.
bool IsDriverLibrary(std::string_view path);

/// The resident set split by where it comes from, in bytes.
struct ResidentShare {
  double total = 0;        ///< every mapping
  double driverFiles = 0;  ///< the software GL stack's libraries (code and data)
  double anonymous = 0;    ///< mappings without a file: heap, stacks, allocator and driver arenas
  double otherFiles = 0;   ///< every other file: the game, its libraries, fonts and content
};

/// Reads the text of /proc/<pid>/smaps: each mapping's header line, then its "Rss:" line.
ResidentShare ReadResidentShare(std::string_view smaps);
/// The same for this process; all zero when /proc/self/smaps cannot be read.
ResidentShare OwnResidentShare();

/// Bytes as megabytes (2^20) with one decimal, for figures and log lines.
std::string Megabytes(double bytes);

}  // namespace ridgerun
