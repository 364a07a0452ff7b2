/*
 * Checks where rectangles land on the screen and how label text is split into lines. Layout is
 * given in canvas units with y up, but ScreenCorners answers in pixels with y down, so the
 * expected values below are flipped vertically. Of the corners, index 0 is the rectangle's own top
 * left and index 2 its bottom right; they keep that meaning when it is rotated. The text tests
 * measure with the default font and check limits and content, not exact break positions.
 */
#include "UiFixture.h"
#include "engine/ui/TextLabel.h"

namespace engine {
namespace {

using Layout = testing::UiTest;

void ExpectCorner(Vector2 actual, Vector2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f);
  EXPECT_NEAR(actual.y, expected.y, 0.01f);
}

TEST_F(Layout, AnchorsPivotAndSizePlaceTheRectangleOnTheScreen) {
  struct Case {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, position, size;
    Vector2 topLeft, bottomRight;  // screen pixels, top-left origin
  };
  // Size is added to the span between the anchors: stretched over 1280 x 720 with {-40, -20}, the
  // rectangle is 1240 x 700, which leaves margins of 20 and 10. When the anchors coincide, size is
  // the full extent. The top-right case puts its pivot 5 units in from the corner, so it ends at x
  // 1275 and starts at 1175.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {540, 310}, {740, 410}},
      {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 650}, {110, 700}},
      {"top-right, pivot at its top-right", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {100, 40}, {1175, 5}, {1275, 45}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10}, {1260, 710}},
      {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}, {0, 0}, {1280, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RectTransform& r = AddRect(c.what, c.anchorMin, c.anchorMax, c.pivot, c.position, c.size);
    const auto corners = r.ScreenCorners();
    ExpectCorner(corners[0], c.topLeft);
    ExpectCorner(corners[2], c.bottomRight);
  }
}

TEST_F(Layout, ChildRectanglesAreAnchoredInTheirParent) {
  RectTransform& panel = AddRect("Panel", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 200});
  // Anchor and pivot are both the lower-right corner, so the child sits inside the panel's
  // lower-right corner, not the screen's.
  RectTransform& child = AddRect("Child", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {50, 50}, &panel.GetGameObject());
  const auto c = child.ScreenCorners();
  ExpectCorner(c[0], {450, 570});  // panel spans x 100..500, y (from top) 420..620
  ExpectCorner(c[2], {500, 620});
}

TEST_F(Layout, ScaleWithScreenSizeKeepsTheReferenceLayout) {
  canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  canvas->referenceResolution = {1280, 720};
  scene.Input().SetScreenSize({2560, 1440});
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2.f);
  RectTransform& r = AddRect("Box", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 100});
  // The box's top is 10 + 100 = 110 units above the bottom, or 220 pixels at scale 2, and 1440 -
  // 220 = 1220.
  ExpectCorner(r.ScreenCorners()[0], {20, 1220});
  // A wider screen at match 0.5: the geometric mean of the two ratios.
  scene.Input().SetScreenSize({2560, 720});
  EXPECT_NEAR(canvas->ScaleFactor(), std::sqrt(2.f), 1e-5f);
}

TEST_F(Layout, ExpandFitsTheWholeReferenceLayoutOnEveryShapeAndShrinkFillsTheScreen) {
  canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  canvas->referenceResolution = {1280, 720};
  struct Case {
    Vector2 screen;
    float expand, shrink;
  };
  // Expand takes the smaller of the two ratios and Shrink the larger. For 2400 x 1080 these are
  // 1080 / 720 = 1.5 and 2400 / 1280 = 1.875.
  const Case cases[] = {
      {{2400, 1080}, 1.5f, 1.875f},          // a long phone: the layout gains width
      {{2048, 1536}, 1.6f, 1536.f / 720.f},  // a 4:3 tablet: it gains height
      {{1280, 720}, 1.f, 1.f},
  };
  for (const Case& c : cases) {
    scene.Input().SetScreenSize(c.screen);
    canvas->screenMatchMode = CanvasMatchMode::Expand;
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), c.expand);
    // Canvas size is the screen divided by the scale, so 2048 x 1536 at 1.6 gives 1280 x 960. The
    // small margin allows for float rounding on the side that fits exactly.
    EXPECT_GE(canvas->CanvasSize().x, 1280.f - 1e-3f);
    EXPECT_GE(canvas->CanvasSize().y, 720.f - 1e-3f);
    canvas->screenMatchMode = CanvasMatchMode::Shrink;
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), c.shrink);
  }
}

TEST_F(Layout, RotatingAboutZSpinsTheRectangleAboutItsPivot) {
  RectTransform& r = AddRect("Spinner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
  // 30 degrees per second for 3 s, as a spinning image does.
  for (int i = 0; i < 150; ++i) r.Rotate({0.f, 0.f, 30.f * kFrame});
  // 150 steps of 0.6 degrees. The tolerance covers the rounding that adds up over so many small
  // turns.
  EXPECT_NEAR(r.RotationZ(), 90.f, 0.01f);
  const auto c = r.ScreenCorners();
  // Turned a quarter counter-clockwise: the top-left corner is now at the bottom-left.
  ExpectCorner(c[0], {590, 460});
  // The 200 x 100 rectangle now stands upright around (640, 360), covering x 590 to 690 and y 260
  // to 460.
  ExpectCorner(c[2], {690, 260});
  EXPECT_TRUE(r.ContainsScreenPoint({640, 440}));   // inside the turned rectangle
  EXPECT_FALSE(r.ContainsScreenPoint({730, 360}));  // inside the unturned one only
}

TEST_F(Layout, TextBreaksAtNewlinesAndWrapsAtTheRectangleWidth) {
  RectTransform& r = AddRect("Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
  auto& label = r.GetGameObject().AddComponent<TextLabel>();
  label.fontSize = 20.f;
  label.text = "YOUR TIME: 01:05:43\nBEST Time: 00:59:99";
  ASSERT_EQ(label.Lines().size(), 2u);
  EXPECT_EQ(label.Lines()[1], "BEST Time: 00:59:99");

  label.text = "Distance To Finish: 125m and a few words more";
  const auto lines = label.Lines();
  ASSERT_GE(lines.size(), 2u);
  const auto font = Font::Default();
  ASSERT_NE(font, nullptr);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(font->MeasureLine(line, 20.f), 200.f) << line;
    // Joining with single spaces must give the text back, which shows that no word was lost,
    // repeated or reordered.
    joined += (joined.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(joined, label.text);  // wrapping only replaces spaces with breaks

  label.wrap = false;
  // This text has no newline, so without wrapping it stays one line even though it is wider than
  // the rectangle.
  EXPECT_EQ(label.Lines().size(), 1u);
}

TEST(TextBreaking, AWordWiderThanTheLineIsCutBetweenLetters) {
  const auto font = Font::Default();
  ASSERT_NE(font, nullptr);
  const auto lines = TextLabel::BreakLines(*font, "Supercalifragilistic", 20.f, 60.f);
  ASSERT_GE(lines.size(), 3u);
  std::string joined;
  for (const std::string& l : lines) {
    EXPECT_FALSE(l.empty());
    EXPECT_LE(font->MeasureLine(l, 20.f), 60.f);
    // Joined without a separator, because a cut inside a word may neither drop a letter nor add a
    // space or hyphen.
    joined += l;
  }
  EXPECT_EQ(joined, "Supercalifragilistic");
}

}  // namespace
}  // namespace engine
