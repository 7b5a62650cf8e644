// Lifecycle hooks: order, activation, creation-order determinism and destruction during iteration.
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/FrontEnd.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
std::vector<std::string> calls;

struct Recorder : Component {
    std::string Label = "?";
    void Awake() override { calls.push_back(Label + ".Awake"); }
    void OnEnable() override { calls.push_back(Label + ".OnEnable"); }
    void Start() override { calls.push_back(Label + ".Start"); }
    void FixedUpdate() override { calls.push_back(Label + ".FixedUpdate"); }
    void Update() override { calls.push_back(Label + ".Update"); }
    void LateUpdate() override { calls.push_back(Label + ".LateUpdate"); }
    void OnDisable() override { calls.push_back(Label + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(Label + ".OnDestroy"); }
    void OnApplicationPause(bool p) override { calls.push_back(Label + (p ? ".Pause" : ".Resume")); }
    void OnApplicationQuit() override { calls.push_back(Label + ".Quit"); }
    static void Fields(FieldList<Recorder>& f) { f.Add("Label", &Recorder::Label); }
};
KR_COMPONENT(Recorder);

Recorder* Make(Scene& s, const std::string& label, Transform* parent = nullptr) {
    GameObject* o = s.CreateObject(label, parent);
    auto* r = o->AddComponent<Recorder>();
    // Awake ran before Label was set; name the calls after the fact.
    for (auto& c : calls)
        if (c == "?.Awake" || c == "?.OnEnable") c.replace(0, 1, label);
    r->Label = label;
    return r;
}

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    Engine engine;
    Scene& scene = engine.ActiveScene();
};
} // namespace

TEST_F(Lifecycle, HooksRunInFrameOrderAndCreationOrder) {
    Make(scene, "a");
    Make(scene, "b");
    calls.clear();
    engine.Step(0.02f); // exactly one physics step
    std::vector<std::string> expected = {"a.Start",  "b.Start",  "a.FixedUpdate", "b.FixedUpdate",
                                         "a.Update", "b.Update", "a.LateUpdate",  "b.LateUpdate"};
    EXPECT_EQ(calls, expected);
}

TEST_F(Lifecycle, AwakeAndEnableAtCreationStartOnFirstFrame) {
    Make(scene, "a");
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    calls.clear();
    engine.Step(0.01f); // no physics step yet
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectsGetNoCallsUntilActivated) {
    GameObject* parent = scene.CreateObject("parent");
    parent->SetActive(false);
    Recorder* child = Make(scene, "child", &parent->transform());
    EXPECT_TRUE(calls.empty());
    engine.RunFrames(3);
    EXPECT_TRUE(calls.empty());
    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"child.Awake", "child.OnEnable"}));
    calls.clear();
    engine.Step(0.01f);
    EXPECT_EQ(calls.front(), "child.Start");
    calls.clear();
    parent->SetActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"child.OnDisable"}));
    EXPECT_FALSE(child->gameObject()->ActiveInHierarchy());
    EXPECT_TRUE(child->gameObject()->ActiveSelf());
}

TEST_F(Lifecycle, DisabledComponentSkipsUpdatesButKeepsItsObjectAlive) {
    Recorder* r = Make(scene, "a");
    engine.Step(0.01f);
    calls.clear();
    r->SetEnabled(false);
    engine.Step(0.01f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnDisable"}));
}

TEST_F(Lifecycle, DestroyIsDeferredAndSafeDuringIteration) {
    struct Killer : Component {
        GameObject* Victim = nullptr;
        int frames = 0;
        void Update() override {
            if (++frames < 2) return;
            calls.push_back("killer.Update");
            GetScene()->Destroy(Victim);
            GetScene()->Destroy(gameObject());
        }
    };
    auto* killer = scene.CreateObject("killer")->AddComponent<Killer>();
    Recorder* victim = Make(scene, "victim");
    killer->Victim = victim->gameObject();
    Make(scene, "after");
    Handle<Recorder> handle(victim);
    engine.Step(0.005f); // Start everywhere
    calls.clear();
    engine.Step(0.005f);
    // The victim was created after the killer: it is skipped for the rest of the frame once destroyed.
    std::vector<std::string> expected = {"killer.Update", "after.Update", "after.LateUpdate",
                                         "victim.OnDisable", "victim.OnDestroy"};
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(handle);
    EXPECT_EQ(scene.ObjectCount(), 1);
}

TEST_F(Lifecycle, DestroyingAParentTakesItsChildrenChildrenFirst) {
    Recorder* p = Make(scene, "p");
    Make(scene, "c", p->transform());
    calls.clear();
    scene.Destroy(p->gameObject());
    engine.Step(0.01f);
    std::vector<std::string> tail(calls.end() - 4, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"c.OnDisable", "c.OnDestroy", "p.OnDisable", "p.OnDestroy"}));
    EXPECT_EQ(scene.ObjectCount(), 0);
}

