// Built as engine/physics code by the Layers tests: a path that climbs out of its folder to
// reach a game header must fail the build. (The compiler alone would find it: a quoted include
// is looked up beside the including file first, and from a folder two deep "../../" is the top
// of the tree.)
#include "../../game/progress/ProgressKeys.h"

int LayerProbeClimb() { return 0; }
