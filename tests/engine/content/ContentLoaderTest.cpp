// Loading templates and scenes, copying them, nested templates with overrides, bindings and
// dumps.

#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "engine/content/ObjectDump.h"
#include "engine/scene/Layers.h"

using namespace engine;
using namespace contenttest;

namespace {

// One of everything, with references forward, backward, to components, to the transform and to
// another template.
constexpr const char* kRig = R"({"template": {
  "name": "Rig", "tag": "Player", "layer": "Motorcycle",
  "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
  "components": [{"type": "Gadget", "fields": {
    "flag": true, "count": -7, "speed": 2.5, "label": "rig", "size": [1, 2], "offset": [0.5, 0, -1],
    "turn": [0, 0, 90], "tint": "#ff000080", "mode": "Fast", "locks": ["X", "Z"], "numbers": [1, 2, 3],
    "wheels": [{"radius": 0.5, "hub": "Rig/Hub"}, {}],
    "target": "Rig/Hub", "partner": "Rig/Other", "anchor": "Rig/Hub", "clip": "Beep"
  }}],
  "children": [
    {"name": "Hub", "components": [{"type": "Gadget", "fields": {"label": "hub", "target": {"template": "Ramp"}, "partner": "Rig"}}]},
    // comments are allowed: content is written by hand
    {"name": "Other", "active": false, "components": [{"type": "Gizmo", "enabled": false, "fields": {"extra": 4, "speed": 9, "mode": 5, "locks": 6}}]}
  ]
}})";

// The template outside Rig that kRig's hub points to. It has no target and leaves speed at 1, so a
// live copy writes "ramp 1 none" to the journal.
constexpr const char* kRamp =
    R"({"template": {"name": "Ramp", "components": [{"type": "Gadget", "fields": {"label": "ramp"}}]}})";

// Each test gets its own folder and builds its store lazily through Store(), after it has written
// its own files. The members' order matters: they are destroyed backward, so the scene with its
// live copies goes first, then the store whose templates those copies may refer to, then the
// folder.
class ContentLoaderTest : public testing::Test {
protected:
  // The test's name keeps the folders of different tests apart. Ramp and Beep are written here
  // because kRig names both. The journal is cleared because it outlives a single test: entries
  // left by an earlier one would break the exact comparisons.
  ContentLoaderTest() : folder(testing::UnitTest::GetInstance()->current_test_info()->name()) {
    folder.Write("Ramp.json", kRamp);
    folder.Write("sounds/Beep.clip", "beep data");
    AwakeJournal().clear();
  }
  ResourceStore& Store() {
    if (!store) store = std::make_unique<ResourceStore>(std::vector<std::filesystem::path>{folder.Root()});
    return *store;
  }
  // Goes through the shared store, so asking again for a name gives the very template that loaded
  // content refers to, and its address can be compared with a reference. A failed load prints the
  // store's errors.
  Template& Get(const std::string& name) {
    Template* t = Store().GetTemplate(name);
    EXPECT_NE(t, nullptr) << Describe(Store().Errors());
    return *t;
  }
  // The path starts below `o`, as in "Hub", while references inside content start with the root's
  // name, as in "Rig/Hub".
  static GameObject& Child(const GameObject& o, const std::string& path) {
    Transform* t = o.GetTransform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t->GetGameObject();
  }

  ContentFolder folder;
  std::unique_ptr<ResourceStore> store;
  Scene scene;
};

}  // namespace

