#pragma once
// The progress-store key names live in game/progress, below the flow, because the ghost and the
// course objects write them too; this header keeps the flow's include working.
#include "game/progress/ProgressKeys.h"
