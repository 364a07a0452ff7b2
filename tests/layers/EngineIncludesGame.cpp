// Built as engine code by the Layers tests: a game header must not be found, because the engine
// sits below the game and links none of its libraries.
#include "game/flow/MenuManager.h"

int LayerProbeGame() { return 0; }
