// Scene and template files, Instantiate of object trees, and the messages of broken files.
#include "Platform/Assets.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/Scene.h"
#include "Platform/SceneLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// Writes small JSON scenes and templates to a temporary folder, loads them into an engine's scene
// and checks the objects, fields and references that come out. Two test components, one with a
// field of each kind used here and one with an enum, give the loader something to fill. Further
// tests write a scene back to JSON, copy an object tree and compare the error text of broken
// files. The data folder must be set before a template is looked up, since templates are found
// under it.
struct Part : Component {
    float Speed = 1;
    int Count = 0;
    std::string Label;
    Color Tint;
    Vec3 Offset{0, 0, 0};
    Handle<GameObject> Pivot;
    Handle<Part> Partner;
    std::vector<Handle<GameObject>> Stops;
    int awakeCalls = 0;
    void Awake() override { ++awakeCalls; }
    static void Fields(FieldList<Part>& f) {
        f.Add("Speed", &Part::Speed).Add("Count", &Part::Count).Add("Label", &Part::Label);
        f.Add("Tint", &Part::Tint).Add("Offset", &Part::Offset).Add("Pivot", &Part::Pivot);
        f.Add("Partner", &Part::Partner).Add("Stops", &Part::Stops);
    }
};
KR_COMPONENT(Part);

enum class Mode { Calm, Wild };
struct Moody : Component {
    Mode mode = Mode::Calm;
    // The names pair with the enum's values by position, so a value added to Mode needs its name
    // at the same place here.
    static void Fields(FieldList<Moody>& f) { f.Enum("Mode", &Moody::mode, {"Calm", "Wild"}); }
};
KR_COMPONENT(Moody);

class SceneFiles : public ::testing::Test {
protected:
    // The process id and test name keep runs in parallel apart. The folder is emptied first in
    // case an earlier process with the same id left files there.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kr-scenes-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "templates");
        Assets::SetDataDir(dir);
    }
    void TearDown() override {
        // Assets is shared by the whole process, so templates loaded from this folder must not
        // stay for the next test.
        Assets::Clear();
        fs::remove_all(dir);
    }
    // The unnamed stream closes at the end of the statement, so a load on the next line sees the
    // full text.
    void WriteFile(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    // Loads the text as a scene file and returns the SceneError message. Other exception types
    // pass through and fail the test.
    std::string LoadError(const std::string& json) {
        WriteFile("bad.json", json);
        try {
            SceneLoader::LoadFile(engine.ActiveScene(), dir / "bad.json");
        } catch (const SceneError& e) {
            return e.what();
        }
        // Matches no expected message, so a broken file that loads without complaint fails its
        // test.
        return "(no error)";
    }
    fs::path dir;
    Engine engine;
};
} // namespace

TEST_F(SceneFiles, LoadsObjectsFieldsAndReferences) {
    // Mover refers to Other, which comes later in the file, so references can only be resolved
    // once the objects exist.
    WriteFile("s.json", R"({"name": "s", "objects": [
        {"name": "Room", "position": [1, 2, 3], "rotation": [0, 90, 0], "tag": "Room", "layer": 8, "children": [
            {"name": "Pivot"},
            {"name": "Mover", "components": [{"type": "Part", "Speed": 2.5, "Count": 3, "Label": "x",
                "Tint": "#ff000080", "Offset": [1, 0, 0], "Pivot": "Room/Pivot", "Partner": "Other",
                "Stops": ["Room/Pivot", "Other"]}]}]},
        {"name": "Other", "active": false, "components": [{"type": "Part"}, {"type": "Moody", "Mode": "Wild"}]}]})");
    Scene& s = engine.ActiveScene();
    SceneLoader::LoadFile(s, dir / "s.json");
    GameObject* mover = s.Find("Room/Mover");
    ASSERT_NE(mover, nullptr);
    auto* part = mover->GetComponent<Part>();
    EXPECT_EQ(part->Speed, 2.5f);
    EXPECT_EQ(part->Count, 3);
    EXPECT_EQ(part->Label, "x");
    // The last two hex digits of the colour are alpha: 80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(part->Tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(part->Pivot.Get(), s.Find("Room/Pivot"));
    // The file gives an object path, but the field holds a component, so the path leads to that
    // object's Part.
    EXPECT_EQ(part->Partner.Get(), s.Find("Other")->GetComponent<Part>());
    // Stops the test here if the list is short, because the next line indexes it.
    ASSERT_EQ(part->Stops.size(), 2u);
    EXPECT_EQ(part->Stops[1].Get(), s.Find("Other"));
    EXPECT_EQ(part->awakeCalls, 1);
    EXPECT_EQ(s.Find("Other")->GetComponent<Part>()->awakeCalls, 0); // inactive: no Awake yet
    EXPECT_EQ(s.Find("Other")->GetComponent<Moody>()->mode, Mode::Wild);
    EXPECT_EQ(s.Find("Room")->Tag(), "Room");
    EXPECT_EQ(s.Find("Room")->Layer(), 8);
    // Mover has no position of its own, so it sits at Room's, whatever Room's rotation.
    EXPECT_NEAR(mover->transform().Position().x, 1, 1e-5);
}

