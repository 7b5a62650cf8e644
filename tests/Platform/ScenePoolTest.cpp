// The scene's template pool: a copy made by Spawn that is destroyed waits and comes back as a fresh
// copy (fields, lifecycle calls, creation order, identity), and copies that cannot be reset are freed.
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {
// Checks how a scene recycles the copies it spawns from a template. The template lives in a
// separate store scene, and PooledPart logs its lifecycle calls in calls as its Label plus the
// call's name, so a test sees both their order and which part made them. The tests spawn, alter
// and destroy copies, then step the engine before looking at what waits. Equal addresses show
// reuse, while null handles show that the old life has ended. The log outlives a single test, so
// it is cleared before calls are compared.
std::vector<std::string> calls;

struct PooledPart : Component {
    std::string Label = "?";
    Handle<GameObject> Tip; // a reference inside the copied tree
    int hits = 0;           // run-time state, put back by OnReuse
    void Awake() override { calls.push_back(Label + ".Awake"); }
    void OnEnable() override { calls.push_back(Label + ".OnEnable"); }
    void Start() override { calls.push_back(Label + ".Start"); }
    void Update() override { calls.push_back(Label + ".Update"); }
    void OnDisable() override { calls.push_back(Label + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(Label + ".OnDestroy"); }
    // Made ahead to wait: it still finds its own tree (a part sizing buffers for what it holds).
    void OnPrewarm() override {
        calls.push_back(Label + (Tip.Get() ? ".OnPrewarm" : ".OnPrewarm without its tip"));
    }
    bool Reusable() const override { return true; }
    void OnReuse() override { hits = 0; }
    static void Fields(FieldList<PooledPart>& f) {
        f.Add("Label", &PooledPart::Label).Add("Tip", &PooledPart::Tip);
    }
};
KR_COMPONENT(PooledPart);

// A class that never says it can be reset.
struct UnresettablePart : Component {
    int state = 0;
};
KR_COMPONENT(UnresettablePart);

class ScenePool : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        GameObject* root = store.CreateObject("Thing");
        root->SetTag("Thing");
        auto* part = root->AddComponent<PooledPart>();
        part->Label = "p";
        GameObject* tip = store.CreateObject("Tip", &root->transform());
        tip->transform().SetLocalPosition({0, 1, 0});
        // The template's handle points at its own child, so a copy needs it redirected to the
        // child in the copied tree.
        part->Tip = tip;
        thing = root;
    }
    Scene store{nullptr, "templates"};
    GameObject* thing = nullptr;
    // Must stay above scene: members are initialised in declaration order, and scene refers to an
    // object reached through the engine.
    Engine engine;
    Scene& scene = engine.ActiveScene();
};
} // namespace

TEST_F(ScenePool, ADestroyedCopyComesBackAsAFreshOne) {
    GameObject* first = scene.Spawn(*thing);
    PooledPart* part = first->GetComponent<PooledPart>();
    engine.Step(0.01f);
    // Everything a game changes on a copy while it is used.
    part->Label = "changed";
    part->hits = 3;
    first->SetTag("Other");
    first->SetLayer(4);
    first->transform().GetChild(0)->SetLocalPosition({5, 5, 5});
    first->transform().GetChild(0)->Owner()->SetActive(false);
    // Taken while the copy is alive. The same address is handed out again later, so a raw pointer
    // could not tell the old life from the new one.
    Handle<GameObject> oldObject = first;
    Handle<PooledPart> oldPart = part;
    calls.clear();
    scene.Destroy(first);
    engine.Step(0.01f);
    // Both calls still see the changed label, so the template's fields come back only after the
    // old life has ended.
    EXPECT_EQ(calls, (std::vector<std::string>{"changed.OnDisable", "changed.OnDestroy"}));
    EXPECT_EQ(scene.WaitingCopies(), 1);
    EXPECT_EQ(oldObject.Get(), nullptr);
    EXPECT_EQ(oldPart.Get(), nullptr);
    EXPECT_EQ(scene.FindWithTag("Other"), nullptr); // out of the scene while it waits

    // Made while the copy waits, so it is older than the copy's next life. If the reused copy kept
    // its old place, p would start and update before o.
    GameObject* other = scene.CreateObject("Other");
    other->AddComponent<PooledPart>()->Label = "o";
    calls.clear();
    GameObject* again = scene.Spawn(*thing);
    EXPECT_EQ(again, first) << "the waiting copy is handed out";
    EXPECT_EQ(scene.WaitingCopies(), 0);
    EXPECT_EQ(oldObject.Get(), nullptr) << "old handles stay null for the new life";
    EXPECT_EQ(oldPart.Get(), nullptr);
    PooledPart* reused = again->GetComponent<PooledPart>();
    EXPECT_EQ(reused->Label, "p");
    EXPECT_EQ(reused->hits, 0);
    EXPECT_EQ(again->Tag(), "Thing");
    EXPECT_EQ(again->Layer(), 0);
    GameObject* tip = again->transform().GetChild(0)->Owner();
    EXPECT_TRUE(tip->ActiveSelf());
    EXPECT_EQ(tip->transform().LocalPosition(), Vec3(0, 1, 0));
    EXPECT_EQ(reused->Tip.Get(), tip) << "references inside the tree point into the copy";
    // The label is already "p" in Awake, so the fields are restored before the first call of the
    // new life.
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    calls.clear();
    engine.Step(0.01f);
    // Last in creation order, as a fresh copy would be.
    EXPECT_EQ(calls, (std::vector<std::string>{"o.Start", "p.Start", "o.Update", "p.Update"}));
}

