#pragma once
// The medal discs drawn beside the finish screen's time and beside each level button's caption.
// They leave the texts alone: each only shows, hides and tints its disc image.

#include <optional>

#include "engine/scene/Behaviour.h"
#include "engine/ui/Image.h"
#include "game/flow/ParTimes.h"

namespace game {

/// On the finish screen: while it is shown, `_Disc` shows the medal of the run just ridden (the
/// flow controller's run timer against the level's par), hidden when it earns none.
class FinishMedal : public engine::Behaviour {
  RIDGERUN_COMPONENT(FinishMedal, engine::Behaviour)

public:
  engine::Ref<engine::Image> _Disc;

  static void Reflect(engine::TypeBuilder<FinishMedal>& t);
  void Update() override;

  /// The medal on show (None while hidden), for the trace and tests.
  Medal Shown() const { return m_medal; }

private:
  Medal m_medal = Medal::None;
};

/// On a level button, beside its LevelButtonScript: `_Disc` shows the medal of the level's
/// stored best time ("best" + N) once the button is numbered; none while the level is locked,
/// has no best time or no par.
class LevelButtonMedal : public engine::Behaviour {
  RIDGERUN_COMPONENT(LevelButtonMedal, engine::Behaviour)

public:
  engine::Ref<engine::Image> _Disc;

  static void Reflect(engine::TypeBuilder<LevelButtonMedal>& t);
  void Update() override;

  Medal Shown() const { return m_medal; }

private:
  int m_level = 0;  // the level the medal was worked out for; the button is numbered once
  Medal m_medal = Medal::None;
};

/// Shows `disc` tinted for `medal`, or hides it for none.
void ShowMedal(engine::Image* disc, Medal medal);

}  // namespace game
