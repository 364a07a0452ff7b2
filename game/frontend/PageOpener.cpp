/*
 * Hands an address to the system's opener and reports the outcome in a notice; PageName turns the
 * address into words for the success message.
 */
#include "game/frontend/PageOpener.h"

#include "engine/services/UrlOpener.h"
#include "engine/ui/Notice.h"

namespace game {
namespace {

// substr clamps its length, so a text shorter than the prefix compares unequal instead of
// throwing.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string PageName(std::string_view address) {
  const size_t colon = address.find(':');
  const std::string_view scheme = colon == std::string_view::npos ? std::string_view{} : address.substr(0, colon);
  std::string_view host;
  // With no colon the whole address is tested and cannot match, so host stays empty and the
  // address is returned as it came.
  if (StartsWith(address.substr(colon == std::string_view::npos ? 0 : colon), "://")) {
    host = address.substr(colon + 3);
    // When no delimiter follows, find_first_of gives npos and substr keeps the whole rest as the
    // host.
    host = host.substr(0, host.find_first_of("/?#"));
  }
  if (scheme == "market" || host == "play.google.com") return "the Google Play store";
  if (scheme == "amzn" || host == "www.amazon.com" || host == "amazon.com") return "the Amazon Appstore";
  if (scheme == "itms-apps" || scheme == "itms" || host == "apps.apple.com" || host == "itunes.apple.com")
    return "the App Store";
  if (scheme == "ms-windows-store" || scheme == "zune") return "the Windows store";
  return host.empty() ? std::string(address) : std::string(host);
}

bool OpenPage(const std::string& address) {
  if (address.empty()) return false;
  // IsAllowed is asked only after Open has failed, to choose the message.
  if (!engine::UrlOpener::Open(address)) {
    engine::Notice::Show(engine::UrlOpener::IsAllowed(address) ? "No web browser found"
                                                               : "That page cannot be opened from the game");
    return false;
  }
  engine::Notice::Show("Opening " + PageName(address) + " in your browser");
  return true;
}

}  // namespace game
