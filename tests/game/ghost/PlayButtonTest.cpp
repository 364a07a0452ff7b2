#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Layers.h"
#include "engine/scene/ObjectStore.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/content/GameContent.h"
#include "game/flow/MenuManager.h"
#include "game/flow/ProgressKeys.h"
#include "game/ghost/PlayButton.h"
#include "game/ghost/Recorder.h"
#include "game/ghost/RecordingText.h"
#include "game/ghost/VectorText.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace {

namespace keys = game::ProgressKeys;
using game::PlayButton;
using game::Recorder;
using game::Recording;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kLevel = 3;

// A recording at 60 frames per second of `seconds` whole seconds whose frame i (every 6th) sits
// at x = start + i / 6.
Recording Track(int frames, float startX = 0.f) {
  Recording r;
  r.frameRate = 60;
  for (int i = 0; i < frames; i += 6) {
    r.AddProperty(i, {"position", game::VectorToText({startX + float(i) / 6.f, 1.f, 0.f})});
    r.AddProperty(i, {"rotation", game::VectorToText({0.f, 0.f, 0.f})});
  }
  r.frames.resize(static_cast<size_t>(frames));
  return r;
}

// The flow controller with the ghost component on the game scene's flow object, the real ghost
// templates from the content folder, and a vehicle whose chassis carries a recorder as the
// vehicle templates do. Frames run through the real engine loop at 60 per second.
class PlayButtonTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine::Log::SetStderr(false);
    engine::AudioDevice::OpenSilent();
    std::string error;
    content = game::OpenContent(std::filesystem::path(RIDGERUN_SOURCE_DIR) / "content", &scene, error);
    ASSERT_TRUE(content) << error;
    engine::Template* ghostTemplate = content->GetTemplate("MotoGhost");
    ASSERT_NE(ghostTemplate, nullptr);
    {
      engine::Scene::BuildScope build(scene);
      engine::GameObject& o = scene.CreateObject("GameFlow");
      flow = &o.AddComponent<game::MenuManager>();
      flow->_LevelNumber = kLevel;
      flow->_GameName = game::GameName::BikeHills;
      flow->_MotoGhostTemplate = &ghostTemplate->Root();
      ghost = &o.AddComponent<PlayButton>();
    }
    NewVehicle();
    Frame();  // the flow's Start: the ghost component and its template
  }
  void TearDown() override {
    engine::AudioDevice::Close();
    engine::Layers::Reset();
    engine::Log::SetStderr(true);
  }

  // A new vehicle replaces the old one, as a level load does.
  void NewVehicle(float x = 0.f) {
    if (vehicle) scene.DestroyImmediate(vehicle->GetGameObject());
    engine::GameObject& o = scene.CreateObject("Motorcycle");
    o.SetTag("Player");
    o.GetTransform().SetPosition({x, 0.f, 0.f});
    vehicle = &o.AddComponent<game::Motorcycle_Controller>();
    engine::GameObject& chassis = o.CreateChild("Chassis");
    chassis.GetTransform().SetLocalPosition({0.f, 0.5f, 0.f});
    chassisRecorder = &chassis.AddComponent<Recorder>();
    chassisRecorder->syncRate = 10.f;
    for (const char* axis : {"Horizontal", "Vertical"}) {
      game::RecordedInput input;
      input.inputName = axis;
      input.isAxis = true;
      chassisRecorder->inputsToRecord.push_back(input);
    }
  }
  void MoveVehicleTo(float x) { vehicle->GetTransform().SetPosition({x, 0.f, 0.f}); }

  void Frame() { scene.RunFrame(kFrame); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // "GO" of a level start.
  void Go() {
    ghost->StartRecording();
    ghost->StartPlay();
  }
  // One attempt: "GO", `frames` frames ridden, the vehicle ends at `endX` and crashes.
  void Attempt(int frames, float endX) {
    NewVehicle();
    Go();
    Frames(frames);
    MoveVehicleTo(endX);
    ghost->StopRecording(false);
  }
  void StoreRun(const std::string& key, const std::string& lengthKey, const Recording& r) {
    progress->WriteText(key, game::RecordingToText(r));
    progress->WriteFloat(lengthKey, float(r.FrameCount() / r.frameRate));
  }
  engine::GameObject* Ghost() const { return ghost->Ghost(); }
  float GhostX() const { return Ghost()->GetTransform().Position().x; }

  std::unique_ptr<engine::Store> progress = engine::Store::OpenInMemory();
  engine::Scene scene;
  std::unique_ptr<engine::ResourceStore> content;
  game::MenuManager* flow = nullptr;
  PlayButton* ghost = nullptr;
  game::Motorcycle_Controller* vehicle = nullptr;
  Recorder* chassisRecorder = nullptr;
};