TEST_F(SceneFiles, WritingBackGivesTheSameScene) {
    WriteFile("s.json", R"({"name": "s", "objects": [
        {"name": "A", "position": [1, 2, 3], "rotation": [10, 20, 0], "scale": [2, 2, 2], "children": [
            {"name": "B", "components": [{"type": "Part", "Speed": 4, "Pivot": "A", "Partner": "A/B"}]}]}]})");
    Scene& s = engine.ActiveScene();
    SceneLoader::LoadFile(s, dir / "s.json");
    // The first output is the reference. Loading it and writing again must give the same text,
    // which shows that nothing is lost or changed on the way.
    Json first = SceneLoader::Write(s);
    Scene again(&engine, "again");
    SceneLoader::LoadJson(again, first, "written");
    // Compares the objects only, as text, so key order and number format count too.
    EXPECT_EQ(SceneLoader::Write(again)["objects"].dump(), first["objects"].dump());
    EXPECT_EQ(first["objects"][0]["children"][0]["components"][0]["Pivot"], "A");
}

TEST_F(SceneFiles, InstantiateCopiesTheTreeAndRedirectsInnerReferences) {
    Scene& s = engine.ActiveScene();
    GameObject* outside = s.CreateObject("Outside");
    GameObject* root = s.CreateObject("Root");
    GameObject* child = s.CreateObject("Child", &root->transform());
    auto* a = root->AddComponent<Part>();
    auto* b = child->AddComponent<Part>();
    a->Pivot = child;   // inside the tree
    a->Partner = b;     // inside the tree
    b->Pivot = outside; // outside: kept
    a->Stops = {Handle<GameObject>(child), Handle<GameObject>(outside)};
    a->Speed = 7;
    child->transform().SetLocalPosition({0, 1, 0});

    // The position and rotation given here are for the copy's root; the child keeps its local pose
    // under it.
    GameObject* copy = s.Instantiate(*root, Vec3{5, 0, 0}, Rotations::Identity());
    auto* ca = copy->GetComponent<Part>();
    GameObject* cchild = copy->transform().GetChild(0)->Owner();
    auto* cb = cchild->GetComponent<Part>();
    EXPECT_NE(copy, root);
    EXPECT_EQ(ca->Speed, 7);
    EXPECT_EQ(ca->Pivot.Get(), cchild);
    EXPECT_EQ(ca->Partner.Get(), cb);
    EXPECT_EQ(cb->Pivot.Get(), outside);
    // Items of a list are redirected one by one: the child becomes the copied child, the outside
    // object stays.
    EXPECT_EQ(ca->Stops[0].Get(), cchild);
    EXPECT_EQ(ca->Stops[1].Get(), outside);
    // The original's Awake has run as well, but the counter is not among the listed fields, so the
    // copy counts its own single call.
    EXPECT_EQ(ca->awakeCalls, 1);
    EXPECT_NEAR(cchild->transform().Position().x, 5, 1e-5);
    // The root at (5, 0, 0) plus the child's local (0, 1, 0) gives (5, 1, 0).
    EXPECT_NEAR(cchild->transform().Position().y, 1, 1e-5);

    s.Destroy(child);
    // Destroy only marks the object; the frame removes it, and then the original's handle turns
    // empty while the copy's still has its own child.
    engine.Step(0.01f);
    EXPECT_FALSE(a->Pivot); // the handle follows its target's death
    EXPECT_TRUE(ca->Pivot);
}

