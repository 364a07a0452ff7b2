// The ride command's game scene and its trace members, frame by frame through the whole loading
// routine: "LOADING", "Tap To Start", the tap, "3", "2", "1", "GO".

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Ride.h"
#include "app/Runner.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/store/Store.h"
#include "engine/ui/CanvasGroup.h"
#include "game/content/GameContent.h"
#include "game/flow/Edition.h"
#include "game/flow/MenuManager.h"
#include "game/ghost/PlayButton.h"
#include "game/vehicle/Motorcycle_Controller.h"
#include "support/TempDir.h"
#include "support/TestTypes.h"

namespace {

const std::filesystem::path kContent = std::filesystem::path(RIDGERUN_SOURCE_DIR) / "content";
constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kLoadingLabel = "Canvas/LoadScreen/LoadingLabel";

// Writes a key without saving it, once, half a second into the run: something for a save to keep.
class UnsavedNote : public engine::Behaviour {
  RIDGERUN_COMPONENT(UnsavedNote, engine::Behaviour)

public:
  void Update() override {
    if (m_written || engine::Time::UnscaledTime() < 0.5) return;
    engine::Store::Current().WriteText("note", "written before the background");
    m_written = true;
  }

private:
  bool m_written = false;
};
RIDGERUN_TEST_COMPONENT(UnsavedNote)

// The ride command's scene for one edition, with a frame counter and the trace line of the last
// frame.
class RideScene {
public:
  explicit RideScene(game::GameName edition, int level = 1, const std::filesystem::path& content = kContent,
                     const std::string& course = "") {
    engine::Log::SetStderr(false);
    engine::AudioDevice::OpenSilent();
    std::string error;
    store = game::OpenContent(content, &scene, error, game::SettingName(edition));
    EXPECT_TRUE(store) << error;
    ridgerun::Options options;
    options.command = ridgerun::Command::Ride;
    options.rideLevel = level;
    options.rideCourse = course;
    options.edition = std::string(game::EditionName(edition));
    built = store && ridgerun::BuildGameScene(scene, *store, options, error);
    buildError = error;
    if (course.empty() || course == "TestHazards") EXPECT_TRUE(built) << error;
    flow = game::MenuManager::Instance.Get();
  }
  ~RideScene() {
    engine::AudioDevice::Close();
    engine::Layers::Reset();
    engine::Log::SetStderr(true);
  }

  void Frame(double seconds = kFrame) {
    scene.RunFrame(seconds);
    line.clear();
    ridgerun::AppendRideTrace(scene, line);
  }
  // A tap on the middle of the screen, seen by the next frame.
  void Tap() {
    scene.Input().Queue({engine::InputEvent::Type::PointerDown, engine::Key::None, 0, {640.f, 360.f}});
    scene.Input().Queue({engine::InputEvent::Type::PointerUp, engine::Key::None, 0, {640.f, 360.f}});
  }
  // The loading label's text in the last trace line, or "" when it is not shown.
  std::string Loading() const {
    const std::string key = std::string("\"") + kLoadingLabel + "\":\"";
    const size_t at = line.find(key);
    if (at == std::string::npos) return "";
    const size_t start = at + key.size();
    return line.substr(start, line.find('"', start) - start);
  }
  bool Has(const std::string& part) const { return line.find(part) != std::string::npos; }
  bool Playing() const { return Has("\"screens\":[\"_GameScreen1\",\"_GameScreen2\"]"); }
  engine::Rigidbody* Body() const {
    game::Motorcycle_Controller* v = game::Motorcycle_Controller::Instance.Get();
    return v ? v->body.Get() : nullptr;
  }