TEST_F(PlayButtonTest, TheFlowHandsTheEditionsGhostTemplateToTheGhostComponent) {
  EXPECT_EQ(flow->_PlayButton.Get(), ghost);
  ASSERT_TRUE(ghost->playbackCharacterTemplate);
  EXPECT_EQ(ghost->playbackCharacterTemplate->GetGameObject().Name(), "MotoGhost");
}

TEST_F(PlayButtonTest, AnAttemptIsStoredOnlyWhenItGotStrictlyFarther) {
  struct Case {
    int frames;
    float endX;
    float storedX;       // "recording distance" afterwards
    float storedLength;  // "recording length" afterwards: whole seconds of the kept attempt
  };
  const Case cases[] = {
      {130, 50.f, 50.f, 2.f},  // the first crash stores
      {250, 50.f, 50.f, 2.f},  // an equal x keeps the stored one
      {190, 80.f, 80.f, 3.f},  // a greater x replaces it
      {400, 79.f, 80.f, 3.f},  // a smaller x keeps it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endX);
    Attempt(c.frames, c.endX);
    EXPECT_FALSE(ghost->isRecording);
    EXPECT_EQ(progress->ReadFloat(keys::kRecordingDistance), c.storedX);
    EXPECT_EQ(progress->ReadFloat(keys::kRecordingLength), c.storedLength);
    const auto stored = game::TextToRecording(progress->ReadText(keys::kRecording));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->FrameCount() / 60, int(c.storedLength));
  }
  EXPECT_FALSE(progress->HasUnsavedChanges());
}

TEST_F(PlayButtonTest, StoredLengthIsTheRecordingsWholeSeconds) {
  // At frames of 1/60 s (a float a little above it) the recorder takes frames 0 and 1 in the
  // first step, so n frames ridden make n + 1 recorded frames.
  struct Case {
    int ridden;
    int recorded;
    float seconds;
  };
  for (const Case& c : {Case{1, 2, 0.f}, Case{58, 59, 0.f}, Case{59, 60, 1.f}, Case{653, 654, 10.f}}) {
    SCOPED_TRACE(c.recorded);
    progress->Delete(keys::kRecordingDistance);
    Attempt(c.ridden, 10.f);
    const auto stored = game::TextToRecording(progress->ReadText(keys::kRecording));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->FrameCount(), c.recorded);
    EXPECT_EQ(progress->ReadFloat(keys::kRecordingLength), c.seconds);
  }
}

TEST_F(PlayButtonTest, AGhostShorterThanASecondIsRemovedInTheStepThatMadeIt) {
  StoreRun(std::string(keys::kRecording), std::string(keys::kRecordingLength), Track(30));
  engine::LogCapture log;
  Go();
  EXPECT_EQ(Ghost(), nullptr);
  EXPECT_FALSE(ghost->isPlaying);
  Frame();
  EXPECT_EQ(scene.Find("MotoGhost"), nullptr);
  EXPECT_TRUE(log.Contains("[ghost] StartPlay"));
}

TEST_F(PlayButtonTest, NoStoredRunMeansNoGhost) {
  Go();
  Frames(3);
  EXPECT_EQ(Ghost(), nullptr);
  EXPECT_FALSE(ghost->isPlaying);
  EXPECT_TRUE(ghost->isRecording);
}