TEST_F(SceneFiles, TemplatesAreLoadedOnceAndPlacedWithOverrides) {
    WriteFile("templates/target.json", R"({"name": "Target", "children": [
        {"name": "Face", "components": [{"type": "Part", "Speed": 1, "Pivot": "Target"}]}]})");
    // The path in "set" starts below the placed object, so "Face" means T2/Face. User points at
    // the template itself with "@target", not at a placed copy.
    WriteFile("s.json", R"({"name": "s", "objects": [
        {"template": "target", "name": "T1", "position": [1, 0, 0]},
        {"template": "target", "name": "T2", "set": [{"path": "Face", "type": "Part", "Speed": 9}]},
        {"name": "User", "components": [{"type": "Part", "Pivot": "@target"}]}]})");
    Scene& s = engine.ActiveScene();
    SceneLoader::LoadFile(s, dir / "s.json");
    auto* f1 = s.Find("T1/Face")->GetComponent<Part>();
    auto* f2 = s.Find("T2/Face")->GetComponent<Part>();
    // Keeps the template's speed, so the override on T2 reached neither the template nor its other
    // copy.
    EXPECT_EQ(f1->Speed, 1);
    EXPECT_EQ(f2->Speed, 9);
    // Inside the template the reference names its root, "Target"; in a placed copy it follows that
    // copy's root, here renamed T1.
    EXPECT_EQ(f1->Pivot.Get(), s.Find("T1"));
    GameObject* tmpl = s.Find("User")->GetComponent<Part>()->Pivot.Get();
    EXPECT_EQ(tmpl, Assets::Template("target"));
    // Templates stay dormant: neither loading nor placing them runs Awake on their own components.
    EXPECT_EQ(Assets::Template("target")->transform().GetChild(0)->Owner()->GetComponent<Part>()->awakeCalls,
              0);
    // Index 2 is User, after T1 and T2. The reference is written back in its "@" form, not as an
    // object path.
    EXPECT_EQ(SceneLoader::Write(s)["objects"][2]["components"][0]["Pivot"], "@target");
}

struct ErrorCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* json;
    const char* expected; // the message, after "<file>: "
};

class SceneFileErrors : public SceneFiles, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(SceneFileErrors, NameTheFileObjectAndField) {
    std::string msg = LoadError(GetParam().json);
    // Compares the whole message, so rewording an error in the loader means changing the cases
    // below.
    EXPECT_EQ(msg, (dir / "bad.json").string() + ": " + GetParam().expected);
    EXPECT_EQ(engine.ActiveScene().ObjectCount(), 0) << "a broken file leaves nothing behind";
}

// Nested objects appear by full path, as in 'A/B', and list items by index from 0, so the 3 in
// ["A", 3] is 'Stops[1]'. An object without a name cannot be cited, so that message starts at the
// field.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneFileErrors,
    ::testing::Values(
        ErrorCase{
            "WrongType",
            R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Part", "Speed": "fast"}]}]}]})",
            "object 'A/B': field 'Speed': expected a number"},
        ErrorCase{"UnknownField",
                  R"({"objects": [{"name": "A", "components": [{"type": "Part", "Sped": 1}]}]})",
                  "object 'A': field 'Sped': component Part has no such field"},
        ErrorCase{"UnknownType", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                  "object 'A': field 'type': unknown component type 'Nope'"},
        ErrorCase{"MissingRef",
                  R"({"objects": [{"name": "A", "components": [{"type": "Part", "Pivot": "B"}]}]})",
                  "object 'A': field 'Pivot': no object 'B' in this file"},
        ErrorCase{
            "RefWithoutComponent",
            R"({"objects": [{"name": "A", "components": [{"type": "Part", "Partner": "B"}]}, {"name": "B"}]})",
            "object 'A': field 'Partner': object 'B' has no Part"},
        ErrorCase{"BadVector", R"({"objects": [{"name": "A", "position": [1, 2]}]})",
                  "object 'A': field 'position': expected [x, y, z]"},
        ErrorCase{
            "BadListItem",
            R"({"objects": [{"name": "A", "components": [{"type": "Part", "Stops": ["A", 3]}]}]})",
            "object 'A': field 'Stops[1]': expected a reference (an object path, \"@template\" or null)"},
        ErrorCase{"BadEnum",
                  R"({"objects": [{"name": "A", "components": [{"type": "Moody", "Mode": "Sleepy"}]}]})",
                  "object 'A': field 'Mode': expected one of Calm, Wild"},
        ErrorCase{"UnknownKey", R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})",
                  "object 'A': field 'positon': unknown key (objects take name, tag, layer, active, static, "
                  "position, rotation, scale, components, children, template, set)"},
        ErrorCase{"NoName", R"({"objects": [{"position": [0, 0, 0]}]})",
                  "field 'name': every object needs a name"}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing template names its own file; bad JSON carries the parser's words.
TEST_F(SceneFiles, MissingTemplateAndBadJsonNameTheirFiles) {
    // The scene file itself is valid JSON; the fault lies in the template it asks for, so the
    // message must give that path.
    std::string missing =
        LoadError(R"({"objects": [{"name": "A", "components": [{"type": "Part", "Pivot": "@ghost"}]}]})");
    EXPECT_NE(missing.find((dir / "templates" / "ghost.json").string() + ": cannot read the file"),
              std::string::npos)
        << missing;
    std::string bad = LoadError(R"({"objects": [)");
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // message begins with the file and the reason; the parser's own words may follow.
    EXPECT_EQ(bad.rfind((dir / "bad.json").string() + ": not valid JSON", 0), 0u) << bad;
}
