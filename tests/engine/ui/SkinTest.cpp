// Drawn shapes of plain images (rounded rectangles, rings, triangles) and the canvas skin that
// rounds the buttons and panels and gives buttons and titles a font with weight.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "UiFixture.h"
#include "engine/render/SpriteBatch.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiSkin.h"

namespace engine::testing {

namespace {

constexpr float kPi = 3.14159265358979f;

// The area the batch's triangles cover, and whether every corner lies in the box.
struct Cover {
  double area = 0.0;
  bool inside = true;
};
Cover CoverOf(const SpriteBatch& batch, PixelRect box) {
  Cover c;
  const auto& v = batch.Vertices();
  const auto& idx = batch.Indices();
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
    const SpriteVertex &a = v[idx[i]], &b = v[idx[i + 1]], &d = v[idx[i + 2]];
    c.area += std::abs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5;
  }
  for (const SpriteVertex& p : v)
    if (p.x < box.x - 0.01f || p.x > box.x + box.width + 0.01f || p.y < box.y - 0.01f ||
        p.y > box.y + box.height + 0.01f)
      c.inside = false;
  return c;
}

}  // namespace

TEST_F(UiTest, PlainImagesDrawRoundedCornersRingsAndTrianglesInsideTheirRectangle) {
  struct Case {
    const char* name;
    Vector2 size;
    ImageShape shape;
    float corner, ringWidth, arc;
    double area;  // worked out by hand for the true curve; the drawn one is a polygon just inside it
  } cases[] = {
      {"square", {200.f, 100.f}, ImageShape::Rect, 0.f, 0.f, 0.f, 20000.0},
      {"rounded", {200.f, 100.f}, ImageShape::Rect, 20.f, 0.f, 0.f, 20000.0 - (4.0 - kPi) * 400.0},
      {"rounded past half the short side",
       {100.f, 40.f},
       ImageShape::Rect,
       50.f,
       0.f,
       0.f,
       4000.0 - (4.0 - kPi) * 400.0},
      {"three quarters of a ring", {100.f, 100.f}, ImageShape::Ring, 0.f, 10.f, 270.f, kPi * (2500.0 - 1600.0) * 0.75},
      {"a disc", {60.f, 60.f}, ImageShape::Ring, 0.f, 40.f, 360.f, kPi * 900.0},
      {"triangle", {40.f, 30.f}, ImageShape::Triangle, 0.f, 0.f, 0.f, 600.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image& image = AddImage(c.name, {0.f, 0.f}, c.size);
    image.color = {1.f, 1.f, 1.f, 0.5f};
    image.shape = c.shape;
    image.cornerRadius = c.corner;
    image.ringWidth = c.ringWidth;
    image.arcDegrees = c.arc;
    SpriteBatch batch;
    image.Paint(batch, *canvas);
    const Cover cover = CoverOf(batch, {640.f - c.size.x / 2.f, 360.f - c.size.y / 2.f, c.size.x, c.size.y});
    EXPECT_TRUE(cover.inside);
    // No two pieces overlap (a see-through colour would show darker seams) and none is missing.
    EXPECT_NEAR(cover.area, c.area, c.area * 0.01);
    EXPECT_LE(cover.area, c.area + 0.5);
  }
}

TEST_F(UiTest, TheSkinRoundsButtonsAndNamedPanelsAndGivesButtonsAndTitlesWeight) {
  Image* plainButton = nullptr;
  Image* ownCorner = nullptr;
  Image* panel = nullptr;
  Image* backdrop = nullptr;
  TextLabel *onButton = nullptr, *ownFont = nullptr, *title = nullptr, *caption = nullptr;
  UiSkin* skin = nullptr;
  {
    // Built as content is: every field set before anything wakes.
    Scene::BuildScope build(scene);
    auto button = [&](const char* name, Vector2 at) -> Image& {
      Image& image = AddImage(name, at, {200.f, 60.f});
      image.GetGameObject().AddComponent<Button>();
      return image;
    };
    auto label = [&](const char* name, GameObject& parent, float size) -> TextLabel& {
      RectTransform& r = AddRect(name, {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f}, &parent);
      TextLabel& l = r.GetGameObject().AddComponent<TextLabel>();
      l.text = name;
      l.fontSize = size;
      return l;
    };
    plainButton = &button("Play", {0.f, 100.f});
    onButton = &label("PlayLabel", plainButton->GetGameObject(), 28.f);
    ownCorner = &button("Square", {0.f, 0.f});
    ownCorner->cornerRadius = 3.f;
    ownFont = &label("Digits", ownCorner->GetGameObject(), 28.f);
    ownFont->font = "DejaVuSansMono";
    panel = &AddImage("Panel", {0.f, -100.f}, {400.f, 200.f});
    title = &label("Title", panel->GetGameObject(), 60.f);
    caption = &label("Caption", panel->GetGameObject(), 20.f);
    backdrop = &AddImage("Backdrop", {0.f, 0.f}, {1280.f, 720.f});
    skin = &canvas->GetGameObject().AddComponent<UiSkin>();
    skin->panels = {Ref<GameObject>(panel->GetGameObject())};
  }
  EXPECT_EQ(plainButton->cornerRadius, skin->buttonCornerRadius);
  EXPECT_EQ(ownCorner->cornerRadius, 3.f);
  EXPECT_EQ(panel->cornerRadius, skin->panelCornerRadius);
  EXPECT_EQ(backdrop->cornerRadius, 0.f);
  EXPECT_EQ(onButton->font, skin->font);
  EXPECT_EQ(ownFont->font, "DejaVuSansMono");
  EXPECT_EQ(title->font, skin->titleFont);
  EXPECT_EQ(caption->font, "DejaVuSans");

  // A copy made later under the canvas takes the skin when it is applied to it.
  Image& later = AddImage("Later", {300.f, 0.f}, {100.f, 50.f});
  later.GetGameObject().AddComponent<Button>();
  skin->Apply(later.GetGameObject());
  EXPECT_EQ(later.cornerRadius, skin->buttonCornerRadius);
}

}  // namespace engine::testing
