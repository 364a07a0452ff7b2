// Built as engine code by the Layers tests: an engine header is found.
#include "engine/scene/Scene.h"

int LayerProbeEngine() { return 0; }
