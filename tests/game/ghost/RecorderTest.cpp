#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/ghost/Recorder.h"
#include "game/ghost/RecordingText.h"
#include "game/ghost/VectorText.h"

using namespace engine;
using game::InputSample;
using game::RecordedInput;
using game::Recorder;
using game::Recording;
using game::RecordingFrame;
using game::SyncedProperty;
using game::TextToVector;
using game::VectorToText;

namespace {

// A recorder on an object, stepped by whole frames of a length that binary floats hold exactly.
class RecorderTest : public testing::Test {
protected:
  void SetUp() override {
    recorder.frameRate = 4;
    Recorder::SetAxisReader([this](std::string_view name) { return name == "Horizontal" ? axis : -axis; });
  }
  void TearDown() override { Recorder::SetAxisReader({}); }

  void Frames(int n, float seconds = 0.25f) {
    for (int i = 0; i < n; ++i) scene.RunFrame(seconds);
  }
  const SyncedProperty* Prop(const Recording& r, int frame, const char* name) {
    return r.frames.at(static_cast<size_t>(frame)).FindProperty(name);
  }
  static std::vector<int> SyncedFrames(const Recording& r) {
    std::vector<int> out;
    for (int i = 0; i < r.FrameCount(); ++i)
      if (r.frames[i].FindProperty("position") && r.frames[i].FindProperty("rotation")) out.push_back(i);
    return out;
  }
  // A recording of `count` frames at 4 per second, where frame i in `placed` holds position
  // (i, 0, 0) and rotation (0, 10 i, 0).
  static Recording Track(int count, std::vector<int> placed) {
    Recording r;
    r.frameRate = 4;
    r.frames.resize(static_cast<size_t>(count));
    for (int i : placed) {
      r.AddProperty(i, {"position", VectorToText({float(i), 0.f, 0.f})});
      r.AddProperty(i, {"rotation", VectorToText({0.f, 10.f * i, 0.f})});
    }
    return r;
  }
  float X() const { return object.GetTransform().Position().x; }

  Scene scene;
  GameObject& object = scene.CreateObject("Vehicle");
  Recorder& recorder = object.AddComponent<Recorder>();
  float axis = 0.f;
};

}  // namespace

TEST_F(RecorderTest, RecordsOneFramePerFrameIntervalOfScaledTime) {
  RecordedInput horizontal;
  horizontal.inputName = "Horizontal";
  horizontal.isAxis = true;
  recorder.inputsToRecord = {horizontal};
  recorder.syncLocation = false;
  recorder.NewRecording();
  EXPECT_TRUE(recorder.IsRecording());
  for (int i = 0; i < 3; ++i) {
    axis = 0.25f * static_cast<float>(i);
    Frames(1);
  }
  Recording r = recorder.GetRecording();
  EXPECT_EQ(r.frameRate, 4);
  ASSERT_EQ(r.FrameCount(), 3);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(r.frames[i].inputs.size(), 1u);
    EXPECT_EQ(r.frames[i].inputs[0].axisValue, 0.25f * static_cast<float>(i));
    EXPECT_TRUE(r.frames[i].syncedProperties.empty());
  }
  // A long frame (three intervals of scaled time) catches up with one recorded frame per
  // interval, all sampled now.
  axis = 1.f;
  Time::SetTimeScale(3.f);
  Frames(1);
  r = recorder.GetRecording();
  ASSERT_EQ(r.FrameCount(), 6);
  EXPECT_EQ(r.frames[5].inputs[0].axisValue, 1.f);
  // A stopped clock records nothing.
  Time::SetTimeScale(0.f);
  Frames(4);
  EXPECT_EQ(recorder.GetRecording().FrameCount(), 6);
  EXPECT_EQ(recorder.CurrentTime(), 1.5f);
}

