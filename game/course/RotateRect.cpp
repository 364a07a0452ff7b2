/*
 * Looks the rectangle up once, then turns it by a step scaled to the frame's length.
 */
#include "game/course/RotateRect.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"

namespace game {

RIDGERUN_DEFINE_COMPONENT(RotateRect)

void RotateRect::Start() { m_rect = GetGameObject().GetComponent<engine::RectTransform>(); }

void RotateRect::Update() {
  // A frame of 0.02 s turns it by 0.6 degrees.
  if (engine::RectTransform* rect = m_rect.Get())
    rect->Rotate({0.f, 0.f, kDegreesPerSecond * engine::Time::DeltaTime()});
}

}  // namespace game
