/*
 * Derives both ends of the guide line from the object's current position, so it follows the
 * marker.
 */
#include "game/camera/StartController.h"

#include "engine/scene/Transform.h"

namespace game {

RIDGERUN_DEFINE_COMPONENT(StartController)

engine::Vector3 StartController::GuideStart() const { return GetTransform().Position(); }

engine::Vector3 StartController::GuideEnd() const { return GuideStart() + engine::Vector3{kGuideLength, 0.f, 0.f}; }

}  // namespace game