TEST_F(RecorderTest, SyncsPositionAtOnceThenOncePerSyncIntervalLeavingEmptyFrames) {
  object.GetTransform().SetPosition({1.f, 2.f, 3.f});
  object.GetTransform().SetEulerAngles({0.f, 90.f, 0.f});
  recorder.NewRecording();
  Frames(1);
  object.GetTransform().SetPosition({12.5f, 3.25f, -0.75f});
  Frames(11);  // game time 0.25 .. 2.75
  const Recording r = recorder.GetRecording();
  // Game time must pass the next sync time: 0 (at once), then after 1.0 s and 2.25 s.
  EXPECT_EQ(SyncedFrames(r), (std::vector<int>{0, 5, 10}));
  ASSERT_EQ(r.FrameCount(), 11);  // frame 11 received nothing, so the list ends at 10
  EXPECT_EQ(recorder.FrameIndex(), 12);
  EXPECT_EQ(r.frames[3], RecordingFrame{});
  EXPECT_EQ(Prop(r, 0, "position")->property, "1,2,3");
  EXPECT_EQ(Prop(r, 0, "rotation")->property, VectorToText(Quaternion::Euler(0.f, 90.f, 0.f).EulerAngles()));
  EXPECT_EQ(Prop(r, 5, "position")->property, "12.5,3.25,-0.75");
  EXPECT_EQ(recorder.CurrentTime(), 3.f);
}