TEST_F(Lifecycle, TimedDestroyWaitsForScaledTime) {
    GameObject* o = scene.CreateObject("temp");
    scene.Destroy(o, 0.5f);
    engine.RunFrames(20, 0.02f); // 0.4 s
    EXPECT_EQ(scene.ObjectCount(), 1);
    engine.RunFrames(6, 0.02f);
    EXPECT_EQ(scene.ObjectCount(), 0);
}

TEST_F(Lifecycle, ApplicationPauseReachesActiveComponents) {
    Make(scene, "a");
    engine.Step(0.01f);
    calls.clear();
    engine.SetApplicationPaused(true);
    engine.SetApplicationPaused(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Pause", "a.Resume"}));
}

// A window the window manager closes: the quit hooks run once, the frame goes no further, and a
// later quit (the program's own on its way out) does not run them again.
TEST_F(Lifecycle, ClosingTheWindowRunsTheQuitHooksOnceAndEndsTheFrame) {
    struct ClosedWindow : FrontEnd {
        bool open = true;
        bool PollEvents(Engine&) override { return open; }
    };
    auto window = std::make_unique<ClosedWindow>();
    ClosedWindow* w = window.get();
    engine.SetFrontEnd(std::move(window));
    Make(scene, "a");
    engine.Step(0.02f);
    calls.clear();
    w->open = false;
    engine.Step(0.02f);
    EXPECT_TRUE(engine.QuitRequested());
    engine.Quit();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Quit"}));
}

TEST_F(Lifecycle, FindFirstFollowsHierarchyOrder) {
    GameObject* r1 = scene.CreateObject("r1");
    GameObject* r2 = scene.CreateObject("r2");
    GameObject* deep = scene.CreateObject("deep", &r1->transform());
    Recorder* inR2 = r2->AddComponent<Recorder>();
    Recorder* inDeep = deep->AddComponent<Recorder>();
    EXPECT_EQ(scene.FindFirst<Recorder>(), inDeep);
    deep->SetActive(false);
    EXPECT_EQ(scene.FindFirst<Recorder>(), inR2);
    EXPECT_EQ(scene.FindFirst<Recorder>(true), inDeep);
    EXPECT_EQ(inDeep->GetComponentInParent<Recorder>(), inDeep);
    EXPECT_EQ(scene.Find("r1/deep"), deep);
    EXPECT_EQ(scene.Find("r1/none"), nullptr);
}

namespace {
struct Quiet : Component {}; // nothing to do in any frame hook
struct LateOnly : Quiet {
    void LateUpdate() override { calls.push_back(Name() + ".LateUpdate"); }
};
} // namespace

// The scene stops visiting a class in a hook once one of its copies did nothing there; the class's
// other hooks, its subclasses and its copies still switched off at that moment must not lose theirs.
TEST_F(Lifecycle, AHookFoundIdleForAClassStaysWithThatClassAndThatHook) {
    GameObject* off = scene.CreateObject("off");
    off->SetActive(false);
    off->AddComponent<LateOnly>();
    scene.CreateObject("quiet")->AddComponent<Quiet>();
    scene.CreateObject("late")->AddComponent<LateOnly>();
    engine.Step(0.02f); // Quiet idle everywhere, LateOnly in the physics step and the frame
    scene.CreateObject("after")->AddComponent<LateOnly>();
    off->SetActive(true);
    calls.clear();
    engine.Step(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"off.LateUpdate", "late.LateUpdate", "after.LateUpdate"}));
}

