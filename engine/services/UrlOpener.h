#pragma once
// Opens web and store pages in the system's browser or store application, by handing the
// address to the desktop's opener program (xdg-open; `open` on macOS) as one argument, never
// through a shell. The opener runs as a child of the game; children that have exited are
// collected at the next open, so none is left behind. Only addresses of known page schemes are handed on: http, https
// and the store-app schemes market (Google Play), amzn (Amazon Appstore), itms-apps and itms (Apple), ms-windows-store
// and zune (Windows stores). Anything else is refused and logged.
//
// In record mode (headless runs and tests) nothing is launched: the address is logged and kept
// as LastOpened. The caller never waits for the page to open. Main thread only.

#include <string>
#include <string_view>

namespace engine {

enum class UrlOpenMode {
  System,  ///< launch the desktop opener (default)
  Record,  ///< only log and remember the address
};

class UrlOpener {
public:
  /// Longest address handed on, in bytes.
  static constexpr size_t kMaxUrlBytes = 4096;

  /// Opens `url`. Returns true when it was accepted and handed on (or recorded); false, with one
  /// log line, when it is refused or the opener could not be started. Nothing is reported on
  /// whether a page actually appeared.
  static bool Open(std::string_view url);
  /// True when `url` has an allowed scheme and no spaces or control characters.
  static bool IsAllowed(std::string_view url);

  /// Chooses between launching the opener and only recording; System until set.
  static void SetMode(UrlOpenMode mode);
  static UrlOpenMode Mode();
  /// The last address accepted by Open in either mode; empty before the first.
  static const std::string& LastOpened();
  /// Waits until every opener started so far has exited and collects them; returns how many of
  /// them failed (exited with a status other than 0, or were killed). For tests and shutdown.
  static int WaitForOpeners();
};

}  // namespace engine
