/*
 * Checks when coroutines started on a behaviour resume and what stops them, by running a Scene
 * frame by frame and comparing a journal with expected lines. Runner's routines append a tag and
 * the frame number as they pass each point, Frames advances the scene, and Marks picks out the
 * entries with one prefix. The journal outlives a single test, so the fixture clears it, and some
 * tests clear it again just before the part they compare.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/core/Log.h"
#include "engine/scene/RoutineScheduler.h"
#include "support/TestTypes.h"

using namespace engine;
using scenetest::Journal;

namespace {

// A behaviour whose routines write "<tag>@<frame>" to the journal when they resume.
class Runner : public Behaviour {
  RIDGERUN_COMPONENT(Runner, Behaviour)

public:
  static void Mark(const std::string& tag) { Journal().push_back(tag + "@" + std::to_string(Time::FrameCount())); }

  Routine WaitScaled(float seconds) {
    co_await WaitSeconds(seconds);
    Mark("scaled");
  }
  Routine WaitReal(float seconds) {
    co_await WaitRealtime(seconds);
    Mark("real");
  }
  // The tag is taken by value so that the coroutine keeps its own copy; a reference to the
  // caller's temporary string would dangle after the first wait. The loop has no exit, so a Ticker
  // ends only when something outside stops it.
  Routine Ticker(std::string tag) {
    for (;;) {
      Mark(tag);
      co_await WaitNextFrame();
    }
  }
  Routine Child(std::string tag) {
    Mark(tag + ".in");
    co_await WaitNextFrame();
    Mark(tag + ".out");
  }
  Routine Parent() {
    Mark("parent.before");
    co_await Child("child");
    Mark("parent.after");
  }
  Routine InstantChildren(int n) {
    // Children that never wait must not grow the stack.
    for (int i = 0; i < n; ++i) co_await Nothing();
    Mark("instant.done");
  }
  // The co_return is what makes this a coroutine; it finishes without ever waiting.
  Routine Nothing() { co_return; }
  Routine EndOfFrame() {
    co_await WaitEndOfFrame();
    Mark("eof");
  }
  Routine PhysicsStep() {
    co_await WaitPhysicsStep();
    Mark("step");
  }
  // The wait comes first, so the exception is thrown while a frame resumes the routine and not
  // inside StartRoutine.
  Routine Thrower() {
    co_await WaitNextFrame();
    throw std::runtime_error("boom");
  }
  void LateUpdate() override { Mark("late"); }

  // The registered name is "Ticker" but the method behind it is NamedTicker, which is no coroutine
  // itself: it hands back the Routine made by Ticker("named"). Entries from a start by name
  // therefore begin with "named".
  static void Reflect(TypeBuilder<Runner>& t) { t.NamedRoutine("Ticker", &Runner::NamedTicker); }
  Routine NamedTicker() { return Ticker("named"); }
};

RIDGERUN_TEST_COMPONENT(Runner)

class RoutineTest : public testing::Test {
protected:
  void SetUp() override {
    Journal().clear();
    runner = &scene.CreateObject("R").AddComponent<Runner>();
  }
  // rfind with position 0 can match only at the start, so this is a prefix test. A one-letter tag
  // works as long as no other tag in the test begins with it; Runner's own "late" entries begin
  // with l.
  std::vector<std::string> Marks(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& j : Journal())
      if (j.rfind(prefix, 0) == 0) out.push_back(j);
    return out;
  }
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) scene.RunFrame(dt);
  }
  Scene scene;
  Runner* runner = nullptr;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(RoutineTest, WaitsFollowTheTimeScale) {
  struct Case {
    float scale;
    Lines expected;
  };
  // The number after @ is the frame index counted from 0, so an entry with @5 is written during
  // the sixth RunFrame. When both waits end in the same frame, the routine started first resumes
  // first.
  const Case cases[] = {
      {1.f, {"scaled@5", "real@5"}},    // 0.5 s at 0.1 s frames
      {0.3f, {"real@5", "scaled@17"}},  // scaled time crawls: 17 x 0.03 >= 0.5
      {0.f, {"real@5"}},                // scaled waits stand still; realtime ones go on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    Scene s;
    Journal().clear();
    auto& r = s.CreateObject("R").AddComponent<Runner>();
    Time::SetTimeScale(c.scale);
    r.StartRoutine(r.WaitScaled(0.5f));
    r.StartRoutine(r.WaitReal(0.5f));
    // 40 frames reach well past frame 17, the latest expected resume, and give the scaled wait at
    // scale 0 ample chance to end wrongly.
    for (int i = 0; i < 40; ++i) s.RunFrame(0.1f);
    std::vector<std::string> got;
    for (const auto& j : Journal())
      if (j.find("late") == std::string::npos) got.push_back(j);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(RoutineTest, RoutineRunsAtOnceUntilItsFirstWait) {
  runner->StartRoutine(runner->Ticker("t"));
  EXPECT_EQ(Marks("t"), (Lines{"t@0"}));  // started before frame 0
  Frames(2);
  // The first entry comes from StartRoutine itself and the second from the resume in frame 0,
  // which is why @0 appears twice.
  EXPECT_EQ(Marks("t"), (Lines{"t@0", "t@0", "t@1"}));
}

TEST_F(RoutineTest, StopByNameStopsOnlyThoseRoutines) {
  runner->StartRoutine("a", runner->Ticker("a"));
  runner->StartRoutine("b", runner->Ticker("b"));
  Frames(2);
  runner->StopRoutine("a");
  Frames(2);
  EXPECT_EQ(Marks("a"), (Lines{"a@0", "a@0", "a@1"}));
  // One entry at the start plus one for each of the four frames; stopping "a" took nothing from
  // "b".
  EXPECT_EQ(Marks("b").size(), 5u);
  runner->StopAllRoutines();
  Frames(2);
  EXPECT_EQ(Marks("b").size(), 5u);
}

TEST_F(RoutineTest, StartByRegisteredName) {
  EXPECT_TRUE(runner->StartRoutine("Ticker"));
  Frames(1);
  EXPECT_EQ(Marks("named"), (Lines{"named@0", "named@0"}));
  runner->StopRoutine("Ticker");
  Frames(1);
  EXPECT_EQ(Marks("named").size(), 2u);
  EXPECT_FALSE(runner->StartRoutine("NoSuchRoutine"));
}

TEST_F(RoutineTest, DeactivatedOrDestroyedObjectsRoutinesNeverResume) {
  runner->StartRoutine(runner->Ticker("t"));
  Frames(1);
  runner->GetGameObject().SetActive(false);
  Frames(2);
  runner->GetGameObject().SetActive(true);
  Frames(2);
  // Activating the object again does not revive the routine: the two entries are the start and the
  // single frame before the deactivation.
  EXPECT_EQ(Marks("t"), (Lines{"t@0", "t@0"}));

  runner->StartRoutine(runner->Ticker("u"));
  scene.Destroy(runner->GetGameObject());
  Frames(3);
  // Destroy only marks the object until the frame ends, yet the routine does not resume in that
  // frame either, so the entry from the start stays the only one.
  EXPECT_EQ(Marks("u").size(), 1u);
  EXPECT_EQ(scene.Routines().Count(), 0u);
}

TEST_F(RoutineTest, DisablingTheBehaviourKeepsItsRoutines) {
  runner->StartRoutine(runner->Ticker("t"));
  runner->SetEnabled(false);
  Frames(2);
  EXPECT_EQ(Marks("t").size(), 3u);
}

TEST_F(RoutineTest, DeactivatingTheObjectStopsTheRoutinesOfADisabledBehaviourToo) {
  struct Case {
    const char* name;
    bool deactivateParent;
  };
  for (const Case c : {Case{"own object", false}, Case{"parent object", true}}) {
    SCOPED_TRACE(c.name);
    // Both cases run in the same scene, where the first case's objects still exist, so the journal
    // is cleared to count only the new routine's entries.
    Journal().clear();
    GameObject& parent = scene.CreateObject("P");
    auto& r = scene.CreateObject("C", &parent.GetTransform()).AddComponent<Runner>();
    r.StartRoutine(r.Ticker("d"));
    r.SetEnabled(false);  // keeps ticking while the object is active
    Frames(1);
    (c.deactivateParent ? parent : r.GetGameObject()).SetActive(false);
    const size_t before = Marks("d").size();
    Frames(2);
    EXPECT_EQ(Marks("d").size(), before) << "the routine went on after its object was deactivated";
    (c.deactivateParent ? parent : r.GetGameObject()).SetActive(true);
    r.SetEnabled(true);
    Frames(2);
    EXPECT_EQ(Marks("d").size(), before) << "a stopped routine came back";
  }
}

TEST_F(RoutineTest, ChildRunsToItsEndBeforeTheParentGoesOn) {
  runner->StartRoutine(runner->Parent());
  Frames(2);
  // Between the two parent entries the child writes, waits, resumes in frame 0 and ends; the
  // parent goes on in that same frame without waiting for another.
  EXPECT_EQ(Marks("parent"), (Lines{"parent.before@0", "parent.after@0"}));
  EXPECT_EQ(Marks("child"), (Lines{"child.in@0", "child.out@0"}));
  Journal().clear();
  Frames(1);
  runner->StartRoutine(runner->Parent());  // started inside no frame, after frame 2
  Frames(1);
  // Frames 0 to 2 have run by then, and an entry written between frames already carries the number
  // of the coming frame, so the start and the resume both show 3.
  EXPECT_EQ(Marks("parent"), (Lines{"parent.before@3", "parent.after@3"}));
}

TEST_F(RoutineTest, ManyChildrenThatNeverWaitKeepTheStackFlat) {
  // The whole loop runs inside StartRoutine with no frame in between. If each finished child
  // resumed its parent by a nested call, 200000 of them would exhaust the stack.
  runner->StartRoutine(runner->InstantChildren(200000));
  EXPECT_EQ(Marks("instant"), (Lines{"instant.done@0"}));
}

TEST_F(RoutineTest, AwaitingAHandleResumesAfterThatRoutineEnds) {
  struct Waiter : Behaviour {
    // Waiter reports Behaviour's type information in place of declaring its own type with the
    // component macro.
    const TypeInfo& GetType() const override { return Behaviour::StaticType(); }
    Routine Wait(RoutineHandle h) {
      co_await RoutineEnd(h);
      Runner::Mark("waiter");
    }
  };
  // The child must be started before the waiter: it then ends earlier in frame 0, and the waiter
  // can resume in that same frame.
  RoutineHandle child = runner->StartRoutine(runner->Child("c"));
  auto& w = scene.CreateObject("W").AddComponent<Waiter>();
  w.StartRoutine(w.Wait(child));
  Frames(3);
  EXPECT_EQ(Marks("waiter"), (Lines{"waiter@0"}));  // the child ends earlier in the same pass
  EXPECT_FALSE(runner->IsRunning(child));
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdateInTheSameFrame) {
  Frames(1);
  Journal().clear();
  runner->StartRoutine(runner->EndOfFrame());
  Frames(1);
  // The whole journal is compared, not a prefix, because the order between "late" and "eof" is the
  // point.
  EXPECT_EQ(Journal(), (Lines{"late@1", "eof@1"}));
}

TEST_F(RoutineTest, PhysicsStepWaitResumesAfterTheNextStep) {
  scene.GetClock().fixedDeltaTime = 0.02f;
  runner->StartRoutine(runner->PhysicsStep());
  scene.RunFrame(0.01f);  // no step this frame
  EXPECT_TRUE(Marks("step").empty());
  // The two frames of 0.01 s add up to one step of 0.02 s, so the step, and with it the resume,
  // falls in frame 1.
  scene.RunFrame(0.01f);
  EXPECT_EQ(Marks("step"), (Lines{"step@1"}));
}

TEST_F(RoutineTest, ThrowingRoutineIsLoggedAndEnds) {
  LogCapture log;
  runner->StartRoutine(runner->Thrower());
  Frames(2);
  // The exception comes in the first frame; the second shows that the routine is neither resumed
  // nor logged again. The assert guards the index below.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].text.find("boom"), std::string::npos);
  EXPECT_EQ(scene.Routines().Count(), 0u);
}
