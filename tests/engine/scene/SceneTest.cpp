/*
 * Checks callback order, object lifetime, lookups, transforms and layer names, mostly by running
 * real frames. Probe components and the ordered systems write their callbacks to one shared
 * journal, and a test compares the lines with the exact sequence it expects. The journal outlives
 * a test, so the fixture clears it in SetUp, and TakeJournal empties it on each read; calling it
 * without using the result throws away the lines written while setting up.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/scene/Layers.h"
#include "support/TestTypes.h"

using namespace engine;
using scenetest::Journal;
using scenetest::Probe;

RIDGERUN_TEST_COMPONENT(Probe)

namespace {

class SceneTest : public testing::Test {
protected:
  void SetUp() override { Journal().clear(); }
  // The scope holds back Awake and OnEnable until it closes on return, so they are logged under
  // the given label; without it they would carry the default one, as in the first test. On an
  // inactive object they wait further, until it is activated.
  Probe& AddProbe(GameObject& o, const std::string& label) {
    Scene::BuildScope scope(scene);  // set the label before the callbacks run
    Probe& p = o.AddComponent<Probe>();
    p.label = label;
    return p;
  }
  std::vector<std::string> TakeJournal() {
    auto j = Journal();
    Journal().clear();
    return j;
  }
  Scene scene;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(SceneTest, CreationCallbacksRunBeforeTheCreatingCallReturns) {
  GameObject& o = scene.CreateObject("A");
  o.AddComponent<Probe>();
  EXPECT_EQ(TakeJournal(), (Lines{"probe.Awake", "probe.OnEnable"}));
}

TEST_F(SceneTest, InactiveObjectWakesOnlyWhenActivated) {
  GameObject& o = scene.CreateObject("A");
  o.SetActive(false);
  AddProbe(o, "p");
  scene.RunFrame(0.02f);
  EXPECT_TRUE(TakeJournal().empty());
  o.SetActive(true);
  EXPECT_EQ(TakeJournal(), (Lines{"p.Awake", "p.OnEnable"}));
}

TEST_F(SceneTest, FrameRunsPhasesInOrder) {
  GameObject& o = scene.CreateObject("A");
  AddProbe(o, "a");
  AddProbe(o, "b");
  TakeJournal();
  scene.GetClock().fixedDeltaTime = 0.02f;
  scene.RunFrame(0.04f);  // two physics steps
  // Start runs before the first update of any kind, also before FixedUpdate.
  EXPECT_EQ(TakeJournal(), (Lines{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.FixedUpdate",
                                  "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(SceneTest, PhysicsStepsFollowScaledTimeAndStopAtScaleZero) {
  GameObject& o = scene.CreateObject("A");
  AddProbe(o, "a");
  auto steps = [&](float frame, int frames) {
    TakeJournal();
    for (int i = 0; i < frames; ++i) scene.RunFrame(frame);
    int n = 0;
    for (const auto& l : Journal()) n += l == "a.FixedUpdate";
    return n;
  };
  scene.RunFrame(0.f);
  EXPECT_EQ(steps(0.02f, 10), 10);
  Time::SetTimeScale(0.5f);
  // Each frame adds 0.02 * 0.5 = 0.01 s, half a step, so the remainder has to carry over for a
  // step to run every second frame.
  EXPECT_EQ(steps(0.02f, 10), 5);
  Time::SetTimeScale(0.f);
  EXPECT_EQ(steps(0.02f, 10), 0);
  Time::SetTimeScale(1.f);
  EXPECT_EQ(steps(1.f, 1), 16);  // a frame is capped at 1/3 s: 16 whole steps of 0.02 s
  // A step far too short for its frame: the frame runs at most 1000 steps, and the next frame
  // does not try to catch up.
  scene.GetClock().fixedDeltaTime = 1e-6f;
  // 0.02 / 1e-6 asks for 20000 steps, of which 1000 run. The other 19000 are dropped; if they were
  // kept, the next frame would hit the limit again instead of running 0.0005 / 1e-6 = 500.
  EXPECT_EQ(steps(0.02f, 1), 1000);
  EXPECT_EQ(steps(0.0005f, 1), 500);
}

TEST_F(SceneTest, BehaviourCreatedDuringUpdateStartsBeforeItsFirstUpdateNextFrame) {
  struct Spawner : Behaviour {
    const TypeInfo& GetType() const override { return Behaviour::StaticType(); }
    bool done = false;
    void Update() override {
      if (done) return;
      done = true;
      Scene::BuildScope scope(*GetScene());
      GetScene()->CreateObject("child").AddComponent<Probe>().label = "late";
    }
  };
  scene.CreateObject("s").AddComponent<Spawner>();
  scene.RunFrame(0.01f);
  EXPECT_EQ(TakeJournal(), (Lines{"late.Awake", "late.OnEnable"}));  // no update in its first frame
  // The two frames of 0.01 s together make one fixed step of 0.02 s, which is why a single
  // FixedUpdate appears here, after Start.
  scene.RunFrame(0.01f);
  EXPECT_EQ(TakeJournal(), (Lines{"late.Start", "late.FixedUpdate", "late.Update", "late.LateUpdate"}));
}

TEST_F(SceneTest, DisabledBehaviourGetsNoUpdates) {
  GameObject& o = scene.CreateObject("A");
  Probe& p = AddProbe(o, "p");
  scene.RunFrame(0.01f);
  TakeJournal();
  p.SetEnabled(false);
  scene.RunFrame(0.01f);
  EXPECT_EQ(TakeJournal(), (Lines{"p.OnDisable"}));
  p.SetEnabled(true);
  EXPECT_EQ(TakeJournal(), (Lines{"p.OnEnable"}));
}

TEST_F(SceneTest, DestroyHappensAtTheEndOfTheFrame) {
  GameObject& parent = scene.CreateObject("parent");
  GameObject& child = parent.CreateChild("child");
  AddProbe(parent, "p");
  AddProbe(child, "c");
  Ref<GameObject> parentRef(parent), childRef(child);
  Ref<Probe> probeRef(child.GetComponent<Probe>());
  scene.RunFrame(0.01f);
  TakeJournal();

  scene.Destroy(parent);
  EXPECT_TRUE(parentRef);                    // still there until the frame ends
  EXPECT_EQ(scene.Find("parent"), nullptr);  // but no longer found
  scene.RunFrame(0.01f);
  // The doomed objects get no update lines in this last frame. The whole tree is disabled first,
  // parent before child, and only then destroyed, so no OnDestroy runs while another object of the
  // tree is still enabled.
  EXPECT_EQ(TakeJournal(), (Lines{"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(probeRef);
  EXPECT_EQ(probeRef.Get(), nullptr);
}

TEST_F(SceneTest, DelayedDestroyWaitsForScaledTime) {
  GameObject& o = scene.CreateObject("A");
  Ref<GameObject> ref(o);
  scene.Destroy(o, 0.1f);
  Time::SetTimeScale(0.5f);
  int frames = 0;
  // A frame adds 0.02 * 0.5 = 0.01 s of game time, so 0.1 s takes 10 frames. The limit of 100 ends
  // the loop if the object never goes.
  while (ref && frames < 100) {
    scene.RunFrame(0.02f);
    ++frames;
  }
  EXPECT_EQ(frames, 10);  // 0.1 s of game time at half speed is 0.2 s of frames
}

TEST_F(SceneTest, HandlesOfDestroyedObjectsStayAbsentWhenSlotsAreReused) {
  GameObject& a = scene.CreateObject("A");
  Ref<GameObject> old(a);
  scene.DestroyImmediate(a);
  GameObject& b = scene.CreateObject("B");  // likely reuses the slot
  EXPECT_FALSE(old);
  // Even if B sits in A's old slot, the old handle must not lead to it, so a handle has to tell
  // successive users of a slot apart.
  EXPECT_NE(old.Get(), &b);
  EXPECT_TRUE(Ref<GameObject>(b));
}

TEST_F(SceneTest, FindSeesOnlyActiveObjects) {
  GameObject& root = scene.CreateObject("Root");
  GameObject& hidden = root.CreateChild("Finish");
  hidden.SetTag("Finish");
  hidden.SetActive(false);
  GameObject& shown = scene.CreateObject("Finish");
  EXPECT_EQ(scene.Find("Finish"), &shown);
  // Only the hidden object carries the tag; the visible one merely shares its name, so the tag
  // search comes back empty.
  EXPECT_EQ(scene.FindWithTag("Finish"), nullptr);
  hidden.SetActive(true);
  EXPECT_EQ(scene.FindWithTag("Finish"), &hidden);
  EXPECT_EQ(scene.Find("Root/Finish"), &hidden);
  root.SetActive(false);
  EXPECT_EQ(scene.FindWithTag("Finish"), nullptr);
  EXPECT_EQ(root.GetTransform().Find("Finish"), &hidden.GetTransform());  // children are found even inactive
}

TEST_F(SceneTest, ComponentLookupsWalkChildrenAndParents) {
  GameObject& root = scene.CreateObject("Root");
  GameObject& mid = root.CreateChild("Mid");
  GameObject& leaf = mid.CreateChild("Leaf");
  Probe& p = AddProbe(mid, "m");
  EXPECT_EQ(root.GetComponentInChildren<Probe>(), &p);
  EXPECT_EQ(leaf.GetComponentInParent<Probe>(), &p);
  EXPECT_EQ(root.GetComponent<Probe>(), nullptr);
  mid.SetActive(false);
  EXPECT_EQ(root.GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Probe>(true), &p);
  EXPECT_EQ(scene.FindObjectOfType<Probe>(), nullptr);
}

TEST_F(SceneTest, DeactivatingAParentDisablesChildrenOnce) {
  GameObject& root = scene.CreateObject("Root");
  GameObject& child = root.CreateChild("Child");
  AddProbe(child, "c");
  TakeJournal();
  // An object counts as active only if its own flag and those of its ancestors are on. Child off
  // changes that state, root off and child on do not, and root on changes it back, so one callback
  // follows each real change.
  child.SetActive(false);
  root.SetActive(false);
  child.SetActive(true);  // still inactive in the hierarchy
  EXPECT_EQ(TakeJournal(), (Lines{"c.OnDisable"}));
  root.SetActive(true);
  EXPECT_EQ(TakeJournal(), (Lines{"c.OnEnable"}));
  EXPECT_TRUE(child.ActiveInHierarchy());
}

TEST(Transform, ReparentKeepsWorldOrLocalPlacement) {
  Scene scene;
  GameObject& parent = scene.CreateObject("P");
  parent.GetTransform().SetPosition({10, 0, 0});
  parent.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
  parent.GetTransform().SetLocalScale({2, 2, 2});
  GameObject& a = scene.CreateObject("A");
  a.GetTransform().SetPosition({1, 2, 3});
  GameObject& b = scene.CreateObject("B");
  b.GetTransform().SetPosition({1, 2, 3});

  a.GetTransform().SetParent(&parent.GetTransform(), true);
  EXPECT_TRUE(Vector3::Approximately(a.GetTransform().Position(), {1, 2, 3}, 1e-4f));
  // With false the local numbers are kept and the world place changes: (1,2,3) becomes (2,4,6)
  // when scaled, (6,4,-2) when turned and (16,4,-2) when moved.
  b.GetTransform().SetParent(&parent.GetTransform(), false);
  EXPECT_EQ(b.GetTransform().LocalPosition(), Vector3(1, 2, 3));
  // local (1,2,3) scaled by 2, turned 90 degrees about y (+z goes to +x), moved by (10,0,0)
  EXPECT_TRUE(Vector3::Approximately(b.GetTransform().Position(), {16, 4, -2}, 1e-4f));
  EXPECT_TRUE(Vector3::Approximately(parent.GetTransform().TransformDirection(Vector3::Forward()), Vector3::Right()));
  EXPECT_TRUE(Vector3::Approximately(parent.GetTransform().InverseTransformPoint({16, 4, -2}), {1, 2, 3}, 1e-4f));

  // A cycle is refused.
  parent.GetTransform().SetParent(&a.GetTransform());
  EXPECT_EQ(parent.GetTransform().Parent(), nullptr);
}

TEST(Layers, NamesMapToIndices) {
  Layers::SetName(8, "Motorcycle");
  EXPECT_EQ(Layers::FromName("Motorcycle"), 8);
  EXPECT_EQ(Layers::FromName("Default"), 0);
  EXPECT_FALSE(Layers::FromName("Nope").has_value());
  // The names are held statically, outside any scene, so the reset also keeps this one from
  // reaching later tests.
  Layers::Reset();
  EXPECT_FALSE(Layers::FromName("Motorcycle").has_value());
}

namespace {
// Systems that write "<name>.<phase>" to the journal.
template <int Order>
class OrderedSystem : public SceneSystem {
public:
  // The template argument is both the system's place in the order and its name in the journal.
  // Each value gives a distinct type, so GetOrAddSystem can hold several of them in one scene.
  static constexpr int kSystemOrder = Order;
  explicit OrderedSystem(Scene&) {}
  void Simulate(float) override { Mark("Simulate"); }
  void Animate(float) override { Mark("Animate"); }
  void Render() override { Mark("Render"); }
  void EndFrame() override { Mark("EndFrame"); }

private:
  static void Mark(const char* phase) { Journal().push_back(std::to_string(Order) + "." + phase); }
};
}  // namespace

TEST_F(SceneTest, SystemsRunInTheirFixedOrderWhicheverWasMadeFirst) {
  scene.GetOrAddSystem<OrderedSystem<SystemOrder::kUi>>();
  scene.GetOrAddSystem<OrderedSystem<SystemOrder::kPhysics>>();
  scene.GetOrAddSystem<OrderedSystem<SystemOrder::kRender>>();
  scene.GetClock().fixedDeltaTime = 0.02f;
  scene.RunFrame(0.02);
  // Each phase passes through all three systems before the next begins. The frame is one fixed
  // step long, and each system simulates once.
  EXPECT_EQ(TakeJournal(),
            (Lines{"100.Simulate", "200.Simulate", "300.Simulate", "100.Animate", "200.Animate", "300.Animate",
                   "100.Render", "200.Render", "300.Render", "100.EndFrame", "200.EndFrame", "300.EndFrame"}));
}
