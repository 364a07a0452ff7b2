/*
 * Builds a self-contained showcase of the engine's rendering, particles, animation and interface,
 * with an optional heavier load for measuring. BuildDemoScene creates the objects through small
 * helpers that return references, so that a caller can adjust what it just made. It finishes by
 * handing the moving parts to a DemoDriver, which animates them from Start and Update. One height
 * function shapes the course and places what rides or stands along it.
 */
#include "app/DemoScene.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Mathf.h"
#include "engine/core/NumberText.h"
#include "engine/render/Animation.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/MessageSign.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"

namespace ridgerun {

using namespace engine;

namespace {

// Fades a label out and in for ever. (A free function: clang 14 with the address sanitizer
// cannot build coroutines that are inline member functions.)
Routine PulseLabel(Ref<TextLabel> label) {
  // Each wait is as long as the fade before it, so a full cycle takes two seconds. The label is
  // held by a Ref of the routine's own and tested before each use, as it may be destroyed while
  // the routine waits.
  for (;;) {
    if (label) label->CrossFadeAlpha(0.f, 1.f, false);
    co_await WaitSeconds(1.f);
    if (label) label->CrossFadeAlpha(1.f, 1.f, false);
    co_await WaitSeconds(1.f);
  }
}

}  // namespace

// Drives the demo: the run-time read-out, the pulsing prompt, the ghost's ride and the throttle
// button's exhaust.
class DemoDriver : public Behaviour {
  RIDGERUN_COMPONENT(DemoDriver, Behaviour)

public:
  // These are filled in by BuildDemoScene after the component is added. Start reads the throttle,
  // the exhaust and the prompt just once, so they must be set before it runs; Update looks up the
  // label and the ghost every frame and skips whichever is missing.
  Ref<TextLabel> timeLabel;
  Ref<TextLabel> prompt;
  Ref<GameObject> ghost;
  Ref<ParticleSystem> exhaust;
  Ref<Button> throttle;

  void Start() override {
    if (Button* b = throttle.Get()) {
      // The listeners capture a copy of the Ref and not the driver, so they do not depend on the
      // driver still existing when the button is pressed.
      Ref<ParticleSystem> ex = exhaust;
      b->AddPressListener([ex] {
        if (ex) ex->SetEmissionRate(60.f);
      });
      b->AddReleaseListener([ex] {
        // The same idle rate that BuildDemoScene gives the exhaust; change both together, or the
        // smoke will not return to its first density after a press.
        if (ex) ex->SetEmissionRate(8.f);
      });
    }
    StartRoutine(PulseLabel(prompt));
  }

  void Update() override {
    m_time += Time::DeltaTime();
    if (TextLabel* t = timeLabel.Get()) {
      // Rounded to whole milliseconds first, then split with integer arithmetic, so the parts
      // cannot disagree. 75.678 s becomes 75678 ms and shows as 01:15:67, the last digit being cut
      // off. The minutes wrap to 00 after an hour.
      const long long ms = std::llround(double(m_time) * 1000.0);
      t->text = FormatPadded(ms / 60000 % 60, 2) + ":" + FormatPadded(ms / 1000 % 60, 2) + ":" +
                FormatPadded(ms % 1000 / 10, 2);
    }
    if (GameObject* g = ghost.Get()) {
      // Runs from -14 towards 14 at 3 units a second and jumps back every 28 / 3, about 9.3 s. At
      // 10 s the distance is 30, the remainder 2 and x is -12.
      const float x = -14.f + std::fmod(m_time * 3.f, 28.f);
      // The offset of 0.9 is half of the ghost body's 1.8 height, which puts its lower end on the
      // course line.
      g->GetTransform().SetPosition({x, CourseHeight(x) + 0.9f, 1.5f});
    }
  }

