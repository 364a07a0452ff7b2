#pragma once
// The level designer's start marker. It does nothing while the game runs; it marks where a
// course begins and offers the guide line that editing tools draw from it: 500 m along +x, the
// direction in which every course is laid out, in red.

#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/scene/Behaviour.h"

namespace game {

class StartController : public engine::Behaviour {
  RIDGERUN_COMPONENT(StartController, engine::Behaviour)

public:
  /// Length of the guide line, metres along +x.
  static constexpr float kGuideLength = 500.f;
  /// Colour the guide line is drawn in.
  static constexpr engine::Color kGuideColor{1.f, 0.f, 0.f, 1.f};

  StartController() = default;

  /// World start and end of the guide line: the marker's position and 500 m further along +x.
  engine::Vector3 GuideStart() const;
  engine::Vector3 GuideEnd() const;
};

}  // namespace game
