/*
 * Renders small scenes into an offscreen surface and checks the pixels and the renderer's
 * statistics. Most tests build the same camera, sun, floor and cube with BuildKnownScene, then
 * call Frame, which runs the scene once and reads the picture back. Picture rows count from the
 * top. Colours are mostly judged by averaged areas and loose thresholds, so small shading
 * differences do not matter; the low-memory test alone compares every byte. The chunk and headless
 * tests use plain TEST and so open no graphics surface.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RenderFixture.h"
#include "engine/core/AppLifecycle.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"

namespace engine {
namespace {

using RenderScene = testing::OffscreenTest;

MeshRenderer& AddShape(Scene& scene, const char* name, MeshShape shape, Vector3 size, Color color, Vector3 position) {
  GameObject& o = scene.CreateObject(name);
  o.GetTransform().SetPosition(position);
  auto& r = o.AddComponent<MeshRenderer>();
  r.shape = shape;
  r.size = size;
  r.color = color;
  return r;
}

// A camera 10 m in front of a 2 m red cube standing on a green floor, under a sun and a sky.
void BuildKnownScene(Scene& scene) {
  // The camera is 2 m up and pitched 5 degrees down. Over the 10 m to the cube its axis drops
  // about 10 * tan(5) = 0.87 m, to y 1.13, so it points almost at the cube's centre at y 1.
  GameObject& cam = scene.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.GetTransform().SetPosition({0.f, 2.f, -10.f});
  cam.GetTransform().SetEulerAngles({5.f, 0.f, 0.f});
  cam.AddComponent<Camera>();
  GameObject& sun = scene.CreateObject("Sun");
  sun.GetTransform().SetEulerAngles({50.f, -30.f, 0.f});
  sun.AddComponent<Light>();
  AddShape(scene, "Floor", MeshShape::Plane, {200.f, 1.f, 200.f}, {0.2f, 0.6f, 0.2f, 1.f}, {});
  AddShape(scene, "Cube", MeshShape::Box, {2.f, 2.f, 2.f}, Color::Red(), {0.f, 1.f, 0.f});
}

// These three colour checks leave margins for lighting. The floor's own colour (0.2, 0.6, 0.2)
// passes IsGreen with a lead of 0.4 where 0.15 is needed; black passes none of them.
bool IsSky(Color c) { return c.b > 0.45f && c.b > c.r + 0.05f; }
bool IsGreen(Color c) { return c.g > 0.3f && c.g > c.r + 0.15f && c.g > c.b + 0.15f; }
bool IsRed(Color c) { return c.r > 0.6f && c.g < 0.25f && c.b < 0.25f; }

TEST_F(RenderScene, KnownSceneHasSkyAboveGroundAndTheCubeWhereItStands) {
  Scene scene;
  BuildKnownScene(scene);
  const PixelImage image = Frame(scene);
  Keep(image, "render_known_scene");
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);

  EXPECT_TRUE(IsSky(image.Average(0, 0, kWidth, 20))) << "top rows should be sky";
  EXPECT_TRUE(IsGreen(image.Average(0, kHeight - 20, kWidth, kHeight))) << "bottom rows should be ground";
  // The cube's centre projects to the middle of the picture, a little below the horizon line.
  Camera* cam = Camera::Main();
  ASSERT_NE(cam, nullptr);
  // The point is the middle of the cube's near face at z -1, the face turned to the camera. Camera
  // and point both have x 0, so the expected column is 320 / 2 = 160. The result then serves
  // directly as a pixel position.
  const Vector3 p = cam->WorldToScreenPoint({0.f, 1.f, -1.f}, {float(kWidth), float(kHeight)});
  EXPECT_NEAR(p.x, kWidth / 2.f, 1.f);
  EXPECT_TRUE(IsRed(image.Average(int(p.x) - 4, int(p.y) - 4, int(p.x) + 4, int(p.y) + 4)));
  // Left and right of the cube, at the same height, is ground, not cube.
  EXPECT_FALSE(IsRed(image.At(int(p.x) - 80, int(p.y))));
  EXPECT_FALSE(IsRed(image.At(int(p.x) + 80, int(p.y))));
  EXPECT_TRUE(scene.GetSystem<Renderer>()->Stats().drew);
}

TEST_F(RenderScene, LowMemoryDropsGpuCopiesAndTheNextFrameIsTheSame) {
  Scene scene;
  BuildKnownScene(scene);
  const PixelImage before = Frame(scene);
  LogCapture log;
  AppLifecycle::Send(AppEvent::LowMemory);
  bool dropped = false;
  // rfind with position 0 matches only at the start of the line, so it is a prefix test. The line
  // reporting 0 copies shares that prefix and is ruled out, as it would mean nothing had been
  // dropped.
  for (const LogLine& l : log.Lines())
    dropped = dropped || (l.text.rfind("[render] dropped ", 0) == 0 &&
                          l.text != "[render] dropped 0 GPU copies of meshes and textures");
  EXPECT_TRUE(dropped) << "the floor's and the cube's meshes were uploaded";
  const PixelImage after = Frame(scene);
  EXPECT_EQ(after.rgba, before.rgba);
}

TEST_F(RenderScene, ACameraOnPartOfTheScreenClearsOnlyItsPartAndTheRestIsBlack) {
  struct Case {
    CameraClear clear;
    const char* name;
  };
  for (const Case& c : {Case{CameraClear::SolidColor, "solid"}, Case{CameraClear::DepthOnly, "depth only"}}) {
    SCOPED_TRACE(c.name);
    Scene scene;
    GameObject& o = scene.CreateObject("Inset");
    auto& cam = o.AddComponent<Camera>();
    cam.clear = c.clear;
    cam.backgroundColor = Color::Red();
    cam.viewportPosition = {0.5f, 0.f};  // the right half
    cam.viewportSize = {0.5f, 1.f};
    const PixelImage image = Frame(scene);
    const Color left = image.Average(0, 0, kWidth / 2 - 2, kHeight),
                right = image.Average(kWidth / 2 + 2, 0, kWidth, kHeight);
    EXPECT_LT(left.r + left.g + left.b, 0.01f) << "outside every camera: cleared to black";
    // A depth-only camera does not fill its part with backgroundColor, so the right half is
    // checked only for the solid colour.
    if (c.clear == CameraClear::SolidColor) EXPECT_TRUE(IsRed(right));
  }
}

// Walks the chunks with expected as the index where the next one has to start, so a gap or an
// overlap inside a submesh shows up as a mismatch. It needs only the mesh data, no GPU.
TEST(MeshChunks, RunsCoverEverySubmeshInOrderAndBoxTheirTriangles) {
  auto mesh = Mesh::ExtrudeProfile({{0.f, 0.f}, {300.f, 10.f}, {600.f, 0.f}}, 8.f);
  mesh->Append(*Mesh::Box(), {0.f, 50.f, 0.f});
  std::vector<Vector2> line;
  for (int i = 0; i <= 400; ++i) line.push_back({float(i), std::sin(i * 0.1f)});
  mesh->Append(*Mesh::ExtrudeProfile(line, 8.f), {});
  uint32_t expected = 0, submesh = 0;
  for (const Mesh::Chunk& c : mesh->Chunks()) {
    // On a change of submesh, the chunks so far must have ended exactly at the old submesh's last
    // index; counting then restarts at the new one's firstIndex.
    if (c.submesh != submesh) {
      EXPECT_EQ(expected, mesh->Submeshes()[submesh].firstIndex + mesh->Submeshes()[submesh].indexCount);
      submesh = c.submesh;
      expected = mesh->Submeshes()[submesh].firstIndex;
    }
    EXPECT_EQ(c.firstIndex, expected);
    EXPECT_LE(c.indexCount, Mesh::kChunkTriangles * 3);
    expected += c.indexCount;
    for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
      const Vector3 p = mesh->Vertices()[mesh->Indices()[i]].position;
      EXPECT_TRUE(p.x >= c.bounds.min.x && p.x <= c.bounds.max.x && p.y >= c.bounds.min.y && p.y <= c.bounds.max.y &&
                  p.z >= c.bounds.min.z && p.z <= c.bounds.max.z);
    }
  }
  // The loop checks a submesh's end only when another one follows, so the last one is checked
  // here: its chunks must reach the end of the index list.
  EXPECT_EQ(submesh, uint32_t(mesh->Submeshes().size() - 1));
  EXPECT_EQ(expected, uint32_t(mesh->Indices().size()));
  EXPECT_GT(mesh->Chunks().size(), mesh->Submeshes().size());
}

TEST_F(RenderScene, OnlyThePartOfALongCourseInViewIsDrawn) {
  Scene scene;
  BuildKnownScene(scene);
  // A 2 km ground line with a small bump every metre, beside the cube.
  std::vector<Vector2> line;
  // In C++ -1 % 2 is -1, so odd points left of 0 lie at -0.05 and those right of 0 at 0.05. With
  // the object at y -0.2 even the highest point, at -0.15, stays under the floor.
  for (int i = -1000; i <= 1000; ++i) line.push_back({float(i), 0.05f * float(i % 2)});
  GameObject& ground = scene.CreateObject("Course");
  ground.GetTransform().SetPosition({0.f, -0.2f, 4.f});
  auto& r = ground.AddComponent<MeshRenderer>();
  r.mesh = Mesh::ExtrudeProfile(line, 4.f);
  r.color = {0.2f, 0.6f, 0.2f, 1.f};
  const PixelImage image = Frame(scene);
  const RenderStats& s = scene.GetSystem<Renderer>()->Stats();
  EXPECT_LT(s.triangles, (long long)r.mesh->TriangleCount()) << "most of the course is far out of view";
  EXPECT_TRUE(IsGreen(image.Average(0, kHeight - 20, kWidth, kHeight)));
}

TEST_F(RenderScene, EveryPassIsTimedWithinTheFramesGlTime) {
  Scene scene;
  BuildKnownScene(scene);
  for (int i = 0; i < 5; ++i) (void)Frame(scene);  // GPU results arrive a few frames late
  const RenderStats& s = scene.GetSystem<Renderer>()->Stats();
  double sum = 0.0;
  for (int p = 0; p < kRenderPassCount; ++p) {
    EXPECT_GE(s.passCpuMs[p], 0.0) << RenderPassName(RenderPass(p));
    sum += s.passCpuMs[p];
  }
  EXPECT_GT(s.passCpuMs[int(RenderPass::Opaque)], 0.0);
  EXPECT_GT(s.passCpuMs[int(RenderPass::Shadow)], 0.0) << "the sun casts shadows";
  // The passes are parts of the submit time, so their sum may not exceed it, apart from 0.5 ms of
  // slack.
  EXPECT_LE(sum, s.submitMs + 0.5);
  if (s.gpuTimed) {
    for (int p = 0; p < kRenderPassCount; ++p) EXPECT_GE(s.passGpuMs[p], 0.0);
    EXPECT_GT(s.passGpuMs[int(RenderPass::Opaque)], 0.0);
  }
  EXPECT_STREQ(RenderPassName(RenderPass::Sky), "sky");
}

TEST_F(RenderScene, NothingIsDrawnInTheBackground) {
  Scene scene;
  BuildKnownScene(scene);
  (void)Frame(scene);
  AppLifecycle::Send(AppEvent::EnterBackground);
  (void)Frame(scene);
  EXPECT_FALSE(scene.GetSystem<Renderer>()->Stats().drew);
  AppLifecycle::Send(AppEvent::EnterForeground);
  (void)Frame(scene);
  EXPECT_TRUE(scene.GetSystem<Renderer>()->Stats().drew);
}

TEST_F(RenderScene, RaisingExposureBrightensTheSky) {
  Scene scene;
  BuildKnownScene(scene);
  // Draws one frame with the given exposure and returns the summed channels of the top 40 rows'
  // average. The Renderer is used before the first frame, so it must already exist once
  // BuildKnownScene has added its components.
  auto brightness = [&](float exposure) {
    scene.GetSystem<Renderer>()->Settings().skybox->SetFloat("_Exposure", exposure);
    const Color c = Frame(scene).Average(0, 0, kWidth, 40);
    return c.r + c.g + c.b;
  };
  const float low = brightness(0.6f), normal = brightness(1.3f), high = brightness(3.f);
  EXPECT_GT(normal, low + 0.15f);
  EXPECT_GT(high, normal + 0.15f);
}

TEST_F(RenderScene, ThickerAtmosphereChangesTheSky) {
  Scene scene;
  BuildKnownScene(scene);
  Material& sky = *scene.GetOrAddSystem<Renderer>().Settings().skybox;
  sky.SetFloat("_AtmosphereThickness", 0.3f);
  const Color thin = Frame(scene).Average(0, 0, kWidth, 40);
  sky.SetFloat("_AtmosphereThickness", 3.f);
  const Color thick = Frame(scene).Average(0, 0, kWidth, 40);
  // Thin air is a deeper blue; thick air is paler (more red and green in the mix).
  EXPECT_GT(thick.r - thin.r, 0.1f);
  EXPECT_GT(thin.b - thin.r, thick.b - thick.r);
}

TEST_F(RenderScene, ShadowOfTheCubeDarkensTheFloor) {
  Scene scene;
  BuildKnownScene(scene);
  const PixelImage lit = Frame(scene);
  // The sun comes from the upper right and behind, so the shadow lies left of the cube's foot.
  Camera* cam = Camera::Main();
  // The light travels along about (-0.32, -0.77, 0.56). Going back toward the sun from (-1.6, 0,
  // 0.6), the ray meets the cube's left side, x -1, at height 1.43 and z -0.44, which is inside
  // that face, so the point is shaded. The open point at z -3 has the sun toward -z, away from the
  // cube.
  const Vector3 shade = cam->WorldToScreenPoint({-1.6f, 0.f, 0.6f}, {float(kWidth), float(kHeight)});
  const Vector3 open = cam->WorldToScreenPoint({-4.f, 0.f, -3.f}, {float(kWidth), float(kHeight)});
  const Color inShadow = lit.At(int(shade.x), int(shade.y));
  const Color inSun = lit.At(int(open.x), int(open.y));
  EXPECT_LT(inShadow.g, inSun.g * 0.8f);
}

// Dark pixels (text on the sky) in a screen rectangle.
int DarkPixels(const PixelImage& image, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Color c = image.At(x, y);
      n += c.r + c.g + c.b < 0.6f ? 1 : 0;
    }
  return n;
}

TEST_F(RenderScene, LabelTextIsDrawnWhereTheLabelIs) {
  Scene scene;
  BuildKnownScene(scene);
  GameObject& canvasObject = scene.CreateObject("InGameGUI");
  auto& canvas = canvasObject.AddComponent<Canvas>();
  canvas.scaleMode = CanvasScaleMode::ConstantPixelSize;
  GameObject& labelObject = scene.CreateObject("TimeLabel", &canvasObject.GetTransform());
  auto& rect = labelObject.AddComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = rect.pivot = {0.f, 1.f};  // top-left corner
  // Canvas y grows upward while picture rows grow downward, so -10 puts the label's top 10 rows
  // below the picture's top edge. The pivot is the label's own top-left corner, so its size of 140
  // by 40 extends right and down from there.
  rect.anchoredPosition = {10.f, -10.f};
  rect.sizeDelta = {140.f, 40.f};
  auto& label = labelObject.AddComponent<TextLabel>();
  label.text = "01:05:43";
  label.fontSize = 28.f;
  label.color = Color::Black();

  const PixelImage image = Frame(scene);
  Keep(image, "render_label");
  // The label covers x 10..150, y 10..50 of the picture; the same area on the right is bare sky.
  const int inside = DarkPixels(image, 10, 10, 150, 50);
  // The area holds 140 * 40 = 5600 pixels, so the accepted counts are roughly 5 to 18 percent of
  // it.
  EXPECT_GT(inside, 300) << "the digits should darken the sky inside the label";
  EXPECT_LT(inside, 1000) << "glyphs, not solid boxes: the atlas's alpha shapes them";
  EXPECT_EQ(DarkPixels(image, 170, 10, 310, 50), 0);
  EXPECT_EQ(DarkPixels(image, 0, 50, 160, 70), 0) << "nothing spills below the label";
  // Changing the text changes the picture.
  label.text = "1";
  EXPECT_LT(DarkPixels(Frame(scene), 10, 10, 150, 50), inside / 3);
}

// No fixture opens a Platform here, yet the frame has to run through. The Renderer must exist and
// have picked its camera and sun even though drew stays false.
TEST(RenderHeadless, WithoutGraphicsNothingIsDrawnAndStateIsKept) {
  Scene scene;
  BuildKnownScene(scene);
  scene.RunFrame(1.f / 60.f);
  Renderer* r = scene.GetSystem<Renderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->Stats().drew);
  EXPECT_NE(r->MainCamera(), nullptr);
  EXPECT_NE(r->Sun(), nullptr);
}

}  // namespace
}  // namespace engine
