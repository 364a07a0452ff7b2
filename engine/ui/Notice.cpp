/*
 * Keeps one reusable message panel per scene, found by its root object's name. Show finds or
 * creates it, switches it on, sets the text and restarts the countdown; Update runs that countdown
 * and fades the group, then switches the object off. Hiding leaves the objects in place, so the
 * active flag, not the label's text, tells whether a message is up.
 */
#include "engine/ui/Notice.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"

namespace engine {

RIDGERUN_DEFINE_COMPONENT(Notice)

namespace {

// Near white on a near-black panel: far above the 4.5:1 that text needs, whatever is behind.
constexpr Color kPanelColour{0.04f, 0.05f, 0.07f, 0.86f};
constexpr Color kTextColour{0.96f, 0.96f, 0.94f, 1.f};

// Gives null both when no object has the name and when the object found carries no Notice.
Notice* Find(Scene& scene) {
  GameObject* root = scene.Find(Notice::kName);
  return root ? root->GetComponent<Notice>() : nullptr;
}

}  // namespace

Notice& Notice::Create(Scene& scene) {
  GameObject& root = scene.CreateObject(Notice::kName);
  auto& canvas = root.AddComponent<Canvas>();
  canvas.referenceResolution = {1280.f, 720.f};
  canvas.sortingOrder = 900;  // over the game's screens, under an advert's card
  auto& group = root.AddComponent<CanvasGroup>();
  group.blocksRaycasts = false;
  group.interactable = false;
  GameObject& panel =
      CreateRect(root, "Panel", {{0.5f, 0.f}, {0.5f, 0.f}, {0.5f, 0.5f}, {0.f, 200.f}, {940.f, 76.f}}).GetGameObject();
  auto& back = panel.AddComponent<Image>();
  back.color = kPanelColour;
  back.cornerRadius = 14.f;
  back.raycastTarget = false;
  GameObject& text =
      CreateRect(panel, "Text", {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {-24.f, -8.f}}).GetGameObject();
  // Anchored to the whole panel with a negative size delta, the text area is 940 - 24 = 916 by 76
  // - 8 = 68 units.
  auto& label = text.AddComponent<TextLabel>();
  label.fontSize = 24.f;
  label.alignment = TextAlignment::MiddleCenter;
  label.color = kTextColour;
  label.raycastTarget = false;
  auto& notice = root.AddComponent<Notice>();
  notice.m_group = &group;
  notice.m_text = &label;
  return notice;
}

void Notice::Show(std::string_view text, float seconds) {
  Scene* scene = Scene::Current();
  if (!scene) return;
  Notice* notice = Find(*scene);
  if (!notice) notice = &Create(*scene);
  notice->GetGameObject().SetActive(true);
  if (notice->m_text) notice->m_text->SetText(std::string(text));
  // The previous message may have ended part-way through its fade, so full opacity is restored.
  if (notice->m_group) notice->m_group->alpha = 1.f;
  // The fade is added to the requested time: 3 seconds gives a countdown of 3.5. Zero or negative
  // seconds still leave the half-second fade.
  notice->m_left = std::max(seconds, 0.f) + kFadeSeconds;
}

void Notice::Hide() {
  Scene* scene = Scene::Current();
  if (Notice* notice = scene ? Find(*scene) : nullptr) notice->GetGameObject().SetActive(false);
}

std::string Notice::Shown() {
  Scene* scene = Scene::Current();
  Notice* notice = scene ? Find(*scene) : nullptr;
  if (!notice || !notice->GetGameObject().ActiveSelf() || !notice->m_text) return "";
  return notice->m_text->GetText();
}

void Notice::Update() {
  // Unscaled time keeps the message running out while game time is slowed or stopped.
  m_left -= Time::UnscaledDeltaTime();
  if (m_left <= 0.f) {
    GetGameObject().SetActive(false);
    return;
  }
  // Above half a second the ratio exceeds 1 and is capped; with 0.25 seconds left the alpha is
  // 0.5.
  if (m_group) m_group->alpha = std::min(1.f, m_left / kFadeSeconds);
}

}  // namespace engine