TEST_F(PlayButtonTest, TheGhostRunsTheStoredRecordingAndGoesWhenItsTimeIsUp) {
  StoreRun(std::string(keys::kRecording), std::string(keys::kRecordingLength), Track(180, 100.f));
  Go();
  ASSERT_NE(Ghost(), nullptr);
  EXPECT_TRUE(ghost->isPlaying);
  EXPECT_EQ(ghost->curPlayer->GetGameObject().Name(), "MotoGhost");
  EXPECT_TRUE(Ghost()->GetComponentsInChildren<engine::Collider>(true).empty()) << "a ghost never collides";
  Frames(60);
  EXPECT_NEAR(GhostX(), 110.f, 1.01f);
  Frames(115);
  ASSERT_NE(Ghost(), nullptr);
  Frames(10);  // past 3 s of play time
  EXPECT_EQ(Ghost(), nullptr);
  EXPECT_FALSE(ghost->isPlaying);
  EXPECT_TRUE(ghost->isRecording) << "the player's own recording goes on";
}

TEST_F(PlayButtonTest, StartPlayPausesAnAdvancingGhostAndResumesItWhereItStopped) {
  StoreRun(std::string(keys::kRecording), std::string(keys::kRecordingLength), Track(600));
  Go();
  Frames(60);
  const float x = GhostX();
  ghost->StartPlay();
  EXPECT_FALSE(ghost->isPlaying);
  EXPECT_EQ(ghost->curPlayer->GetMode(), Recorder::Mode::Pause);
  Frames(120);
  EXPECT_EQ(GhostX(), x) << "a paused ghost stands still";
  ghost->StartPlay();
  EXPECT_TRUE(ghost->isPlaying);
  Frames(60);
  EXPECT_NEAR(GhostX(), x + 10.f, 1.01f) << "resumed where it stopped";
  // The play time does not run while paused: the ghost outlasts its 10 s by the 2 s of pause.
  Frames(400);
  EXPECT_NE(Ghost(), nullptr);
  Frames(100);
  EXPECT_EQ(Ghost(), nullptr);
}

TEST_F(PlayButtonTest, AfterACheckpointTheNextGhostStartsAtThatMomentOnce) {
  // The first attempt passes a checkpoint 20 s in, then crashes farther on.
  Go();
  Frames(1199);  // frame index 1200 (see StoredLengthIsTheRecordingsWholeSeconds)
  EXPECT_EQ(chassisRecorder->CurrentTime(), 20.f);
  ghost->SavePlayTime();
  EXPECT_EQ(progress->ReadFloat(keys::kCurrentTime), 20.f);
  Frames(120);
  MoveVehicleTo(300.f);
  ghost->StopRecording(false);

  // The restart at the checkpoint: the ghost starts at frame 1200 and the moment is used up.
  NewVehicle(250.f);
  engine::LogCapture log;
  Go();
  ASSERT_NE(ghost->curPlayer.Get(), nullptr);
  EXPECT_EQ(ghost->curPlayer->FrameIndex(), 1200);
  EXPECT_TRUE(log.Contains("[ghost] currentTime = 20"));
  EXPECT_FALSE(progress->Has(keys::kCurrentTime));
  ghost->StopRecording(false);

  // The next start with no checkpoint passed in between begins at 0.
  NewVehicle();
  Go();
  ASSERT_NE(ghost->curPlayer.Get(), nullptr);
  EXPECT_EQ(ghost->curPlayer->FrameIndex(), 0);
}

TEST_F(PlayButtonTest, TheLevelsBestRunIsPreferredWithItsOwnLength) {
  StoreRun(std::string(keys::kRecording), std::string(keys::kRecordingLength), Track(120, 0.f));
  StoreRun(keys::RecordingOf(kLevel), keys::RecordingLengthOf(kLevel), Track(300, 500.f));
  Go();
  Frames(12);
  EXPECT_NEAR(GhostX(), 501.f, 0.01f);
  Frames(240);  // beyond the unnumbered run's 2 s
  EXPECT_NE(Ghost(), nullptr) << "the length is the best run's 5 s";
}

