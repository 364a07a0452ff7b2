/*
 * Keeps a drawn element's alpha and its cross-fade, and combines both with colour, tint and canvas
 * group alpha into the colour that is painted. CrossFadeAlpha stores the endpoints and takes the
 * first step, and StepFade adds the time of later frames. Both end in UpdateFade, which works the
 * alpha out afresh from the total elapsed time instead of nudging the last value.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
  t.Field("color", &Graphic::color);
  t.Field("raycastTarget", &Graphic::raycastTarget);
}

RIDGERUN_DEFINE_COMPONENT(Graphic)

void Graphic::Awake() { UiSystem::Attach(*this); }
void Graphic::OnDestroy() { UiSystem::Detach(*this); }

RectTransform* Graphic::Rect() const { return GetGameObject().GetComponent<RectTransform>(); }

void Graphic::SetAlpha(float alpha) {
  m_alpha = std::isfinite(alpha) ? Mathf::Clamp01(alpha) : 1.f;
  m_fading = false;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  alpha = std::isfinite(alpha) ? Mathf::Clamp01(alpha) : 1.f;
  // Negated so that a NaN duration also lands here and sets the alpha at once.
  if (!(duration > 0.f)) {
    SetAlpha(alpha);
    return;
  }
  m_fading = true;
  m_fadeRealtime = ignoreTimeScale;
  m_fadeFrom = m_alpha;
  m_fadeTo = alpha;
  m_fadeDuration = duration;
  m_fadeElapsed = 0.0;
  m_fadeStartFrame = -1;
  // The first step happens at once with this frame's time step.
  if (Scene* s = GetScene()) {
    const Clock& c = s->GetClock();
    m_fadeElapsed = ignoreTimeScale ? c.unscaledDeltaTime : double(c.unscaledDeltaTime) * c.timeScale;
    m_fadeStartFrame = c.frame;
  }
  UpdateFade();
}

void Graphic::StepFade(float scaledDt, float unscaledDt, long long frame) {
  // CrossFadeAlpha has already counted the frame the fade began in; stepping again in it would
  // count that time twice.
  if (!m_fading || frame == m_fadeStartFrame) return;
  m_fadeElapsed += m_fadeRealtime ? unscaledDt : scaledDt;
  UpdateFade();
}

void Graphic::UpdateFade() {
  // Frame times are floats: a fade of 1 s in fifty 0.02 s frames must end on the fiftieth.
  double t = m_fadeDuration > 0.0 ? std::min(m_fadeElapsed / m_fadeDuration, 1.0) : 1.0;
  // 0.02f lies just below 0.02, so fifty of them sum to about 0.99999998; without this snap the
  // fade would need one more frame.
  if (t > 1.0 - 1e-6) t = 1.0;
  m_alpha = Mathf::LerpUnclamped(m_fadeFrom, m_fadeTo, float(t));
  if (t >= 1.0) {
    m_alpha = m_fadeTo;
    m_fading = false;
  }
}

float Graphic::EffectiveAlpha() const {
  // Only the colour and tint product is clamped, so an authored alpha of 2 still draws at 0.5
  // halfway through a fade-out.
  return Mathf::Clamp01(color.a * m_tint.a) * m_alpha * CanvasGroup::GroupAlpha(GetGameObject());
}

Color Graphic::DrawColor() const {
  Color c = color * m_tint;
  c.a = EffectiveAlpha();
  return c;
}

}  // namespace engine
