#pragma once
// Base of the drawn user-interface elements (Image, TextLabel). A graphic has a colour and, apart
// from it, a drawing alpha that cross-fades over time: CrossFadeAlpha(0, 1, false) fades the
// element out over one second of game time. What shows is colour alpha x drawing alpha x the
// alphas of the canvas groups above it. Needs a RectTransform on the same object.

#include "engine/core/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldTypes.h"

namespace engine {

class RectTransform;
class SpriteBatch;
class Canvas;

class Graphic : public Component {
  RIDGERUN_COMPONENT(Graphic, Component)

public:
  Color color = Color::White();
  bool raycastTarget = true;  ///< can be hit by the pointer (and so press buttons)

  static void Reflect(TypeBuilder<Graphic>& t);

  /// The drawing alpha now, 0..1 (1 at creation).
  float GetAlpha() const { return m_alpha; }
  /// Sets the drawing alpha at once and ends any cross-fade.
  void SetAlpha(float alpha);
  /// Fades the drawing alpha from its value now to `alpha` over `duration` seconds of game time
  /// (or of real time with `ignoreTimeScale`). The first step is taken at once with this
  /// frame's time step, the rest once per frame; a duration of 0 or less sets it at once. A new
  /// fade replaces a running one.
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  bool IsFading() const { return m_fading; }
  /// A multiplier of the colour set by a button for its pressed and disabled states.
  void SetTint(Color tint) { m_tint = tint; }
  Color Tint() const { return m_tint; }
  /// The colour drawn: colour x tint, with the alpha EffectiveAlpha().
  Color DrawColor() const;
  /// Colour alpha x tint alpha x drawing alpha x group alphas.
  float EffectiveAlpha() const;
  RectTransform* Rect() const;

  /// Advances a running cross-fade (the UI system calls this once per frame).
  void StepFade(float scaledDt, float unscaledDt, long long frame);
  /// Adds the element's quads to the batch.
  virtual void Paint(SpriteBatch& batch, const Canvas& canvas) = 0;

protected:
  void Awake() override;
  void OnDestroy() override;

private:
  void UpdateFade();
  float m_alpha = 1.f;
  Color m_tint = Color::White();
  bool m_fading = false;
  bool m_fadeRealtime = false;
  float m_fadeFrom = 1.f, m_fadeTo = 1.f;
  double m_fadeDuration = 0.0, m_fadeElapsed = 0.0;
  long long m_fadeStartFrame = -1;
};

}  // namespace engine