  std::unique_ptr<engine::Store> progress = engine::Store::OpenInMemory();
  engine::Scene scene;
  std::unique_ptr<engine::ResourceStore> store;
  game::MenuManager* flow = nullptr;
  std::string line;
  bool built = false;
  std::string buildError;
};

TEST(RideTrace, WithoutAFlowTheEditionIsTheBuildsAndTheVehicleRiderCameraAndGhostAreNull) {
  engine::Scene scene;
  std::string line = "{\"frame\":0";
  ridgerun::AppendRideTrace(scene, line);
  EXPECT_EQ(line, "{\"frame\":0,\"edition\":\"" + std::string(game::EditionName(game::BuildEdition())) +
                      "\",\"screens\":[],\"labels\":{},\"vehicle\":null,\"rider\":null,\"camera\":null,\"ghost\":null");
}

TEST(RideTrace, LoadingTapCountdownAndGoToTheFrame) {
  RideScene ride(game::GameName::QuadCoast);
  ASSERT_TRUE(ride.built);
  // "LOADING" from the first frame after the call until the tap prompt, about 2 s later; a tap
  // during the load is not counted.
  int frame = 0;
  for (; frame < 300 && ride.Loading() != "Tap To Start"; ++frame) {
    if (frame == 60) ride.Tap();
    ride.Frame();
    if (frame >= 1 && ride.Loading() != "Tap To Start") ASSERT_EQ(ride.Loading(), "LOADING") << "frame " << frame;
  }
  EXPECT_NEAR(frame * kFrame, 2.0, 0.1) << "the prompt comes about 2 s after the call";
  EXPECT_TRUE(ride.Has("\"edition\":\"QuadCoast\""));
  EXPECT_TRUE(ride.Has("\"kind\":\"quad\"")) << ride.line;
  EXPECT_TRUE(ride.Has("\"ghost\":null"));
  ASSERT_TRUE(ride.Body());
  const engine::Vector3 start = ride.Body()->Position();

  // Keys do nothing before "GO": throttle held, reload pressed; the timer stands still.
  ride.scene.Input().Queue({engine::InputEvent::Type::KeyDown, engine::Key::Up, 0, {}});
  for (int i = 0; i < 30; ++i) ride.Frame();
  ride.scene.Input().Queue({engine::InputEvent::Type::KeyDown, engine::Key::R, 0, {}});
  ride.Tap();
  ride.Frame();
  ASSERT_EQ(ride.Loading(), "3") << "\"3\" in the frame of the tap";
  const int tapFrame = ride.scene.GetClock().frame - 1;
  ride.scene.Input().Queue({engine::InputEvent::Type::KeyUp, engine::Key::R, 0, {}});
  std::string previous = "3";
  int twoAt = -1, oneAt = -1, goAt = -1;
  for (int i = 0; i < 120 && goAt < 0; ++i) {
    ride.Frame();
    const int f = ride.scene.GetClock().frame - 1;
    const std::string now = ride.Loading();
    if (now == "2" && previous != "2") twoAt = f;
    if (now == "1" && previous != "1") oneAt = f;
    if (ride.Playing()) {
      goAt = f;
    } else {
      EXPECT_TRUE(ride.Has("\"Canvas/InGameGUI/GameScreen2/Time\"") == false);
      EXPECT_EQ(ride.flow->_LevelTimer, 0.f) << "the timer stands still before \"GO\"";
      EXPECT_NEAR(ride.Body()->Position().x, start.x, 1e-3f) << "no movement before \"GO\"";
    }
    previous = now;
  }
  EXPECT_EQ(twoAt - tapFrame, 30) << "\"2\" 0.5 s after the tap";
  EXPECT_EQ(oneAt - tapFrame, 60) << "\"1\" 1.0 s after the tap";
  EXPECT_EQ(goAt - tapFrame, 90) << "\"GO\" 1.5 s after the tap";
  EXPECT_EQ(ride.flow->_LoadingLabel->GetText(), "GO");
  EXPECT_EQ(ride.flow->_LevelNumber, 1) << "R during the countdown did not reload";
  EXPECT_TRUE(ride.Has("\"Canvas/InGameGUI/GameScreen2/Level\":\"Level 1\"")) << ride.line;
  EXPECT_TRUE(ride.Has("\"Canvas/InGameGUI/GameScreen2/Time\":\"00:00:00\"")) << ride.line;
  EXPECT_TRUE(ride.Has("Distance To Finish: ")) << ride.line;

  // Play runs: the held throttle now drives, and the first in-game screen dims to just above 0.3.
  for (int i = 0; i < 90; ++i) ride.Frame();
  EXPECT_GT(ride.Body()->Position().x, start.x + 0.5f);
  EXPECT_GT(ride.flow->_LevelTimer, 1.4f);
  const auto* group = ride.flow->_GameScreen1->GetComponent<engine::CanvasGroup>();
  ASSERT_TRUE(group);
  EXPECT_GT(group->alpha, 0.3f);
  EXPECT_LT(group->alpha, 0.3f + 1.5f * kFrame);
}

// While riding, the trace shows the rider's root body with the vehicle and the main camera's pose
// and field of view beside the course, as the camera component left them that frame.
TEST(RideTrace, TheRiderAndTheCameraAreInTheTrace) {
  RideScene ride(game::GameName::BikeCoast);
  ASSERT_TRUE(ride.built);
  for (int frame = 0; frame < 300 && ride.Loading() != "Tap To Start"; ++frame) ride.Frame();
  ride.Tap();
  ride.scene.Input().Queue({engine::InputEvent::Type::KeyDown, engine::Key::Up, 0, {}});
  for (int i = 0; i < 150; ++i) ride.Frame();
  ASSERT_TRUE(ride.Playing()) << ride.line;
  rapidjson::Document d;
  d.Parse(("{" + ride.line.substr(ride.line.find(",\"edition\"") + 1) + "}").c_str());
  ASSERT_TRUE(d.IsObject()) << ride.line;
  const auto vec = [](const rapidjson::Value& v, unsigned i) { return v[i].GetFloat(); };
  const rapidjson::Value& vehicle = d["vehicle"]["position"];
  const rapidjson::Value& rider = d["rider"]["position"];
  const engine::Vector3 body = ride.Body()->Position();
  EXPECT_NEAR(vec(vehicle, 0), body.x, 1e-3f);
  const float dx = vec(rider, 0) - vec(vehicle, 0), dy = vec(rider, 1) - vec(vehicle, 1);
  EXPECT_LT(std::sqrt(dx * dx + dy * dy), 1.f) << "the rider sits on the vehicle";
  EXPECT_GT(vec(rider, 1), vec(vehicle, 1)) << "above the chassis";
  const rapidjson::Value& camera = d["camera"];
  ASSERT_TRUE(camera.IsObject()) << ride.line;
  const engine::Camera* main = ride.scene.GetSystem<engine::Renderer>()->MainCamera();
  ASSERT_TRUE(main);
  const engine::Transform& t = main->GetGameObject().GetTransform();
  EXPECT_FLOAT_EQ(vec(camera["position"], 0), t.Position().x);
  EXPECT_LT(vec(camera["position"], 2), vec(vehicle, 2) - 3.f) << "the camera looks at the course from -z";
  const rapidjson::Value& q = camera["rotation"];
  ASSERT_EQ(q.Size(), 4u);
  EXPECT_NEAR(vec(q, 0) * vec(q, 0) + vec(q, 1) * vec(q, 1) + vec(q, 2) * vec(q, 2) + vec(q, 3) * vec(q, 3), 1.f,
              1e-3f);
  EXPECT_FLOAT_EQ(vec(q, 3), t.Rotation().w);
  EXPECT_FLOAT_EQ(camera["fov"].GetFloat(), main->fieldOfView);
}

// A tap at "Tap To Start" starts the countdown whatever the frame time, also in a frame that runs
// no physics step (frames shorter than the step, a 144 Hz or 240 Hz display): twenty taps each,
// each at another moment of the steps' rhythm, each after a fresh load.
TEST(RideTrace, EveryTapAtThePromptStartsTheCountdownAtAnyFrameTime) {
  for (const double frameTime : {1.0 / 30.0, 1.0 / 60.0, 1.0 / 144.0, 1.0 / 240.0}) {
    RideScene ride(game::GameName::BikeCoast);
    ASSERT_TRUE(ride.built);
    for (int tap = 0; tap < 20; ++tap) {
      if (tap > 0) ride.flow->LoadLevel(1);
      int frames = 0;
      for (; frames < 2000 && ride.Loading() != "Tap To Start"; ++frames) ride.Frame(frameTime);
      ASSERT_EQ(ride.Loading(), "Tap To Start") << "frame time " << frameTime;
      // A few frames more, a different number each time, so that the taps fall on different
      // phases of the physics steps.
      for (int i = 0; i < tap % 7; ++i) ride.Frame(frameTime);
      ride.Tap();
      ride.Frame(frameTime);
      ride.Frame(frameTime);
      ride.Frame(frameTime);
      EXPECT_EQ(ride.Loading(), "3") << "tap " << tap << " at a frame time of " << frameTime << " s was lost";
    }
  }
}

// A course named to the ride command loads in level 1's place; a name the content does not hold
// is refused with one line.
TEST(RideTrace, ANamedCourseRidesInLevelOnesPlace) {
  {
    RideScene ride(game::GameName::BikeWorks, 1, kContent, "TestHazards");
    for (int i = 0; i < 150 && !ride.scene.Find("BoosterPad"); ++i) ride.Frame();
    EXPECT_NE(ride.scene.Find("BoosterPad"), nullptr) << "the named course was built";
    ASSERT_NE(ride.flow, nullptr);
    EXPECT_EQ(ride.flow->_LevelNumber, 1);
  }
  RideScene missing(game::GameName::BikeWorks, 1, kContent, "NoSuchCourse");
  EXPECT_FALSE(missing.built);
  EXPECT_EQ(missing.buildError.rfind("no course \"NoSuchCourse\" in the content", 0), 0u) << missing.buildError;
  EXPECT_EQ(missing.buildError.find('\n'), std::string::npos);
}

TEST(RideTrace, ASecondLoadDuringTheCountdownStartsOver) {
  RideScene ride(game::GameName::BikeHills);
  ASSERT_TRUE(ride.built);
  for (int i = 0; i < 150; ++i) ride.Frame();
  ride.Tap();
  for (int i = 0; i < 40; ++i) ride.Frame();
  ASSERT_EQ(ride.Loading(), "2");
  ride.flow->LoadLevel(1);
  ride.Frame();
  EXPECT_EQ(ride.Loading(), "LOADING");
  for (int i = 0; i < 150; ++i) ride.Frame();
  EXPECT_EQ(ride.Loading(), "Tap To Start") << "the countdown does not go on by itself";
  EXPECT_EQ(ride.scene.FindGameObjectsWithTag("Level").size(), 1u) << "one level copy";
  EXPECT_TRUE(ride.Has("\"kind\":\"motorbike\""));
}

// The trace's ghost: null until a stored attempt plays beside the vehicle from "GO".
TEST(RideTrace, TheGhostAppearsInTheTraceOnceAStoredAttemptPlays) {
  RideScene ride(game::GameName::QuadCoast);
  ASSERT_TRUE(ride.built);
  auto rideToGo = [&ride] {
    for (int i = 0; i < 300 && ride.Loading() != "Tap To Start"; ++i) ride.Frame();
    ride.Tap();
    for (int i = 0; i < 200 && !ride.Playing(); ++i) ride.Frame();
  };
  rideToGo();
  ASSERT_TRUE(ride.Playing());
  EXPECT_TRUE(ride.Has("\"ghost\":null")) << "nothing stored yet";
  ride.scene.Input().Queue({engine::InputEvent::Type::KeyDown, engine::Key::Up, 0, {}});
  for (int i = 0; i < 180; ++i) ride.Frame();
  ride.scene.Input().Queue({engine::InputEvent::Type::KeyUp, engine::Key::Up, 0, {}});
  ride.flow->_PlayButton->StopRecording(false);  // as a crash does: the attempt is stored
  ASSERT_TRUE(ride.progress->Has("recording"));

  ride.flow->LoadLevel(1);
  rideToGo();
  ASSERT_TRUE(ride.Playing());
  ride.Frame();
  EXPECT_TRUE(ride.Has("\"ghost\":{\"position\":[")) << ride.line;
}

// A level without a start position, a finish or a camera path, and a stored checkpoint that it
// does not have: one log line for each, the vehicle 2 m above the level's origin with the timer
// at 0, no distance read-out, the camera left where it was, and the load goes on to "GO".
TEST(RideTrace, ALevelMissingItsPartsStillLoadsWithOneLineForEach) {
  const testsupport::TempDir temp("ridgerun-broken");
  const std::filesystem::path& dir = temp.Path();
  std::filesystem::copy(kContent, dir / "content", std::filesystem::copy_options::recursive);
  std::ofstream(dir / "content/levels/Level1.json") << R"({"template": {"name": "Level1", "tag": "Level",
    "children": [{"name": "Ground", "tag": "Ground", "position": [0, -0.5, 0],
                  "components": [{"type": "BoxCollider", "fields": {"size": [200, 1, 10]}}]}]}})";
  engine::LogCapture log;
  {
    RideScene ride(game::GameName::QuadCoast, 1, dir / "content");
    ASSERT_TRUE(ride.built);
    ride.progress->WriteText("CheckPoint1", "CheckPoint7");
    ride.progress->WriteFloat("CheckPointTime1", 12.f);
    for (int i = 0; i < 300 && ride.Loading() != "Tap To Start"; ++i) ride.Frame();
    ASSERT_EQ(ride.Loading(), "Tap To Start");
    const game::Motorcycle_Controller* vehicle = game::Motorcycle_Controller::Instance.Get();
    ASSERT_TRUE(vehicle);
    EXPECT_EQ(vehicle->GetTransform().Position(), engine::Vector3(0.f, 2.f, 0.f));
    EXPECT_EQ(ride.flow->_LevelTimer, 0.f) << "the stale checkpoint's time is not taken";
    ride.Tap();
    for (int i = 0; i < 120 && !ride.Playing(); ++i) ride.Frame();
    EXPECT_TRUE(ride.Playing());
    EXPECT_FALSE(ride.Has("Distance To Finish")) << ride.line;
  }
  for (const char* part : {"the stored checkpoint \"CheckPoint7\" is not in Level1: starting at the level's start",
                           "Level1 has no object named \"StartPosition\": starting 2 m above its origin",
                           "Level1 has no object tagged \"Finish\": no distance read-out",
                           "Level1 has no \"CameraSpline\" with a path: the camera keeps its place"}) {
    int lines = 0;
    for (const engine::LogLine& line : log.Lines()) lines += line.text.find(part) != std::string::npos;
    EXPECT_EQ(lines, 1) << part;
  }
}

