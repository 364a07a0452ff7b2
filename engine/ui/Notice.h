#pragma once
// A short message over every screen: one or two lines of light text on a dark panel near the
// bottom of the screen, for a few seconds of real time, then a half-second fade. A new message
// replaces the one shown. It passes the pointer through, so it never takes a press meant for the
// game. Used for what the game tells the player in passing (a hint of the keys on the first
// ride, a page being opened in the browser, a tip about a setting).

#include <string>
#include <string_view>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"

namespace engine {

class CanvasGroup;
class Scene;
class TextLabel;

class Notice : public Behaviour {
  RIDGERUN_COMPONENT(Notice, Behaviour)

public:
  /// The root object's name; the text is at Notice/Panel/Text.
  static constexpr const char* kName = "Notice";
  static constexpr float kFadeSeconds = 0.5f;

  /// Shows `text` in the current scene for `seconds` of real time, then fades it out. Nothing
  /// without a current scene.
  static void Show(std::string_view text, float seconds = 3.f);
  /// Takes the message away at once.
  static void Hide();
  /// The text shown now (fading included), or "" when none.
  static std::string Shown();

protected:
  void Update() override;

private:
  static Notice& Create(Scene& scene);

  float m_left = 0.f;  // seconds of real time before the fade ends
  Ref<CanvasGroup> m_group;
  Ref<TextLabel> m_text;
};

}  // namespace engine
