#pragma once
#include <string>

namespace ridgerun {
/// The content folder: $RIDGERUN_CONTENT_DIR when set, else the project's content/ folder.
std::string ContentDir();
/// The folder of the tests' scripted rides (tests/game/rides of the project).
std::string RidesDir();
/// A window system is there to open a window on (X11 or Wayland).
bool HasDisplay();
}  // namespace ridgerun