TEST_F(RecorderTest, SyncRateAndSyncSwitchSetWhichFramesHoldPlaces) {
  struct Case {
    bool sync;
    float rate;
    std::vector<int> synced;
  };
  const Case cases[] = {
      {true, 2.f, {0, 3, 6, 9}},  // next sync 0.5 s on: game time 0.75, 1.5, 2.25
      {true, 4.f, {0, 2, 4, 6, 8, 10}},
      {true, 0.f, {0}},  // never again after the first
      {false, 1.f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    recorder.syncLocation = c.sync;
    recorder.syncRate = c.rate;
    recorder.NewRecording();
    Frames(11);
    EXPECT_EQ(SyncedFrames(recorder.GetRecording()), c.synced);
  }
}

TEST_F(RecorderTest, SamplesButtonsFromTheMouseOrKeepsTheirSetting) {
  RecordedInput mouse, fixed, other;
  mouse.inputName = "Fire1";
  mouse.mouseButtonNum = 0;
  fixed.inputName = "Always";
  fixed.buttonState = true;
  other.inputName = "Right";
  other.mouseButtonNum = 1;
  other.buttonState = true;
  recorder.inputsToRecord = {mouse, fixed, other};
  recorder.syncLocation = false;
  recorder.NewRecording();
  scene.Input().Queue({InputEvent::Type::PointerDown, Key::None, 0, {10.f, 10.f}});
  Frames(1);
  scene.Input().Queue({InputEvent::Type::PointerUp, Key::None, 0, {10.f, 10.f}});
  Frames(2);
  const Recording r = recorder.GetRecording();
  ASSERT_EQ(r.FrameCount(), 3);
  EXPECT_TRUE(r.frames[0].inputs[0].buttonState);
  EXPECT_FALSE(r.frames[2].inputs[0].buttonState);
  EXPECT_TRUE(r.frames[2].inputs[1].buttonState);
  EXPECT_FALSE(r.frames[0].inputs[2].buttonState);  // the engine has no second mouse button
  EXPECT_EQ(r.frames[0].inputs[0].mouseButtonNum, 0);
}

TEST_F(RecorderTest, NewRecordingStartsAfreshAndStopKeepsTheRecording) {
  recorder.NewRecording();
  recorder.SyncProperty("lap", "1");
  Frames(6);  // places at frames 0 and 5
  recorder.Stop();
  EXPECT_EQ(recorder.GetMode(), Recorder::Mode::Passthrough);
  EXPECT_EQ(recorder.FrameIndex(), 0);
  EXPECT_EQ(recorder.CurrentTime(), 0.f);
  Recording kept = recorder.GetRecording();
  EXPECT_EQ(kept.FrameCount(), 6);
  EXPECT_EQ(Prop(kept, 0, "lap")->property, "1");
  kept.frames.clear();  // a copy
  EXPECT_EQ(recorder.GetRecording().FrameCount(), 6);
  Frames(3);  // pass-through records nothing
  EXPECT_EQ(recorder.GetRecording().FrameCount(), 6);

  recorder.frameRate = 0;  // counts as 1
  recorder.NewRecording();
  EXPECT_EQ(recorder.GetRecording().FrameCount(), 0);
  EXPECT_EQ(recorder.GetRecording().frameRate, 1);
}

TEST_F(RecorderTest, PlaybackAppliesEveryFrameAfterThePreviousIndex) {
  recorder.Play(Track(12, {0, 2, 3, 7}), 0.f);
  EXPECT_TRUE(recorder.IsPlaying());
  Frames(1);  // index 0: the walk starts after the current index, so frame 0 is not applied
  EXPECT_EQ(object.GetTransform().Position(), Vector3::Zero());
  Frames(1);  // index 1: nothing recorded there
  EXPECT_EQ(X(), 0.f);
  Frames(1);  // index 2
  EXPECT_EQ(X(), 2.f);
  EXPECT_NEAR(object.GetTransform().EulerAngles().y, 20.f, 1e-4f);
  Time::SetTimeScale(5.f);
  Frames(1);  // index 3, then time moves 1.25 s
  EXPECT_EQ(X(), 3.f);
  Time::SetTimeScale(1.f);
  Frames(1);  // index 8 walks 4..8 in one step: frame 7 is the last place
  EXPECT_EQ(X(), 7.f);
  EXPECT_EQ(recorder.FrameIndex(), 8);
}

TEST_F(RecorderTest, PlaybackSkipsEmptyTextsAndTurnsBadTextsToZero) {
  Recording r = Track(6, {1});
  r.AddProperty(2, {"position", ""});
  r.AddProperty(2, {"rotation", std::nullopt});
  r.AddProperty(3, {"position", "not,a,vector"});
  recorder.Play(r, 0.f);
  Frames(3);  // applies 1 and 2
  EXPECT_EQ(X(), 1.f);
  EXPECT_NEAR(object.GetTransform().EulerAngles().y, 10.f, 1e-4f);
  Frames(1);
  EXPECT_EQ(object.GetTransform().Position(), Vector3::Zero());
}

TEST_F(RecorderTest, PlaybackEndsPastTheLastFrameAndLeavesTheObjectThere) {
  recorder.Play(Track(3, {1, 2}), 0.f);
  Frames(3);  // index 2
  EXPECT_EQ(X(), 2.f);
  Frames(1);  // index 3 equals the frame count: still playing, nothing to apply
  EXPECT_TRUE(recorder.IsPlaying());
  EXPECT_EQ(recorder.FrameIndex(), 3);
  Frames(1);  // index 4 exceeds it
  EXPECT_EQ(recorder.GetMode(), Recorder::Mode::Passthrough);
  EXPECT_EQ(recorder.FrameIndex(), 0);
  EXPECT_EQ(recorder.PlaybackTime(), 0.0);
  EXPECT_EQ(X(), 2.f);
  Frames(2);
  EXPECT_EQ(X(), 2.f);
}

TEST_F(RecorderTest, PlaybackWithSnappingOffLeavesTheObjectAlone) {
  recorder.snapToSyncedLocation = false;
  recorder.Play(Track(8, {1, 2, 3}), 0.f);
  Frames(5);
  EXPECT_EQ(object.GetTransform().Position(), Vector3::Zero());
  EXPECT_EQ(recorder.FrameIndex(), 4);
}

TEST_F(RecorderTest, PlayingFromATimeStartsAtThatFrame) {
  Recording r = Track(2000, {1200, 1201});
  r.frameRate = 60;
  recorder.Play(r, 20.f);
  EXPECT_EQ(recorder.FrameIndex(), 1200);
  EXPECT_EQ(recorder.CurrentTime(), 20.f);
  Frames(1, 1.f / 64.f);  // index 1200 again: nothing applied
  EXPECT_EQ(X(), 0.f);
  Frames(1, 1.f / 64.f);  // 20.015625 s: index 1200 still
  Frames(1, 1.f / 64.f);  // 20.03125 s: index 1201
  EXPECT_EQ(X(), 1201.f);
  // A negative start applies nothing before frame 0 and does not fail.
  recorder.Play(r, -0.5f);
  Frames(40, 1.f / 64.f);
  EXPECT_EQ(X(), 1201.f);
}

TEST_F(RecorderTest, PauseHoldsPlaybackAndPlayResumesWhereItStopped) {
  recorder.Play(Track(20, {1, 2, 3, 4, 5, 6}), 0.f);
  Frames(3);
  EXPECT_EQ(X(), 2.f);
  recorder.Pause();
  Frames(5);
  EXPECT_EQ(X(), 2.f);
  EXPECT_EQ(recorder.FrameIndex(), 2);
  EXPECT_EQ(recorder.PlaybackTime(), 0.75);
  recorder.Play();
  Frames(1);
  EXPECT_EQ(X(), 3.f);
  // Play with no pause restarts the current recording from time 0.
  recorder.Stop();
  recorder.Play();
  EXPECT_EQ(recorder.FrameIndex(), 0);
  Frames(2);
  EXPECT_EQ(X(), 1.f);
  EXPECT_EQ(recorder.GetRecording().FrameCount(), 20);
}

TEST_F(RecorderTest, ARecordingPlaysBackThroughItsText) {
  // What the vehicle's recorder makes, the ghost's recorder replays from the stored text. Game
  // time must pass the next sync time, so at 4 syncs a second and 4 frames a second every
  // second frame holds a place.
  recorder.syncRate = 4.f;
  recorder.NewRecording();
  for (int i = 0; i < 8; ++i) {
    object.GetTransform().SetPosition({static_cast<float>(i) * 1.5f, 0.5f, 0.f});
    Frames(1);
  }
  const Recording made = recorder.GetRecording();
  EXPECT_EQ(SyncedFrames(made), (std::vector<int>{0, 2, 4, 6}));
  const auto stored = game::TextToRecording(game::RecordingToText(made));
  ASSERT_TRUE(stored);
  GameObject& ghost = scene.CreateObject("Ghost");
  Recorder& player = ghost.AddComponent<Recorder>();
  player.Play(*stored, 0.f);
  Frames(5);
  EXPECT_EQ(ghost.GetTransform().Position(), Vector3(6.f, 0.5f, 0.f));  // frame 4
  Frames(2);
  EXPECT_EQ(ghost.GetTransform().Position(), Vector3(9.f, 0.5f, 0.f));  // frame 6
}

TEST_F(RecorderTest, SettingsAreReflectedForContent) {
  const TypeInfo& type = Recorder::StaticType();
  for (const char* field : {"frameRate", "syncLocation", "syncRate", "snapToSyncedLocation", "inputsToRecord"})
    EXPECT_NE(type.FindField(field), nullptr) << field;
  EXPECT_NE(TypeRegistry::Find("Recorder"), nullptr);
  const Recorder& fresh = scene.CreateObject("Fresh").AddComponent<Recorder>();
  EXPECT_EQ(fresh.frameRate, 60);
  EXPECT_TRUE(fresh.syncLocation);
  EXPECT_EQ(fresh.syncRate, 1.f);
  EXPECT_TRUE(fresh.snapToSyncedLocation);
}

TEST_F(RecorderTest, PlaybackReadsANonFiniteAxisValueAsZero) {
  // Frame 1 holds an axis pushed beyond the float range (an infinity once read) and a normal one.
  const auto r = game::TextToRecording(
      R"({"frameRate":4,"frames":[{},{"inputs":[{"inputName":"Horizontal","isAxis":true,"axisValue":1e39},)"
      R"({"inputName":"Vertical","isAxis":true,"axisValue":-0.5}]},{}]})");
  ASSERT_TRUE(r);
  ASSERT_TRUE(std::isinf(r->frames[1].inputs[0].axisValue));
  recorder.Play(*r, 0.f);
  EXPECT_EQ(recorder.PlayedAxis("Vertical"), 0.f) << "nothing played yet";
  Frames(2);
  EXPECT_EQ(recorder.PlayedAxis("Horizontal"), 0.f);
  EXPECT_EQ(recorder.PlayedAxis("Vertical"), -0.5f);
  EXPECT_EQ(recorder.PlayedAxis("Jump"), 0.f);
}