TEST_F(ContentLoaderTest, ReadsObjectsComponentsAndEveryKindOfField) {
  LoadedTemplate loaded = LoadTemplateText(kRig, Store(), "Rig");
  ASSERT_TRUE(loaded.ok) << Describe(loaded.errors);
  const GameObject& rig = loaded.tmpl->Root();
  EXPECT_EQ(rig.Name(), "Rig");
  EXPECT_EQ(rig.Tag(), "Player");
  EXPECT_EQ(rig.Layer(), *Layers::FromName("Motorcycle"));
  EXPECT_EQ(rig.GetTransform().LocalPosition(), Vector3(1, 2, 3));
  // Rotations are compared by the angle between them: converting from Euler degrees rounds, and a
  // quaternion and its negative are the same rotation with different numbers.
  EXPECT_LT(Quaternion::Angle(rig.GetTransform().LocalRotation(), Quaternion::Euler(0, 90, 0)), 1e-3f);
  EXPECT_EQ(rig.GetTransform().LocalScale(), Vector3(2, 2, 2));

  const auto* g = rig.GetComponent<Gadget>();
  ASSERT_NE(g, nullptr);
  const GameObject& hub = Child(rig, "Hub");
  const GameObject& other = Child(rig, "Other");
  EXPECT_TRUE(g->flag);
  EXPECT_EQ(g->count, -7);
  EXPECT_EQ(g->speed, 2.5f);
  EXPECT_EQ(g->label, "rig");
  EXPECT_EQ(g->size, Vector2(1, 2));
  EXPECT_EQ(g->offset, Vector3(0.5f, 0, -1));
  EXPECT_LT(Quaternion::Angle(g->turn, Quaternion::Euler(0, 0, 90)), 1e-3f);
  // The last pair of hex digits is alpha: 0x80 is 128, so 128/255, about 0.502.
  EXPECT_EQ(g->tint, Color(1, 0, 0, 128.f / 255.f));
  EXPECT_EQ(g->mode, Mode::Fast);
  // X is 1 and Z is 4, which makes 5. No enumerator has that value, so the expected one needs a
  // cast.
  EXPECT_EQ(g->locks, static_cast<Lock>(5));  // flags combined by name
  EXPECT_EQ(g->numbers, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(g->wheels.size(), 2u);
  EXPECT_EQ(g->wheels[0].radius, 0.5f);
  EXPECT_EQ(g->wheels[0].hub.Get(), &hub);
  EXPECT_EQ(g->wheels[1].radius, 0.3f);  // members left out keep their defaults
  // The field's type decides what a path yields: "Rig/Hub" gives the object here, and its
  // Transform for `anchor` below.
  EXPECT_EQ(g->target.Get(), &hub);
  EXPECT_EQ(g->partner.Get(), other.GetComponent<Gizmo>());  // a Gizmo is a Gadget
  EXPECT_EQ(g->anchor.Get(), &hub.GetTransform());
  ASSERT_NE(g->clip, nullptr);
  EXPECT_EQ(g->clip->name, "Beep");
  EXPECT_EQ(g->clip->text, "beep data");
  EXPECT_EQ(g->clip, Store().GetAsset<Clip>("Beep"));  // one asset, shared

  // A reference backward to the root, and one to another template's root.
  EXPECT_EQ(hub.GetComponent<Gadget>()->partner.Get(), g);
  EXPECT_EQ(hub.GetComponent<Gadget>()->target.Get(), &Get("Ramp").Root());

  const auto* gizmo = other.GetComponent<Gizmo>();
  EXPECT_FALSE(other.ActiveSelf());
  EXPECT_FALSE(gizmo->Enabled());
  EXPECT_EQ(gizmo->extra, 4);
  EXPECT_EQ(gizmo->speed, 9.f);                   // a base type's field
  EXPECT_EQ(gizmo->mode, Mode::Fast);             // enum by number
  EXPECT_EQ(gizmo->locks, static_cast<Lock>(6));  // flags combined as a number

  EXPECT_TRUE(AwakeJournal().empty());  // templates are never live
}

TEST_F(ContentLoaderTest, CopyPointsInsideReferencesIntoTheCopyAndKeepsOutsideOnes) {
  folder.Write("Rig.json", kRig);
  Template& rig = Get("Rig");

  // The given position and rotation replace the template's own (1, 2, 3) and 90 degrees about y;
  // the scale is not an argument and comes from the template.
  GameObject& copy = scene.Instantiate(rig.Root(), {10, 0, 5}, Quaternion::Euler(0, 180, 0));
  EXPECT_EQ(copy.GetScene(), &scene);
  EXPECT_EQ(copy.Name(), "Rig");
  EXPECT_EQ(copy.Tag(), "Player");
  EXPECT_EQ(copy.Layer(), rig.Root().Layer());
  EXPECT_LT((copy.GetTransform().Position() - Vector3(10, 0, 5)).Magnitude(), 1e-5f);
  EXPECT_LT(Quaternion::Angle(copy.GetTransform().Rotation(), Quaternion::Euler(0, 180, 0)), 1e-3f);
  EXPECT_EQ(copy.GetTransform().LocalScale(), Vector3(2, 2, 2));

  const GameObject& hub = Child(copy, "Hub");
  const GameObject& other = Child(copy, "Other");
  // The references must now lead to the copy's objects. One still aimed at the template would show
  // the right names and fields, so the checks compare addresses.
  const auto* g = copy.GetComponent<Gadget>();
  EXPECT_EQ(g->target.Get(), &hub);
  EXPECT_EQ(g->partner.Get(), other.GetComponent<Gizmo>());
  EXPECT_EQ(g->anchor.Get(), &hub.GetTransform());
  EXPECT_EQ(g->wheels[0].hub.Get(), &hub);
  EXPECT_EQ(hub.GetComponent<Gadget>()->partner.Get(), g);
  EXPECT_EQ(hub.GetComponent<Gadget>()->target.Get(), &Get("Ramp").Root());  // outside: kept
  EXPECT_EQ(g->numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(g->clip, rig.Root().GetComponent<Gadget>()->clip);
  EXPECT_FALSE(other.ActiveSelf());
  EXPECT_FALSE(other.GetComponent<Gizmo>()->Enabled());
  EXPECT_EQ(other.GetComponent<Gizmo>()->extra, 4);

  // Creation callbacks ran before Instantiate returned, with every field already set; the
  // inactive object's component waits for activation.
  EXPECT_EQ(AwakeJournal(), (std::vector<std::string>{"rig 2 Hub", "hub 1 Ramp"}));

  // The template is untouched by the copy and still not live.
  EXPECT_EQ(rig.Root().GetComponent<Gadget>()->target.Get(), &Child(rig.Root(), "Hub"));
  EXPECT_TRUE(rig.Root().IsTemplate());
}

TEST_F(ContentLoaderTest, CopyUnderAParentKeepsTheLocalPlacement) {
  folder.Write("Rig.json", kRig);
  GameObject& parent = scene.CreateObject("Parent");
  parent.GetTransform().SetLocalPosition({100, 0, 0});
  // This overload takes a parent in place of a world pose, so the template's (1, 2, 3) stays
  // local. With the parent at x = 100 the copy stands at world x = 101; keeping the world position
  // instead would have given a local x of -99.
  GameObject& copy = scene.Instantiate(Get("Rig").Root(), &parent.GetTransform());
  EXPECT_EQ(copy.GetTransform().Parent(), &parent.GetTransform());
  EXPECT_LT((copy.GetTransform().LocalPosition() - Vector3(1, 2, 3)).Magnitude(), 1e-4f);
}

TEST_F(ContentLoaderTest, NestedTemplatesTakeOverridesAndAdditions) {
  // No name is given, so the root is called Wheel after the file, and "Wheel/Rim" resolves by that
  // name. Once used under another name, such as Front, the reference must still follow its own
  // Rim.
  folder.Write("Wheel.json", R"({"template": {
    "components": [{"type": "Gadget", "fields": {"label": "wheel", "speed": 3, "target": "Wheel/Rim"}}],
    "children": [{"name": "Rim", "components": [{"type": "Gadget", "fields": {"label": "rim"}}]}]
  }})");
  // Front is a plain use; Rear changes its copy. An override without a path applies to the root of
  // the used template, one with a path to the object below it. Its components are matched by type
  // and edited in place, whereas "components" and "children" written beside "use" add new ones.
  folder.Write("vehicles/Bike.json", R"({"template": {
    "components": [{"type": "Gadget", "fields": {"target": "Bike/Front/Rim", "partner": "Bike/Rear"}}],
    "children": [
      {"use": "Wheel", "name": "Front", "position": [1, 0, 0]},
      {"use": "Wheel", "name": "Rear", "position": [-1, 0, 0],
       "overrides": [
         {"components": [{"type": "Gadget", "fields": {"speed": 7}}]},
         {"path": "Rim", "active": false, "components": [{"type": "Gadget", "fields": {"label": "rear rim"}}]}
       ],
       "components": [{"type": "Panel"}],
       "children": [{"name": "Mudguard"}]}
    ]
  }})");
  Template& bike = Get("Bike");
  const GameObject& root = bike.Root();
  EXPECT_EQ(root.Name(), "Bike");  // a template file's root is named after the template
  const GameObject& front = Child(root, "Front");
  const GameObject& rear = Child(root, "Rear");
  EXPECT_EQ(front.GetTransform().LocalPosition(), Vector3(1, 0, 0));

  // The used template's own reference points into each copy of it.
  EXPECT_EQ(front.GetComponent<Gadget>()->target.Get(), &Child(front, "Rim"));
  EXPECT_EQ(rear.GetComponent<Gadget>()->target.Get(), &Child(rear, "Rim"));
  EXPECT_EQ(front.GetComponent<Gadget>()->speed, 3.f);
  EXPECT_EQ(rear.GetComponent<Gadget>()->speed, 7.f);
  EXPECT_EQ(rear.GetComponent<Gadget>()->label, "wheel");  // not overridden: kept
  EXPECT_EQ(Child(rear, "Rim").GetComponent<Gadget>()->label, "rear rim");
  EXPECT_FALSE(Child(rear, "Rim").ActiveSelf());
  EXPECT_TRUE(Child(front, "Rim").ActiveSelf());
  EXPECT_NE(rear.GetComponent<Panel>(), nullptr);
  EXPECT_NE(rear.GetTransform().Find("Mudguard"), nullptr);
  // The outer file refers into the nested copies.
  EXPECT_EQ(root.GetComponent<Gadget>()->target.Get(), &Child(front, "Rim"));
  EXPECT_EQ(root.GetComponent<Gadget>()->partner.Get(), rear.GetComponent<Gadget>());
  // The used template itself is unchanged.
  EXPECT_EQ(Get("Wheel").Root().GetComponent<Gadget>()->speed, 3.f);

  // A live copy of the whole keeps all of it inside the copy.
  GameObject& copy = scene.Instantiate(root, {}, Quaternion::Identity());
  const GameObject& copyFront = Child(copy, "Front");
  EXPECT_EQ(copy.GetComponent<Gadget>()->target.Get(), &Child(copyFront, "Rim"));
  EXPECT_EQ(copyFront.GetComponent<Gadget>()->target.Get(), &Child(copyFront, "Rim"));
}