TEST_F(ScenePool, CopiesThatCannotBeResetAreFreed) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, so the scene and the
        // copy are passed in as arguments.
        void (*change)(Scene&, GameObject&);
    };
    const Case cases[] = {
        {"a class without a reset", [](Scene&, GameObject& o) { o.AddComponent<UnresettablePart>(); }},
        {"a component added", [](Scene&, GameObject& o) { o.AddComponent<PooledPart>(); }},
        {"a child added", [](Scene& s, GameObject& o) { s.CreateObject("Extra", &o.transform()); }},
        {"a child taken away", [](Scene&, GameObject& o) { o.transform().GetChild(0)->SetParent(nullptr); }},
        {"a component destroyed", [](Scene& s, GameObject& o) { s.Destroy(o.GetComponent<PooledPart>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* copy = scene.Spawn(*thing);
        engine.Step(0.01f);
        c.change(scene, *copy);
        // Lets a component destroyed by the change really go before the copy itself is destroyed.
        engine.Step(0.01f);
        Handle<GameObject> handle = copy;
        scene.Destroy(copy);
        engine.Step(0.01f);
        EXPECT_EQ(scene.WaitingCopies(), 0);
        EXPECT_EQ(handle.Get(), nullptr);
        // The case that takes the child away leaves "Tip" as a root of its own, which does not go
        // with the copy and would stay for the later cases.
        for (GameObject* r : scene.Roots())
            if (r->Name() == "Tip") scene.Destroy(r);
        engine.Step(0.01f);
    }
    // A template changed since its copy was made gets a new copy.
    GameObject* before = scene.Spawn(*thing);
    scene.Destroy(before);
    engine.Step(0.01f);
    ASSERT_EQ(scene.WaitingCopies(), 1);
    store.CreateObject("Added", &thing->transform());
    GameObject* after = scene.Spawn(*thing);
    EXPECT_EQ(after->transform().ChildCount(), 2);
    // The waiting copy had one child and the template now has two, so it is dropped instead of
    // handed out. The count falls from 1 to 0 without a step.
    EXPECT_EQ(scene.WaitingCopies(), 0);
    scene.Destroy(after);
    engine.Step(0.01f);

    // A copy of a template with such a class is never kept either.
    thing->AddComponent<UnresettablePart>();
    scene.Destroy(scene.Spawn(*thing));
    engine.Step(0.01f);
    EXPECT_EQ(scene.WaitingCopies(), 0);
}

TEST_F(ScenePool, WaitingCopiesGoWithTheSceneAndCopiesOfATemplateStayApart) {
    GameObject* other = store.CreateObject("OtherThing");
    other->AddComponent<PooledPart>()->Label = "q";
    GameObject* a = scene.Spawn(*thing);
    GameObject* b = scene.Spawn(*other);
    scene.Destroy(a);
    scene.Destroy(b);
    engine.Step(0.01f);
    EXPECT_EQ(scene.WaitingCopies(), 2);
    // The copy of thing was destroyed first, yet b comes back: a waiting copy is matched by its
    // template, not by its turn.
    EXPECT_EQ(scene.Spawn(*other), b);
    EXPECT_EQ(scene.Spawn(*other)->GetComponent<PooledPart>()->Label, "q") << "a new copy when none waits";
    EXPECT_EQ(scene.WaitingCopies(), 1);
    // The first life of b has already logged one "q.OnDestroy". Without this clear the count below
    // would be 3.
    calls.clear();
    scene.DestroyAll();
    EXPECT_EQ(scene.WaitingCopies(), 0);
    // The waiting one had its OnDestroy when it retired; only the two live ones end now.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "q.OnDestroy"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "p.OnDestroy"), 0);
}

TEST_F(ScenePool, PrewarmedCopiesWaitWithoutALifecycleCallAndComeOutFresh) {
    scene.Prewarm(*thing, 3);
    EXPECT_EQ(scene.WaitingCopies(), 3);
    EXPECT_EQ(calls, std::vector<std::string>(3, "p.OnPrewarm")) << "made switched off, so nothing woke";
    calls.clear();
    EXPECT_EQ(scene.FindWithTag("Thing"), nullptr);
    scene.Prewarm(*thing, 2); // already enough waiting
    EXPECT_EQ(scene.WaitingCopies(), 3);
    std::vector<GameObject*> out;
    for (int i = 0; i < 3; ++i)
        out.push_back(scene.Spawn(*thing));
    EXPECT_EQ(scene.WaitingCopies(), 0);
    EXPECT_NE(out[0], out[1]);
    EXPECT_NE(out[1], out[2]);
    for (GameObject* o : out) {
        EXPECT_TRUE(o->ActiveSelf());
        EXPECT_EQ(o->GetComponent<PooledPart>()->Tip.Get(), o->transform().GetChild(0)->Owner());
    }
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "p.Awake"), 3);
    calls.clear();
    engine.Step(0.01f);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "p.Start"), 3);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "p.OnDestroy"), 0);

    // Back in the pool and topped up: only the copy made now is prepared, the used ones are warm.
    for (GameObject* o : out)
        scene.Destroy(o);
    engine.Step(0.01f);
    calls.clear();
    scene.Prewarm(*thing, 4);
    EXPECT_EQ(scene.WaitingCopies(), 4);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "p.OnPrewarm"), 1);
}
