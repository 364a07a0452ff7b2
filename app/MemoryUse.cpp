/*
 * Measures the process's memory from two kinds of source: text files under /proc/self and the
 * allocator's own counters. The /proc readers fetch a whole file as text and hand it to small
 * parsers, which turn kilobytes or pages into bytes as doubles. An unreadable file becomes empty
 * text, which the parsers report as zero rather than as an error.
 */
#include "app/MemoryUse.h"

#include <malloc.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RIDGERUN_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// Clang reports the sanitizer through __has_feature and GCC through this macro. If both tests
// hold, the second definition is identical to the first, which the preprocessor allows.
#define RIDGERUN_ASAN 1
#endif
#ifdef RIDGERUN_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace ridgerun {
namespace {

std::string ReadProcFile(const char* path) {
  // A stream that failed to open adds nothing, so the result is an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value in kB of the line "<name>: <N> kB" of a /proc status-like text, in bytes.
double KilobyteField(std::string_view text, std::string_view name) {
  size_t at = 0;
  // A hit counts only at the start of a line and directly before a colon: "Rss" passes over
  // "RssAnon: 8 kB", because an "A" follows it, and the search goes on behind the hit.
  while ((at = text.find(name, at)) != std::string_view::npos) {
    const bool lineStart = at == 0 || text[at - 1] == '\n';
    at += name.size();
    if (!lineStart || at >= text.size() || text[at] != ':') continue;
    double kb = 0;
    for (++at; at < text.size() && (text[at] == ' ' || text[at] == '\t'); ++at) {}
    // For "12 kB" kb goes 1, then 12, and the result is 12288 bytes. The unit is not looked at.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) kb = kb * 10 + (text[at] - '0');
    return kb * 1024.0;
  }
  return 0;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

void ReleaseFreeMemory() {
#ifdef RIDGERUN_ASAN
  __sanitizer_purge_allocator();
#elif defined(__EMSCRIPTEN__)
  // A page's memory only grows: there is nothing to hand back.
#else
  malloc_trim(0);
#endif
}

double ResidentBytes() {
  const std::string statm = ReadProcFile("/proc/self/statm");
  unsigned long size = 0, resident = 0;
  // statm counts pages, and its second number is the resident set: 2500 pages of 4096 bytes make
  // 10240000 bytes.
  if (std::sscanf(statm.c_str(), "%lu %lu", &size, &resident) != 2) return 0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double PeakResidentBytes() { return KilobyteField(ReadProcFile("/proc/self/status"), "VmHWM"); }

double HeapInUseBytes() {
#ifdef RIDGERUN_ASAN
  return static_cast<double>(__sanitizer_get_current_allocated_bytes());
#elif defined(__EMSCRIPTEN__)
  const struct mallinfo info = mallinfo();
  return static_cast<double>(info.uordblks);
#else
  const struct mallinfo2 info = mallinfo2();
  // uordblks leaves out blocks that malloc maps on their own, so hblkhd adds the large ones.
  return static_cast<double>(info.uordblks + info.hblkhd);
#endif
}

bool IsDriverLibrary(std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  static constexpr std::array<std::string_view, 11> kPrefixes = {"libGL",  "libEGL",        "libgallium",  "libglapi",
                                                                 "libgbm", "libdrm",        "libLLVM",     "libOpenGL",
                                                                 "swrast", "libvulkan_lvp", "libxatracker"};
  for (std::string_view p : kPrefixes)
    if (name.substr(0, p.size()) == p) return true;
  return Contains(name, "_dri.so") || Contains(name, "llvmpipe") || Contains(name, "softpipe") ||
         Contains(path, "/dri/");
}

ResidentShare ReadResidentShare(std::string_view smaps) {
  ResidentShare share;
  enum class Kind { Anonymous, Driver, Other } kind = Kind::Anonymous;
  size_t start = 0;
  while (start < smaps.size()) {
    size_t end = smaps.find('\n', start);
    if (end == std::string_view::npos) end = smaps.size();
    const std::string_view line = smaps.substr(start, end - start);
    start = end + 1;
    // A mapping's header begins with its address range "lo-hi"; its fields are "Name: value".
    const size_t dash = line.find('-');
    const size_t space = line.find(' ');
    // In "7f00-7f10 r-xp" the dash comes before the first space, while a field such as "Rss:   12
    // kB" has no dash there. The kind chosen here holds for the field lines up to the next header.
    if (dash != std::string_view::npos && space != std::string_view::npos && dash < space) {
      // Fields: range, permissions, offset, device, inode, then the path (absent: anonymous).
      size_t at = space;
      for (int field = 0; field < 4 && at != std::string_view::npos; ++field) {
        at = line.find_first_not_of(' ', at);
        at = at == std::string_view::npos ? at : line.find(' ', at);
      }
      const size_t pathAt = at == std::string_view::npos ? at : line.find_first_not_of(' ', at);
      const std::string_view path = pathAt == std::string_view::npos ? std::string_view{} : line.substr(pathAt);
      // "[heap]", "[stack]", "[anon:...]" and the like hold no file.
      kind = path.empty() || path[0] == '[' ? Kind::Anonymous : IsDriverLibrary(path) ? Kind::Driver : Kind::Other;
      continue;
    }
    if (line.substr(0, 4) != "Rss:") continue;
    const double bytes = KilobyteField(line, "Rss");
    // The same amount goes into the total and into exactly one share, so the three shares add up
    // to the total.
    share.total += bytes;
    (kind == Kind::Driver ? share.driverFiles : kind == Kind::Other ? share.otherFiles : share.anonymous) += bytes;
  }
  return share;
}

ResidentShare OwnResidentShare() { return ReadResidentShare(ReadProcFile("/proc/self/smaps")); }

std::string Megabytes(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", bytes / (1024.0 * 1024.0));
  return text;
}

}  // namespace ridgerun