TEST_F(ContentLoaderTest, TemplateThatUsesItselfIsRefusedAtTheUse) {
  // `chain` is the path of uses the message must spell out; `file` and `line` say where the use
  // that closes the loop is written, which need not be in the template asked for.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    const char* load;
    const char* chain;
    const char* file;
    int line;
  };
  const Case cases[] = {
      {"directly", {{"A.json", "{\"template\": {\"children\": [\n {\"use\": \"A\"}]}}"}}, "A", "(A -> A)", "A.json", 2},
      {"through another",
       {{"A.json", "{\"template\": {\"children\": [{\"use\": \"B\"}]}}"},
        {"B.json", "{\"template\": {\"children\": [\n\n {\"use\": \"A\"}]}}"}},
       "A",
       "(A -> B -> A)",
       "B.json",
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContentFolder f(std::string("cycle-") + c.what);
    for (const auto& [name, text] : c.files) f.Write(name, text);
    ResourceStore s({f.Root()});
    LogCapture log;
    EXPECT_EQ(s.GetTemplate(c.load), nullptr);
    ASSERT_FALSE(s.Errors().empty());
    // The first error is the one at the closing use. In the second case that is in B.json, though
    // A was asked for, because loading A goes into B before B meets A again.
    const ContentError& e = s.Errors().front();
    EXPECT_NE(e.message.find(c.chain), std::string::npos) << e.Format();
    EXPECT_NE(e.file.find(c.file), std::string::npos) << e.Format();
    EXPECT_EQ(e.position.line, c.line);
    // In ` {"use": "A"}` the quote that opens the value "A" is the tenth character: the position
    // is that of the used name, not of the object or the key.
    EXPECT_EQ(e.position.column, 10);
    EXPECT_TRUE(Logged(log, "uses itself"));
  }
}