// A kept look-up must never answer from a panel that is gone, switched off or from a scene since
// reloaded: after every change it gives what a fresh FindFirst gives.
TEST_F(Lifecycle, AKeptFindAnswersAsAFreshFindFirstAfterEveryChange) {
    GameObject* canvas = scene.CreateObject("canvas");
    GameObject* panel = scene.CreateObject("panel", &canvas->transform());
    Recorder* first = panel->AddComponent<Recorder>();
    KeptFind<Recorder> kept;
    ASSERT_EQ(kept.Get(scene), first);
    Recorder* second = nullptr;
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"switched off", [&] { panel->SetActive(false); }},
        {"switched on again", [&] { panel->SetActive(true); }},
        {"its parent switched off", [&] { canvas->SetActive(false); }},
        {"its parent on again", [&] { canvas->SetActive(true); }},
        {"its component destroyed, another made",
         [&] {
             scene.Destroy(first);
             second = scene.CreateObject("second")->AddComponent<Recorder>();
         }},
        {"the frame that frees it", [&] { engine.Step(0.02f); }},
        {"the other's object marked for destruction", [&] { scene.Destroy(second->gameObject()); }},
        {"a new one after the frame",
         [&] {
             engine.Step(0.02f);
             scene.CreateObject("third")->AddComponent<Recorder>();
         }},
        {"the scene emptied for a load and filled again",
         [&] {
             scene.DestroyAll();
             scene.CreateObject("loaded")->AddComponent<Recorder>();
         }},
    };
    for (const auto& [change, apply] : changes) {
        SCOPED_TRACE(change);
        apply();
        EXPECT_EQ(kept.Get(scene), scene.FindFirst<Recorder>());
    }
    ASSERT_NE(kept.Get(scene), nullptr);
    EXPECT_EQ(kept.Get(scene)->gameObject()->Name(), "loaded");

    // Asked about another scene, it does not answer from the one it kept.
    Scene store(nullptr, "templates");
    EXPECT_EQ(kept.Get(store), nullptr);
    Recorder* stored = store.CreateObject("stored")->AddComponent<Recorder>();
    EXPECT_EQ(kept.Get(store), stored);
}

TEST_F(Lifecycle, WorldAndLocalPosesFollowParents) {
    GameObject* p = scene.CreateObject("p");
    GameObject* c = scene.CreateObject("c", &p->transform());
    p->transform().SetPosition({10, 0, 0});
    p->transform().SetRotation(Rotations::Euler(0, 90, 0));
    c->transform().SetLocalPosition({0, 0, 1}); // one forward of the parent, which faces +x
    Vec3 w = c->transform().Position();
    EXPECT_NEAR(w.x, 11, 1e-4);
    EXPECT_NEAR(w.z, 0, 1e-4);
    c->transform().SetParent(nullptr, true);
    EXPECT_NEAR(c->transform().Position().x, 11, 1e-4);
    EXPECT_NEAR(Rotations::EulerAngles(c->transform().Rotation()).y, 90, 1e-3);
}

TEST_F(Lifecycle, AComponentSwitchedOffBeforeItsFirstFrameCanBeDestroyed) {
    Recorder* r = Make(scene, "sleeper");
    r->SetEnabled(false); // waits for its first frame until it is switched on again
    engine.RunFrames(2);
    scene.Destroy(r->gameObject());
    engine.RunFrames(3); // the waiting list must not hold the freed component
    Recorder* later = Make(scene, "later");
    calls.clear();
    engine.Step(0.005f);
    EXPECT_EQ(calls, (std::vector<std::string>{"later.Start", "later.Update", "later.LateUpdate"}));
    EXPECT_EQ(scene.ObjectCount(), 1);
    (void)later;
}

namespace {
// Does something in one hook only; the scene stops visiting it in the others, and keeps visiting
// it where it works, in creation order with every other component.
struct OnlyLate : Component {
    std::string Label;
    void LateUpdate() override { calls.push_back(Label + ".LateUpdate"); }
};
KR_COMPONENT(OnlyLate);
} // namespace

TEST_F(Lifecycle, ComponentsLeaveOnlyTheHooksTheyDoNothingIn) {
    Make(scene, "a");
    auto* late = scene.CreateObject("late")->AddComponent<OnlyLate>();
    late->Label = "late";
    Make(scene, "b");
    engine.Step(0.02f); // the first frame starts them
    for (int frame = 0; frame < 3; ++frame) {
        calls.clear();
        engine.Step(0.02f);
        EXPECT_EQ(calls, (std::vector<std::string>{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update",
                                                   "a.LateUpdate", "late.LateUpdate", "b.LateUpdate"}))
            << "frame " << frame;
    }
    // Switched off and on again, and with others destroyed around it, it keeps its place.
    late->SetEnabled(false);
    engine.Step(0.02f);
    late->SetEnabled(true);
    scene.Destroy(scene.Find("a"));
    for (int i = 0; i < 100; ++i) // enough destroyed slots for the lists to be compacted
        scene.Destroy(Make(scene, "x" + std::to_string(i))->gameObject());
    engine.Step(0.02f);
    calls.clear();
    engine.Step(0.02f);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"b.FixedUpdate", "b.Update", "late.LateUpdate", "b.LateUpdate"}));
}
