#pragma once
// A headless scene with one canvas at one pixel per canvas unit on a 1280 x 720 screen, and
// helpers to add elements and to touch the screen.

#include <gtest/gtest.h>

#include <functional>

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::testing {

class UiTest : public ::testing::Test {
protected:
  static constexpr float kFrame = 0.02f;

  UiTest() {
    scene.Input().SetScreenSize({1280.f, 720.f});
    GameObject& root = scene.CreateObject("Canvas");
    canvas = &root.AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    root.AddComponent<RectTransform>();
  }

  /// An element under `parent` (the canvas when null), placed by anchors, pivot, position, size.
  RectTransform& AddRect(const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 position,
                         Vector2 size, GameObject* parent = nullptr) {
    return CreateRect(parent ? *parent : canvas->GetGameObject(), name, {anchorMin, anchorMax, pivot, position, size});
  }
  /// A centred image of `size` at `position` from the screen centre.
  Image& AddImage(const char* name, Vector2 position, Vector2 size, GameObject* parent = nullptr) {
    RectTransform& r = AddRect(name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size, parent);
    return r.GetGameObject().AddComponent<Image>();
  }

  /// Runs one frame and calls `fn` during it (from a behaviour's update), as game code would.
  void FrameDoing(std::function<void()> fn);

  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.RunFrame(kFrame);
  }
  void Queue(InputEvent::Type type, int id, Vector2 p) { scene.Input().Queue({type, Key::None, id, p}); }

  Scene scene;
  Canvas* canvas = nullptr;
};

}  // namespace engine::testing