TEST_F(ContentLoaderTest, TemplateMayReferToItself) {
  // A spawner that makes more of its own kind refers to its template without containing it.
  folder.Write("Spawner.json",
               R"({"template": {"components": [{"type": "Gadget", "fields": {"target": {"template": "Spawner"}}}]}})");
  Template& t = Get("Spawner");
  EXPECT_EQ(t.Root().GetComponent<Gadget>()->target.Get(), &t.Root());
  // Whether a reference is remapped depends on the object it reaches, not on how it is written:
  // the same {"template": ...} form led outside the tree in kRig and was kept, but here it leads
  // to the root being copied.
  GameObject& copy = scene.Instantiate(t.Root(), {}, Quaternion::Identity());
  EXPECT_EQ(copy.GetComponent<Gadget>()->target.Get(), &copy);  // inside the copied tree: remapped
}

TEST_F(ContentLoaderTest, SceneObjectsSeeEveryFieldWhenTheirCallbacksRun) {
  folder.Write("Game.json", R"({"scene": {"objects": [
    {"name": "First", "components": [{"type": "Gadget", "fields": {"label": "first", "speed": 4, "target": "Second/Deep"}}]},
    {"name": "Second", "children": [{"name": "Deep"}],
     "components": [{"type": "Panel", "fields": {"onClick": [
        {"target": "Menu", "call": "Choose", "arg": 3},
        {"target": "Menu", "component": "Panel", "call": "Say", "arg": "hi"},
        {"target": "Menu", "call": "Toggle", "arg": true},
        {"target": "Menu", "call": "Press"}]}}]},
    {"name": "Menu", "components": [{"type": "Panel"}]},
    {"use": "Ramp", "position": [0, -1, 0]}
  ]}})");
  ASSERT_TRUE(Store().LoadScene("Game", scene)) << Describe(Store().Errors());
  // First names Second/Deep, which stands later in the file, so its entry shows that the objects
  // are made and linked before the callbacks run. Panel writes nothing to the journal, and "none"
  // stands for Ramp's empty target.
  EXPECT_EQ(AwakeJournal(), (std::vector<std::string>{"first 4 Deep", "ramp 1 none"}));
  ASSERT_EQ(scene.Roots().size(), 4u);
  GameObject* ramp = scene.Find("Ramp");
  ASSERT_NE(ramp, nullptr);
  EXPECT_FALSE(ramp->IsTemplate());
  EXPECT_EQ(ramp->GetTransform().Position(), Vector3(0, -1, 0));

  auto* panel = scene.Find("Second")->GetComponent<Panel>();
  auto* menu = scene.Find("Menu")->GetComponent<Panel>();
  ASSERT_EQ(panel->onClick.size(), 4u);
  EXPECT_EQ(panel->onClick[0].component, "Panel");  // filled in from the component that has it
  // The four bindings cover an int, a string, a bool and no argument, each fitting the parameter
  // of the Panel method it calls.
  InvokeAll(panel->onClick);
  EXPECT_EQ(menu->chosen, 3);
  EXPECT_EQ(menu->said, "hi");
  EXPECT_TRUE(menu->toggled);
  EXPECT_EQ(menu->presses, 1);

  // A binding whose target is gone does nothing and says so.
  scene.DestroyImmediate(*scene.Find("Menu"));
  LogCapture log;
  EXPECT_FALSE(panel->onClick[3].Invoke());
  // The fourth binding names no component in the content; the message can say Panel because
  // loading filled it in.
  EXPECT_TRUE(Logged(log, "binding Panel.Press has no target"));
}

