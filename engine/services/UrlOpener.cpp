#include "engine/services/UrlOpener.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {
namespace {

constexpr std::string_view kTag = "services";

// Page schemes the game's buttons use: the web, and the store apps' own link schemes.
constexpr std::array<std::string_view, 8> kAllowedSchemes = {"http",      "https", "market",           "amzn",
                                                             "itms-apps", "itms",  "ms-windows-store", "zune"};

#ifdef __APPLE__
constexpr const char* kOpenerProgram = "open";
#else
constexpr const char* kOpenerProgram = "xdg-open";
#endif

struct OpenerState {
  UrlOpenMode mode = UrlOpenMode::System;
  std::string last;
  std::vector<pid_t> running;  // openers started and not yet collected
};

OpenerState& State() {
  static OpenerState state;
  return state;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSchemeChar(char c, bool first) {
  const char l = Lower(c);
  if (l >= 'a' && l <= 'z') return true;
  return !first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
}

// Full path of an executable found on PATH at the time of the call, or empty. Empty entries
// (a leading, trailing or doubled ':') are skipped: taken as the working folder, as a shell
// would, they let whatever lies in the folder the game was started from act as the opener.
std::string FindOnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const size_t colon = dirs.find(':');
    const std::string dir(dirs.substr(0, colon));
    std::string candidate = dir + "/" + std::string(program);
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return {};
    dirs.remove_prefix(colon + 1);
  }
}

// Collects the openers that have exited, so that none is left behind as a zombie.
void ReapOpeners(std::vector<pid_t>& running) {
  std::erase_if(running, [](pid_t pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno != EINTR);
  });
}

// Starts `program url` as a child of the game and returns at once: the caller never waits for the
// page. The child is remembered and collected once it has exited (at the next open, or by
// WaitForOpeners).
bool Launch(const std::string& program, const std::string& url, std::vector<pid_t>& running) {
  std::string arg0 = program;
  std::string arg1 = url;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  const long maxFd = sysconf(_SC_OPEN_MAX);
  const int lastFd = maxFd > 0 && maxFd < 65536 ? static_cast<int>(maxFd) : 65536;

  ReapOpeners(running);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // Only async-signal-safe calls from here on: this process copies a multithreaded one. The
    // opener inherits nothing of the game but the standard streams.
#ifndef __EMSCRIPTEN__
    if (close_range(3, ~0u, 0) != 0)
#endif
      for (int fd = 3; fd < lastFd; ++fd) close(fd);
    execv(argv[0], argv);
    _exit(127);
  }
  running.push_back(child);
  return true;
}

}  // namespace

bool UrlOpener::IsAllowed(std::string_view url) {
  if (url.empty() || url.size() > kMaxUrlBytes) return false;
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;  // spaces and control characters
  }
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    if (!IsSchemeChar(url[i], i == 0)) return false;
    scheme += Lower(url[i]);
  }
  bool known = false;
  for (std::string_view allowed : kAllowedSchemes) known = known || scheme == allowed;
  if (!known) return false;
  const std::string_view rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") return rest.size() > 2 && rest.substr(0, 2) == "//" && rest[2] != '/';
  return !rest.empty();
}

bool UrlOpener::Open(std::string_view url) {
  OpenerState& s = State();
  const std::string text(url);
  if (!IsAllowed(url)) {
    // Shown cut short: a refused address may be long or hold control characters.
    std::string shown;
    for (char c : url.substr(0, 200)) shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    Log::Warning(kTag, "refused to open '" + shown + "': only http, https and store-app addresses are opened");
    return false;
  }
  s.last = text;
  if (s.mode == UrlOpenMode::Record) {
    Log::Write(LogLevel::Info, "[services] open URL " + text);
    return true;
  }
#ifdef __EMSCRIPTEN__
  // In a page the browser opens the address, in a new tab that cannot reach back into the game.
  Log::Write(LogLevel::Info, "[services] open URL " + text);
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, text.c_str());
  return true;
#endif
  const std::string program = FindOnPath(kOpenerProgram);
  if (program.empty()) {
    Log::Warning(kTag, std::string("cannot open ") + text + ": no " + kOpenerProgram + " program on PATH");
    return false;
  }
  Log::Write(LogLevel::Info, "[services] open URL " + text);
  if (!Launch(program, text, s.running)) {
    Log::Warning(kTag, "cannot open " + text + ": " + program + " could not be started");
    return false;
  }
  return true;
}

void UrlOpener::SetMode(UrlOpenMode mode) { State().mode = mode; }
UrlOpenMode UrlOpener::Mode() { return State().mode; }
const std::string& UrlOpener::LastOpened() { return State().last; }

int UrlOpener::WaitForOpeners() {
  std::vector<pid_t>& running = State().running;
  int failed = 0;
  for (pid_t pid : running) {
    int status = 0;
    pid_t r = 0;
    while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {}
    if (r == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) ++failed;
  }
  running.clear();
  return failed;
}

}  // namespace engine
