#pragma once
// Opens an outside page (a store page, the maker's social page) in the system's browser and says
// so on the screen, briefly: "Opening <page> in your browser", or "No web browser found" when
// the system has no opener to hand it to. An empty address (an edition without that page) opens
// nothing and says nothing.

#include <string>
#include <string_view>

namespace game {

/// The page as a player would name it: "the Google Play store", "the App Store", "the Amazon
/// Appstore", "the Windows store", else the web address's host ("www.example.com").
std::string PageName(std::string_view address);

/// Opens `address` and puts up the notice. Returns whether it was handed to the opener.
bool OpenPage(const std::string& address);

}  // namespace game