TEST_F(ContentLoaderTest, BindingsInACopyCallTheCopy) {
  folder.Write("Menu.json", R"({"template": {"components": [{"type": "Panel"}],
    "children": [{"name": "Button", "components": [{"type": "Panel", "fields": {"onClick": [{"target": "Menu", "call": "Choose", "arg": 9}]}}]}]}})");
  Template& menu = Get("Menu");
  // Two copies, with the second one's button pressed: a binding left on the template or on the
  // first copy would change a `chosen` that must stay at its start value of -1.
  GameObject& a = scene.Instantiate(menu.Root(), {}, Quaternion::Identity());
  GameObject& b = scene.Instantiate(menu.Root(), {}, Quaternion::Identity());
  InvokeAll(Child(b, "Button").GetComponent<Panel>()->onClick);
  EXPECT_EQ(b.GetComponent<Panel>()->chosen, 9);
  EXPECT_EQ(a.GetComponent<Panel>()->chosen, -1);
  EXPECT_EQ(menu.Root().GetComponent<Panel>()->chosen, -1);
}

TEST_F(ContentLoaderTest, DumpLoadsBackAsTheSameTree) {
  folder.Write("Rig.json", kRig);
  const std::string first = DumpObjectTree(Get("Rig").Root());
  LoadedTemplate again = LoadTemplateText(first, Store(), "Rig");
  ASSERT_TRUE(again.ok) << Describe(again.errors) << first;
  // Texts are compared, not trees. A field that the dump leaves out would be missing from both
  // texts and go unnoticed, so the checks below look for some fields by name.
  EXPECT_EQ(DumpObjectTree(again.tmpl->Root()), first);
  // References read as paths and template names, fields by name.
  EXPECT_NE(first.find("\"target\": \"Rig/Hub\""), std::string::npos) << first;
  EXPECT_NE(first.find("\"template\": \"Ramp\""), std::string::npos) << first;
  EXPECT_NE(first.find("\"mode\": \"Fast\""), std::string::npos) << first;
  // X and Z together have no enumerator of their own, unlike XY, so the value is written as a
  // list, which opens with a line break.
  EXPECT_NE(first.find("\"locks\": [\n"), std::string::npos) << first;  // a combination, by its flags' names
  EXPECT_NE(first.find("\"clip\": \"Beep\""), std::string::npos) << first;
}