  // Two sine waves of different lengths, so the hills do not look regular. The result stays
  // between -0.6 and 1.8; at x = 0 it is about 0.94. It is static so that the scene builder can
  // use it without a driver.
  static float CourseHeight(float x) { return 0.8f * std::sin(x * 0.35f) + 0.4f * std::sin(x * 0.9f + 1.f) + 0.6f; }

private:
  float m_time = 0.f;
};

RIDGERUN_DEFINE_COMPONENT(DemoDriver)

void RegisterDemoTypes(TypeRegistry& types) { types.Add<DemoDriver>(); }

namespace {

// The position is local, which makes it a world position when there is no parent. The returned
// reference lets the caller set further fields, such as segments or castShadows, in the same
// statement.
MeshRenderer& Shape(Scene& scene, const std::string& name, MeshShape shape, Vector3 size, Color color, Vector3 position,
                    Transform* parent = nullptr) {
  GameObject& o = scene.CreateObject(name, parent);
  o.GetTransform().SetLocalPosition(position);
  auto& r = o.AddComponent<MeshRenderer>();
  r.shape = shape;
  r.size = size;
  r.color = color;
  return r;
}

// Uses one point as both anchors and as pivot, so the rectangle keeps a fixed size and hangs from
// the matching point of its parent. Anchor {1, 1} with position {-20, -16} puts its top right
// corner 20 units left of and 16 below the parent's.
RectTransform& Rect(Scene& scene, const std::string& name, Transform& parent, Vector2 anchor, Vector2 position,
                    Vector2 size) {
  (void)scene;  // the parent's scene
  return CreateRect(parent.GetGameObject(), name, {anchor, anchor, anchor, position, size});
}

TextLabel& Label(Scene& scene, const std::string& name, Transform& parent, Vector2 anchor, Vector2 position,
                 Vector2 size, const std::string& text, float fontSize, TextAlignment align,
                 Color color = Color::White()) {
  RectTransform& r = Rect(scene, name, parent, anchor, position, size);
  auto& l = r.GetGameObject().AddComponent<TextLabel>();
  l.text = text;
  l.fontSize = fontSize;
  l.alignment = align;
  l.color = color;
  // Labels ignore the pointer, so a caption lying over a button does not take its presses.
  l.raycastTarget = false;
  return l;
}

// The image and the button share one object, and the caption is a child of the same 150 by 150
// size, centred on it.
Button& ControlButton(Scene& scene, const std::string& name, Transform& parent, Vector2 anchor, Vector2 position,
                      const std::string& caption) {
  RectTransform& r = Rect(scene, name, parent, anchor, position, {150.f, 150.f});
  auto& img = r.GetGameObject().AddComponent<Image>();
  img.color = {0.1f, 0.1f, 0.12f, 0.55f};
  Label(scene, name + "Caption", r.GetTransform(), {0.5f, 0.5f}, {0.f, 0.f}, {150.f, 150.f}, caption, 30.f,
        TextAlignment::MiddleCenter);
  return r.GetGameObject().AddComponent<Button>();
}

// Sets only the place and direction; emission, colours and lifetimes are left for the caller to
// fill in.
ParticleSystem& Particles(Scene& scene, const std::string& name, Vector3 position, Vector3 euler) {
  GameObject& o = scene.CreateObject(name);
  o.GetTransform().SetPosition(position);
  o.GetTransform().SetEulerAngles(euler);
  return o.AddComponent<ParticleSystem>();
}

}  // namespace

void BuildDemoScene(Scene& scene) { BuildDemoScene(scene, {}); }

void BuildDemoScene(Scene& scene, const DemoSceneOptions& options) {
  // Reuses the scene's renderer if there is one already, in which case its settings are
  // overwritten here.
  Renderer& renderer = scene.GetOrAddSystem<Renderer>();
  RenderSettings& settings = renderer.Settings();
  settings.fog = FogMode::Linear;
  settings.fogStart = 60.f;
  settings.fogEnd = 260.f;
  settings.skybox->SetFloat("_Exposure", 1.3f);

  GameObject& cam = scene.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.GetTransform().SetPosition({0.f, 4.f, -16.f});
  cam.GetTransform().SetEulerAngles({10.f, 0.f, 0.f});
  // Lies beyond the fog's end at 260, so objects have faded completely into the fog before the far
  // plane cuts them off.
  cam.AddComponent<Camera>().farClipPlane = 500.f;

  GameObject& sun = scene.CreateObject("Sun");
  sun.SetTag("Sun");
  sun.GetTransform().SetEulerAngles({40.f, -35.f, 0.f});
  auto& light = sun.AddComponent<Light>();
  light.color = {1.f, 0.96f, 0.88f, 1.f};
  // The settings refer to the light component itself, so later changes to its colour or direction
  // need no second assignment.
  settings.sun = &light;

  // The ground and a course profile: a ground line along x extruded across the course.
  // The ground only receives shadows: as a caster it would fill the whole shadow map.
  Shape(scene, "Ground", MeshShape::Plane, {400.f, 1.f, 400.f}, {0.33f, 0.55f, 0.25f, 1.f}, {0.f, -0.5f, 0.f})
      .castShadows = false;
  // The loop includes both ends, giving 401 or 121 points from x = -40 to 40. The spacing is 0.2
  // units under load and about 0.67 otherwise.
  const int samples = options.benchmarkLoad ? 400 : 120;
  std::vector<Vector2> profile;
  for (int i = 0; i <= samples; ++i) {
    const float x = -40.f + 80.f * float(i) / float(samples);
    profile.push_back({x, DemoDriver::CourseHeight(x)});
  }
  MeshRenderer& course = Shape(scene, "Course", MeshShape::Profile, {}, {0.55f, 0.42f, 0.3f, 1.f}, {0.f, 0.f, 2.f});
  course.profile = profile;
  course.profileDepth = 4.f;
  course.profileBaseDepth = 1.5f;
  course.texture = Texture::Checker(64, 2, {1.f, 1.f, 1.f, 1.f}, {0.82f, 0.82f, 0.82f, 1.f});

  Shape(scene, "Cube", MeshShape::Box, {2.f, 2.f, 2.f}, {0.85f, 0.12f, 0.1f, 1.f}, {-6.f, 1.f, -2.f});
  Shape(scene, "Barrel", MeshShape::Cylinder, {1.2f, 1.6f, 1.f}, {0.2f, 0.35f, 0.75f, 1.f}, {4.f, 0.8f, -2.5f});
  Shape(scene, "Ball", MeshShape::Sphere, {1.4f, 1.f, 1.f}, {0.95f, 0.8f, 0.2f, 1.f}, {7.f, 0.7f, -1.f});

  // A windmill whose sails turn by an endlessly looping clip.
  Shape(scene, "Windmill", MeshShape::Cylinder, {0.8f, 8.f, 1.f}, {0.85f, 0.85f, 0.8f, 1.f}, {14.f, 4.f, 8.f});
  GameObject& hub = scene.CreateObject("Sails");
  hub.GetTransform().SetPosition({14.f, 7.5f, 7.4f});
  for (int i = 0; i < 4; ++i) {
    MeshRenderer& blade = Shape(scene, "Blade" + std::to_string(i), MeshShape::Box, {0.5f, 4.f, 0.1f},
                                {0.9f, 0.9f, 0.9f, 1.f}, {0.f, 0.f, 0.f}, &hub.GetTransform());
    blade.GetTransform().SetLocalEulerAngles({0.f, 0.f, 90.f * float(i)});
    // Uses the rotation set on the line before, so the order matters. Each blade is 4 long and its
    // centre is moved 2 outwards along its own direction, which leaves the inner end at the hub.
    // For i = 1 the turn is 90 degrees and the offset becomes {-2, 0, 0}.
    blade.GetTransform().SetLocalPosition(blade.GetTransform().LocalRotation() * Vector3{0.f, 2.f, 0.f});
  }
  AnimationClip spin;
  spin.name = "Spin";
  spin.wrapMode = WrapMode::Loop;
  // The first and last keys, 0 and 360 degrees, are the same pose, so the loop closes without a
  // visible jump. One turn takes 4 s, and the blades follow as children of the hub.
  spin.tracks.push_back({"", AnimatedProperty::Rotation, {{0.f, {0.f, 0.f, 0.f}}, {4.f, {0.f, 0.f, 360.f}}}});
  auto& anim = hub.AddComponent<Animation>();
  anim.AddClip(spin);
  anim.Play("Spin");

  // The ghost: a translucent rider riding the course.
  GameObject& ghost = scene.CreateObject("Ghost");
  // The body sits at the origin of the ghost object, so the driver moves only the parent.
  MeshRenderer& ghostBody =
      Shape(scene, "GhostBody", MeshShape::Capsule, {0.7f, 1.8f, 1.f}, Color::White(), {}, &ghost.GetTransform());
  ghostBody.materials = {Material::Ghost()};
  ghostBody.castShadows = false;

  // Particles: exhaust smoke and a flame jet.
  ParticleSystem& exhaust = Particles(scene, "Exhaust", {-3.f, 0.6f, -3.f}, {0.f, -90.f, 0.f});
  // At 8 a second and 2.5 s of life about 20 puffs exist at once; with the throttle held at 60 a
  // second it is about 150.
  exhaust.emissionRate = 8.f;
  exhaust.startSpeed = 1.5f;
  exhaust.startLifetime = 2.5f;
  exhaust.startSize = 0.5f;
  exhaust.endSizeFactor = 3.f;
  exhaust.startColor = {0.55f, 0.55f, 0.58f, 0.6f};
  exhaust.endColor = {0.8f, 0.8f, 0.82f, 0.f};
  // Points upwards, so the smoke rises. Meanwhile each puff grows from 0.5 to three times that
  // size and fades to zero alpha.
  exhaust.gravity = {0.f, 0.6f, 0.f};
  ParticleSystem& flame = Particles(scene, "Flame", {2.f, 0.f, 0.f}, {-90.f, 0.f, 0.f});
  flame.emissionRate = options.benchmarkLoad ? 100.f : 40.f;
  flame.startSpeed = 4.f;
  flame.startLifetime = options.benchmarkLoad ? 2.f : 0.8f;
  // Under load, 100 particles a second living 2 s come to 200, exactly this limit, so the count
  // stays near its cap. The ordinary flame holds about 32, far below its own.
  flame.maxParticles = options.benchmarkLoad ? 200 : 1000;
  flame.coneAngle = 12.f;
  flame.startSize = 0.6f;
  flame.endSizeFactor = 0.2f;
  flame.startColor = {1.f, 0.75f, 0.25f, 1.f};
  flame.endColor = {1.f, 0.15f, 0.05f, 0.f};
  flame.blend = ParticleBlend::Additive;
  // Fills the system at once, so the load is there from the first frame instead of building up
  // over 2 s. It comes after the fields above so that the burst is made with these settings and
  // this limit.
  if (options.benchmarkLoad) flame.Emit(200);

  // A checkpoint's sign.
  GameObject& sign = scene.CreateObject("CheckpointSign");
  sign.GetTransform().SetPosition({-1.f, 5.2f, 1.f});
  auto& board = sign.AddComponent<MessageSign>();
  board.columns = 110;
  // 8.8 units over 110 columns make each column 0.08 wide; change the two together to keep that
  // proportion.
  board.boardSize = {8.8f, 0.56f};
  board.SetText("check point active");

  if (options.benchmarkLoad) {
    // Scenery to bring the view to about 20,000 triangles: rocks and posts along the course.
    for (int i = 0; i < 36; ++i) {
      // 36 steps of 1.7 run from -30 to 29.5, which stays within the course profile's -40 to 40.
      const float x = -30.f + 1.7f * float(i);
      // The remainder of i spreads the rocks over three rows in depth, at z 4.5, 5.5 and 6.5. The
      // segment count sets how many triangles each one adds, so changing it changes the measured
      // load.
      Shape(scene, "Rock" + std::to_string(i), MeshShape::Sphere, {0.9f, 1.f, 1.f}, {0.5f, 0.48f, 0.45f, 1.f},
            {x, DemoDriver::CourseHeight(x) + 0.3f, 4.5f + float(i % 3)})
          .segments = 18;
      Shape(scene, "Post" + std::to_string(i), MeshShape::Cylinder, {0.2f, 1.5f, 1.f}, {0.6f, 0.4f, 0.2f, 1.f},
            {x, DemoDriver::CourseHeight(x) + 0.7f, -0.3f})
          .segments = 12;
      // Crates stand in four rows on the near side, at z from -5 to -8, and do not follow the
      // course height.
      Shape(scene, "Crate" + std::to_string(i), MeshShape::Box, {0.6f, 0.6f, 0.6f}, {0.7f, 0.55f, 0.3f, 1.f},
            {x + 0.8f, 0.3f, -5.f - float(i % 4)});
    }
  }

  // The interface.
  GameObject& canvasObject = scene.CreateObject("InGameGUI");
  auto& canvas = canvasObject.AddComponent<Canvas>();
  canvas.referenceResolution = {1280.f, 720.f};
  Transform& root = canvasObject.GetTransform();
  if (options.benchmarkLoad) {
    // A screen full of translucent tiles with captions.
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) {
        // The 20 by 10 grid of 64 by 72 cells covers the 1280 by 720 reference exactly. Each tile
        // is 4 units smaller than its cell and shifted by 2, which leaves an even gap.
        RectTransform& tile =
            Rect(scene, "Tile", root, {0.f, 0.f}, {64.f * float(x) + 2.f, 72.f * float(y) + 2.f}, {60.f, 68.f});
        auto& img = tile.GetGameObject().AddComponent<Image>();
        img.color = {0.1f + 0.04f * float(x % 5), 0.2f, 0.3f + 0.05f * float(y % 4), 0.18f};
        // Picks every fourth tile along a row, shifted by one from row to row: 5 in each of 10
        // rows, so 50 captions. The number x + 20 * y differs for each tile, so no two captions
        // share a text.
        if ((x + y) % 4 == 0)
          Label(scene, "TileCaption", tile.GetTransform(), {0.5f, 0.5f}, {}, {60.f, 68.f}, std::to_string(x + 20 * y),
                18.f, TextAlignment::MiddleCenter);
      }
  }
  TextLabel& level = Label(scene, "LevelLabel", root, {0.f, 1.f}, {20.f, -16.f}, {300.f, 40.f}, "Level 4", 30.f,
                           TextAlignment::UpperLeft);
  (void)level;
  // The text is only a placeholder until the driver's first Update writes the running time.
  TextLabel& time = Label(scene, "TimeLabel", root, {0.5f, 1.f}, {0.f, -16.f}, {300.f, 50.f}, "00:00:00", 40.f,
                          TextAlignment::UpperCenter);
  Label(scene, "DistanceLabel", root, {1.f, 1.f}, {-20.f, -16.f}, {420.f, 40.f}, "Distance To Finish: 125m", 26.f,
        TextAlignment::UpperRight);
  TextLabel& prompt = Label(scene, "TapToStart", root, {0.5f, 0.5f}, {0.f, 40.f}, {600.f, 80.f}, "Tap To Start", 54.f,
                            TextAlignment::MiddleCenter, {1.f, 0.92f, 0.3f, 1.f});
  RectTransform& controls = Rect(scene, "GameScreen1", root, {0.5f, 0.f}, {0.f, 0.f}, {1280.f, 200.f});
  // The group's alpha applies to all four buttons and their captions together.
  controls.GetGameObject().AddComponent<CanvasGroup>().alpha = 0.85f;
  ControlButton(scene, "Brake", controls.GetTransform(), {0.f, 0.f}, {30.f, 30.f}, "<<");
  ControlButton(scene, "LeanBack", controls.GetTransform(), {0.f, 0.f}, {200.f, 30.f}, "(");
  // Measured from the right edge, this button spans 200 to 350 units and the throttle 30 to 180,
  // leaving a gap of 20 that mirrors the pair on the left.
  ControlButton(scene, "LeanForward", controls.GetTransform(), {1.f, 0.f}, {-200.f, 30.f}, ")");
  Button& throttle = ControlButton(scene, "Throttle", controls.GetTransform(), {1.f, 0.f}, {-30.f, 30.f}, ">>");

  // Made last, because it refers to objects created above. The fields have to be assigned before
  // the scene runs its first frame, or Start would find no throttle to listen to.
  GameObject& driverObject = scene.CreateObject("DemoDriver");
  auto& driver = driverObject.AddComponent<DemoDriver>();
  driver.timeLabel = &time;
  driver.prompt = &prompt;
  driver.ghost = &ghost;
  driver.exhaust = &exhaust;
  driver.throttle = &throttle;
}

}  // namespace ridgerun