TEST_F(PlayButtonTest, AStoredTextThatDoesNotReadGivesNoGhostAndOneLine) {
  progress->WriteText(keys::kRecording, R"({"frameRate":60,"frames":[{"speed":1}]})");
  progress->WriteFloat(keys::kRecordingLength, 5.f);
  progress->WriteFloat(keys::kCurrentTime, 2.f);
  engine::LogCapture log;
  Go();
  Frames(3);
  EXPECT_EQ(Ghost(), nullptr);
  EXPECT_FALSE(ghost->isPlaying);
  int lines = 0;
  for (const engine::LogLine& line : log.Lines())
    if (line.text.find("does not read") != std::string::npos) {
      ++lines;
      EXPECT_NE(line.text.find("unknown key \"speed\""), std::string::npos) << line.text;
    }
  EXPECT_EQ(lines, 1);
  EXPECT_FALSE(progress->Has(keys::kCurrentTime));
  // Play goes on: the attempt is recorded and, crashing farther, replaces the bad text.
  EXPECT_TRUE(ghost->isRecording);
  MoveVehicleTo(5.f);
  ghost->StopRecording(false);
  EXPECT_TRUE(game::TextToRecording(progress->ReadText(keys::kRecording)));
}

TEST_F(PlayButtonTest, StopRecordingWhileNotRecordingLeavesTheGhostAlone) {
  StoreRun(std::string(keys::kRecording), std::string(keys::kRecordingLength), Track(600));
  progress->WriteFloat(keys::kRecordingDistance, 100.f);
  Go();
  ghost->StopRecording(false);  // the crash, short of the stored run: recording ends, the ghost goes
  EXPECT_EQ(Ghost(), nullptr);
  // A ghost playing with recording stopped (the player reached the main menu twice, say).
  ghost->StartPlay();
  ASSERT_NE(Ghost(), nullptr);
  engine::LogCapture log;
  ghost->StopRecording(false);
  EXPECT_TRUE(log.Contains("[ghost] StopRecording"));
  EXPECT_TRUE(log.Contains("[ghost] Not Recording Though"));
  EXPECT_NE(Ghost(), nullptr);
  EXPECT_TRUE(ghost->isPlaying);
}

TEST_F(PlayButtonTest, TheBestRunGoesUnderTheLevelsNumberedKeys) {
  Go();
  Frames(200);
  ghost->SavePlayTime();
  MoveVehicleTo(603.f);
  ghost->StopRecording(true);
  EXPECT_EQ(progress->ReadFloat(keys::RecordingDistanceOf(kLevel)), 603.f);
  EXPECT_EQ(progress->ReadFloat(keys::RecordingLengthOf(kLevel)), 3.f);
  EXPECT_TRUE(game::TextToRecording(progress->ReadText(keys::RecordingOf(kLevel))));
  EXPECT_EQ(keys::RecordingOf(10), "recording 10");
  EXPECT_FALSE(progress->Has(keys::kCurrentTime));
  EXPECT_FALSE(progress->Has(keys::kRecording)) << "the unfinished-attempt keys are not touched";
  EXPECT_FALSE(progress->HasUnsavedChanges());
}

TEST_F(PlayButtonTest, ALevelLoadRemovesTheGhostOfThePreviousLevel) {
  StoreRun(std::string(keys::kRecording), std::string(keys::kRecordingLength), Track(600, 100.f));
  Go();
  Frames(30);
  ASSERT_NE(Ghost(), nullptr);
  flow->LoadLevel(kLevel + 1);
  Frame();
  EXPECT_EQ(Ghost(), nullptr);
  EXPECT_FALSE(ghost->isPlaying);
  // At the new level's "GO" its own ghost starts instead of the old one being paused.
  StoreRun(keys::RecordingOf(kLevel + 1), keys::RecordingLengthOf(kLevel + 1), Track(600, 900.f));
  NewVehicle();
  Go();
  ASSERT_NE(Ghost(), nullptr);
  EXPECT_TRUE(ghost->isPlaying);
  Frames(12);
  EXPECT_NEAR(GhostX(), 901.f, 0.01f);
}

