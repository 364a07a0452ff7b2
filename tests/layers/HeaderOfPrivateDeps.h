// The probe of Layers.DepsFollowHeaders (never compiled): a header of a module that includes a
// module it lists only in PRIVATE_DEPS. Every user of this header would fail to find it.
#pragma once

#include "engine/physics/Rigidbody.h"
