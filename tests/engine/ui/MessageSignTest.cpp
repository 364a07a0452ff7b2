#include <gtest/gtest.h>

#include <string>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/MessageSign.h"

namespace engine {
namespace {

// The lamps of one row as text: '#' lit, '.' dark.
std::string Row(const MessageSign& sign, int row) {
  std::string s;
  for (int c = 0; c < sign.columns; ++c) s += sign.DotLit(c, row) ? '#' : '.';
  return s;
}

TEST(MessageSignDots, AShortTextIsCentredInTheLampFont) {
  Scene scene;
  auto& sign = scene.CreateObject("Sign").AddComponent<MessageSign>();
  sign.columns = 11;
  sign.SetText("HI");
  // H and I, five lamps each with one dark column between, centred in 11 columns.
  EXPECT_EQ(Row(sign, 0), "#...#..###.");
  EXPECT_EQ(Row(sign, 3), "#####...#..");
  EXPECT_EQ(Row(sign, 6), "#...#..###.");
  // Lower case shows as capitals; a sign with more rows centres the letters vertically.
  sign.SetText("hi");
  EXPECT_EQ(Row(sign, 3), "#####...#..");
  sign.rows = 9;
  EXPECT_EQ(Row(sign, 0), "...........");
  EXPECT_EQ(Row(sign, 4), "#####...#..");
}

TEST(MessageSignDots, ANewTextShowsOnTheBoardFromTheNextFrame) {
  Scene scene;
  GameObject& o = scene.CreateObject("Checkpoint");
  auto& sign = o.AddComponent<MessageSign>();
  sign.columns = 120;  // wide enough that neither text scrolls
  sign.SetText("check point");
  scene.RunFrame(0.02f);
  EXPECT_NE(o.GetComponent<MeshRenderer>(), nullptr) << "the sign brings its own board";
  const int before = sign.LitCount();
  const auto version = sign.BoardTexture()->Version();
  sign.SetText("check point active");
  scene.RunFrame(0.02f);
  EXPECT_GT(sign.LitCount(), before);
  EXPECT_NE(sign.BoardTexture()->Version(), version);
  // A lit lamp's pixels are the lit colour.
  int lit = -1;
  for (int c = 0; c < sign.columns && lit < 0; ++c)
    if (sign.DotLit(c, 3)) lit = c;
  ASSERT_GE(lit, 0);
  const Color px = sign.BoardTexture()->GetPixel(lit * 8 + 4, 3 * 8 + 4);
  EXPECT_NEAR(px.r, sign.litColor.r, 0.02f);
  EXPECT_NEAR(px.g, sign.litColor.g, 0.02f);
}

TEST(MessageSignDots, ALongTextScrollsInFromTheRight) {
  Scene scene;
  auto& sign = scene.CreateObject("Sign").AddComponent<MessageSign>();
  sign.columns = 20;
  sign.scrollSpeed = 10.f;
  sign.SetText("CHECK POINT ACTIVE");  // 107 columns
  EXPECT_EQ(sign.LitCount(), 0) << "starts just off the right edge";
  for (int i = 0; i < 5; ++i) scene.RunFrame(0.1f);  // 5 columns in
  EXPECT_EQ(Row(sign, 0).substr(15), ".###.");       // the top of the C
  EXPECT_EQ(Row(sign, 0).substr(0, 15), std::string(15, '.'));
  for (int i = 0; i < 40; ++i) scene.RunFrame(0.3f);  // past 127 columns: round again
  EXPECT_LE(sign.LitCount(), 40);
}

}  // namespace
}  // namespace engine
