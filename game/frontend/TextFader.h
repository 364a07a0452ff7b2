#pragma once
// Makes the text label on its object pulse: it fades out over `_Duration` seconds of game time,
// waits that long, fades back in, waits again, and so on for as long as the object lives.
// Paused game time (time scale 0) stops the fades and the waits.

#include "engine/scene/Behaviour.h"
#include "engine/scene/Routine.h"
#include "engine/ui/TextLabel.h"

namespace game {

class TextFader : public engine::Behaviour {
  RIDGERUN_COMPONENT(TextFader, engine::Behaviour)

public:
  engine::Ref<engine::TextLabel> _Text;  ///< replaced before the first frame by the label on this object
  float _Duration = 1.f;                 ///< seconds of one fade, and of the wait after it

  static void Reflect(engine::TypeBuilder<TextFader>& t);

protected:
  void Start() override;

private:
  engine::Routine Fade();
};

}  // namespace game
