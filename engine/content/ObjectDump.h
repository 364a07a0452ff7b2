#pragma once
// Debugging dumps: an object tree written out in the content format.

#include <string>

namespace engine {

class GameObject;

/// Writes the tree under `root` as a template file ({"template": {...}}): every object with its
/// name, tag, layer, active flag and non-default placement, every component with every reflected
/// field. References inside the tree are written as paths from `root`, so the text loads back
/// as an equal tree; references outside it as {"template": ...} for template objects, else as
/// the object's own path; assets by the name the current ResourceStore loaded them under.
std::string DumpObjectTree(const GameObject& root);

}  // namespace engine
