#pragma once
// The interface tree of a scene as JSON, for tests and scripted checks (`--dump-ui`): one entry
// per object at or below a root canvas, shown or hidden, in hierarchy order.

#include <string>

namespace engine {

class Scene;

/// A JSON array of {"path", "active", "text", "colour", "alpha", "button"}: the object's path,
/// whether it is active in the hierarchy, its text label's text (null without one), its label's
/// or image's colour as [r, g, b, a] (null without either), the alpha it is drawn with apart from
/// its colour (the graphic's drawing alpha times the alphas of the canvas groups above it; the
/// groups' alone without a graphic), and whether it holds a button that can be pressed now.
std::string DumpUi(const Scene& scene);

}  // namespace engine