// Every edition starts headless and loads level 1 with its own vehicle kind.
TEST(RideTrace, EveryEditionLoadsLevelOneWithItsVehicleKind) {
  for (int value = 0; value < game::kEditionCount; ++value) {
    const auto edition = static_cast<game::GameName>(value);
    SCOPED_TRACE(std::string(game::EditionName(edition)));
    RideScene ride(edition);
    ASSERT_TRUE(ride.built);
    for (int i = 0; i < 25 && ride.Loading() != "Tap To Start"; ++i) ride.Frame(0.1);
    ASSERT_EQ(ride.Loading(), "Tap To Start");
    EXPECT_TRUE(ride.Has("\"edition\":\"" + std::string(game::EditionName(edition)) + "\""));
    EXPECT_TRUE(ride.Has(std::string("\"kind\":\"") + (value % 2 ? "quad" : "motorbike") + "\""));
    const game::Motorcycle_Controller* vehicle = game::Motorcycle_Controller::Instance.Get();
    ASSERT_TRUE(vehicle);
    EXPECT_EQ(vehicle->GetGameObject().Name(), value % 2 ? "Quad" : "Moto");
  }
}

TEST(RideTrace, ScriptedBackgroundPausesTheRideSavesAndForegroundKeepsItPaused) {
  engine::Log::SetStderr(false);
  engine::AudioDevice::OpenSilent();
  const testsupport::TempDir temp("ridgerun-lifecycle");
  const std::filesystem::path& dir = temp.Path();
  {
    auto progress = engine::Store::Open(dir / "progress.db");
    engine::Scene scene;
    std::string error;
    auto store = game::OpenContent(kContent, &scene, error);
    ASSERT_TRUE(store) << error;
    ridgerun::Options o;
    o.command = ridgerun::Command::Ride;
    ASSERT_TRUE(ridgerun::BuildGameScene(scene, *store, o, error)) << error;
    // The tap at 3 s starts the countdown; play runs from "GO" at 4.5 s.
    std::ofstream(dir / "script.txt") << "3 tap 640 360\n4.6 keydown Up\n5 background\n5.5 foreground\n6 quit\n";
    o.headless = true;
    o.frameTime = 0.02;
    o.scriptFile = (dir / "script.txt").string();
    o.traceFile = (dir / "trace.jsonl").string();
    o.logFile = (dir / "log.txt").string();
    scene.CreateObject("note").AddComponent<UnsavedNote>();
    ASSERT_EQ(ridgerun::RunScene(scene, o, [&scene](std::string& l) { ridgerun::AppendRideTrace(scene, l); }), 0);

    std::ifstream trace(o.traceFile);
    std::vector<std::string> lines;
    for (std::string l; std::getline(trace, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 301u);  // frames 0..300; the quit latches at frame 300
    EXPECT_NE(lines[249].find("\"timeScale\":1,"), std::string::npos) << lines[249];
    for (size_t f : {250u, 275u, 300u}) {  // background at frame 250, foreground at 275
      EXPECT_NE(lines[f].find("\"timeScale\":0,"), std::string::npos) << lines[f];
      EXPECT_NE(lines[f].find("\"screens\":[\"_PausedScreen\"]"), std::string::npos) << lines[f];
    }
    std::ifstream logIn(o.logFile);
    const std::string log((std::istreambuf_iterator<char>(logIn)), {});
    EXPECT_NE(log.find("250 5.000 [app] background\n250 5.000 [store] saved (background)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("275 5.500 [app] foreground\n"), std::string::npos) << log;
    // On the disk while the game still runs.
    EXPECT_EQ(engine::Store::Open(dir / "progress.db")->ReadText("note"), "written before the background");
  }
  engine::AudioDevice::Close();
  engine::Layers::Reset();
  engine::Log::SetStderr(true);
}

}  // namespace