TEST_F(PlayButtonTest, WithoutAVehicleNothingIsRecordedOrStored) {
  scene.DestroyImmediate(vehicle->GetGameObject());
  vehicle = nullptr;
  ghost->StartRecording();
  ghost->SavePlayTime();
  ghost->StopRecording(false);
  EXPECT_FALSE(ghost->isRecording);
  EXPECT_FALSE(progress->Has(keys::kCurrentTime));
  EXPECT_FALSE(progress->Has(keys::kRecording));
}

TEST_F(PlayButtonTest, AFinishWithANewBestTimeKeepsThatRunAsTheLevelsBestRun) {
  struct Case {
    float time;
    int frames;
    bool fromCheckpoint;
    float bestLength;  // "recording length 3" afterwards
  };
  const Case cases[] = {
      {80.f, 100, false, 1.f},  // the first finish is a new best
      {90.f, 300, false, 1.f},  // slower: the best run stays
      {70.f, 300, true, 1.f},   // faster, but resumed at a checkpoint: recorded from there only
      {60.f, 400, false, 6.f},  // faster from the start: it replaces the best run
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    if (c.fromCheckpoint) {
      progress->WriteText(keys::kCurrentCheckpoint, "CheckPoint1");
    } else {
      progress->Delete(keys::kCurrentCheckpoint);
    }
    NewVehicle();
    Go();
    Frames(c.frames);
    flow->_LevelTimer = c.time;
    flow->Finished();
    EXPECT_EQ(progress->ReadFloat(keys::RecordingLengthOf(kLevel)), c.bestLength);
  }
  // The next attempt races the best run.
  NewVehicle();
  Go();
  ASSERT_NE(Ghost(), nullptr);
  EXPECT_TRUE(ghost->isPlaying);
}

}  // namespace

TEST_F(PlayButtonTest, AnAttemptWhoseRecordingWouldNotReadBackIsNotStored) {
  Attempt(130, 50.f);
  const std::string stored = progress->ReadText(keys::kRecording);
  // An input with a 10 000-character name in every frame: some 28 s make more than the reader's
  // 16 MB.
  NewVehicle();
  game::RecordedInput wide;
  wide.inputName = std::string(10000, 'w');
  chassisRecorder->inputsToRecord.push_back(wide);
  Go();
  Frames(1700);
  MoveVehicleTo(500.f);
  engine::LogCapture log;
  ghost->StopRecording(false);
  EXPECT_EQ(progress->ReadText(keys::kRecording), stored) << "the stored attempt stays";
  EXPECT_EQ(progress->ReadFloat(keys::kRecordingDistance), 50.f);
  bool told = false;
  for (const auto& line : log.Lines()) told = told || line.text.find("would not read back") != std::string::npos;
  EXPECT_TRUE(told);
}

TEST_F(PlayButtonTest, AStoredRunWithoutAPositiveFrameRateGivesNoGhostAndOneLine) {
  for (const char* rate : {"0", "-5"}) {
    SCOPED_TRACE(rate);
    progress->WriteText(keys::kRecording, std::string(R"({"frameRate":)") + rate + R"(,"frames":[]})");
    progress->WriteFloat(keys::kRecordingLength, 5.f);
    engine::LogCapture log;
    NewVehicle();
    Go();
    Frames(3);
    EXPECT_EQ(Ghost(), nullptr);
    int lines = 0;
    for (const engine::LogLine& line : log.Lines())
      lines += line.text.find("does not read (line 1, column 1: its frame rate is " + std::string(rate)) !=
               std::string::npos;
    EXPECT_EQ(lines, 1);
    ghost->StopRecording(false);
    progress->Delete(keys::kRecordingDistance);
  }
}
