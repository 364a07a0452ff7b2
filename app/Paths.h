#pragma once
#include <string>

namespace ridgerun {
/// The content folder: $RIDGERUN_CONTENT_DIR when set, else the project's content/ folder.
std::string ContentDir();
}  // namespace ridgerun
