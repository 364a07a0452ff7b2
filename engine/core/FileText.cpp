/*
 * Reads whole files and streams into a string under a byte limit, and words sizes and quoted input
 * for error messages. Both readers take pieces of up to 64 KB and test the limit before appending
 * each one, so the text never grows past it. Failures come back as false plus a one-line reason,
 * with the size wording built by TooLarge from ByteSize.
 */
#include "engine/core/FileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

// A count not above the limit means the true size is unknown: TooLarge(0, 1024) gives "it holds
// more than 1.0 KB; at most 1.0 KB is read".
std::string TooLarge(unsigned long long bytes, size_t maxBytes) {
  return "it holds " + (bytes > maxBytes ? ByteSize(bytes) : "more than " + ByteSize(maxBytes)) + "; at most " +
         ByteSize(maxBytes) + " is read";
}

}  // namespace

std::string ByteSize(unsigned long long bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  const char* units[] = {"KB", "MB", "GB", "TB"};
  double v = static_cast<double>(bytes) / 1024.0;
  size_t u = 0;
  // 1536 bytes stop at once as 1.5 KB; the bound on u keeps sizes beyond the last unit in TB.
  while (v >= 1024.0 && u + 1 < std::size(units)) {
    v /= 1024.0;
    ++u;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f %s", v, units[u]);
  return buf;
}

std::string ShortQuote(std::string_view text, size_t maxChars) {
  size_t cut = text.size();
  if (text.size() > maxChars) {
    // Cut before a UTF-8 continuation byte's lead so the quote stays valid text.
    cut = maxChars;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  }
  // Control bytes (a terminal's escape sequences among them) are shown, never sent as they are.
  std::string out;
  for (const char c : text.substr(0, cut)) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      static const char* hex = "0123456789ABCDEF";
      out += "\\x";
      // High four bits first, then the low four: the escape byte 0x1B comes out as the four
      // characters \x1B.
      out += hex[b >> 4];
      out += hex[b & 15];
    } else {
      out += c;
    }
  }
  if (cut < text.size()) out += "... (" + std::to_string(text.size()) + " characters)";
  return out;
}

bool ReadFileText(const std::string& path, size_t maxBytes, std::string& text, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot read it: ") + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = std::string("cannot read it: ") + std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = "it is a folder, not a file";
    ::close(fd);
    return false;
  }
  if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > maxBytes) {
    error = TooLarge(static_cast<unsigned long long>(st.st_size), maxBytes);
    ::close(fd);
    return false;
  }
  // Pipes and devices have no size up front: read, and stop one byte past the limit.
  text.clear();
  if (S_ISREG(st.st_mode)) text.reserve(static_cast<size_t>(st.st_size));
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal broke off the read before any data came, so try again.
      if (errno == EINTR) continue;
      error = std::string("cannot read it: ") + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    // Regular files need this too, since one may grow after fstat; exactly maxBytes bytes still
    // pass.
    if (text.size() + static_cast<size_t>(n) > maxBytes) {
      error = TooLarge(0, maxBytes);
      ::close(fd);
      text.clear();
      return false;
    }
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool ReadStreamText(std::istream& in, size_t maxBytes, std::string& text, std::string& error) {
  text.clear();
  char buf[64 * 1024];
  while (in) {
    in.read(buf, sizeof buf);
    const auto n = static_cast<size_t>(in.gcount());
    if (text.size() + n > maxBytes) {
      error = TooLarge(0, maxBytes);
      text.clear();
      return false;
    }
    text.append(buf, n);
  }
  // Reaching the end inside a read sets failbit along with eofbit, so only badbit marks a real
  // failure; that last short piece was already appended through gcount.
  if (in.bad()) {
    error = "cannot read it";
    return false;
  }
  return true;
}

}  // namespace engine
