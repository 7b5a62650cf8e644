// The shipped stage scripts: every one parses in full as the game parses it when a scene starts, the
// checker accepts them all, and every spawner tag and room object a script names exists in its room
// (a wrong name only shows as an error while the stage is played).
#include "ProgramRun.h"

#include "Logic/Stage.h"
#include "Platform/Assets.h"
#include "Platform/Fields.h"
#include "Platform/Files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {
std::vector<fs::path> ShippedScripts() {
    std::vector<fs::path> out;
    for (auto& e : fs::recursive_directory_iterator(DataDir()))
        if (e.is_regular_file() && e.path().extension() == ".stage") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
Json ReadJson(const fs::path& p) {
    return Json::parse(ReadText(p));
}

// Names of objects in a room tree, and its spawner tags ("group.index").
struct RoomNames {
    std::set<std::string> Objects, Tags;
    std::string StageData;
};
bool HasComponent(const Json& o, const char* type) {
    if (!o.contains("components")) return false;
    for (auto& c : o["components"])
        if (c.value("type", "") == type) return true;
    return false;
}
void Collect(const Json& o, RoomNames& names) {
    names.Objects.insert(o.value("name", ""));
    for (auto& c : o.value("components", Json::array()))
        if (c.value("type", "") == "SpawnerRoom") names.StageData = c.value("stageData", "");
    // A group holds every spawner below it, also those riding on a moving rig inside it.
    if (HasComponent(o, "SpawnerGroup")) {
        const std::string group = o.value("name", "");
        std::function<void(const Json&)> spawners = [&](const Json& s) {
            for (auto& c : s.value("components", Json::array()))
                if (c.value("type", "") == "TargetSpawner")
                    names.Tags.insert(group + "." + std::to_string(c.value("SpawnerID", -1)));
            for (auto& k : s.value("children", Json::array()))
                spawners(k);
        };
        for (auto& s : o.value("children", Json::array()))
            spawners(s);
    }
    for (auto& k : o.value("children", Json::array()))
        Collect(k, names);
}
// Every room of the shipped scenes: the campaign's room templates and the rooms placed in scenes.
std::vector<RoomNames> ShippedRooms() {
    std::vector<RoomNames> rooms;
    std::function<void(const Json&)> walk = [&](const Json& o) {
        if (HasComponent(o, "SpawnerRoom")) {
            RoomNames r;
            Collect(o, r);
            rooms.push_back(r);
            return;
        }
        for (auto& k : o.value("children", Json::array()))
            walk(k);
    };
    for (auto& e : fs::recursive_directory_iterator(DataDir() / "templates"))
        if (e.is_regular_file() && e.path().extension() == ".json") walk(ReadJson(e.path()));
    const Json list = ReadJson(DataDir() / "scenes.json");
    for (auto& s : list["scenes"]) {
        const Json scene = ReadJson(DataDir() / s["file"].get<std::string>());
        for (auto& o : scene["objects"])
            walk(o);
    }
    return rooms;
}
} // namespace

TEST(ShippedStages, EveryScriptParsesInFull) {
    const auto scripts = ShippedScripts();
    ASSERT_GE(scripts.size(), 9u);
    for (const auto& path : scripts) {
        SCOPED_TRACE(path.string());
        std::unique_ptr<Stage> stage;
        EXPECT_NO_THROW(stage = std::make_unique<Stage>(nullptr, path.stem().string(), ReadText(path),
                                                        StageParseMode::Full));
        if (!stage) continue;
        EXPECT_TRUE(stage->Title.has_value());
        EXPECT_NE(stage->RootSequence, nullptr);
        // Without a reachable 0-star grade a campaign stage fails even when every block succeeds
        // (survival does not grade).
        if (path.parent_path().filename() != "survival") {
            EXPECT_FALSE(stage->Grades[0].Impossible);
        }
    }
}

TEST(ShippedStages, TheCheckerAcceptsEveryScript) {
    std::string files;
    for (const auto& path : ShippedScripts())
        files += " '" + path.string() + "'";
    ProgramResult r = RunProgram("kickrange-check", files);
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    EXPECT_EQ(r.Output.find("error"), std::string::npos) << r.Output;
}

TEST(ShippedStages, ScriptsNameOnlyWhatTheirRoomHolds) {
    const auto rooms = ShippedRooms();
    ASSERT_GE(rooms.size(), 8u);
    const std::regex target(R"(^\t*(?:\[(?:First|Later)\] )?[+-]([A-Za-z0-9_]+\.[0-9]+))");
    const std::regex object(R"(^\t*(?:\[(?:First|Later)\] )?(?:Transition|Move camera to) ([A-Za-z0-9_]+))");
    std::set<std::string> scriptsOfRooms;
    for (const RoomNames& room : rooms) {
        SCOPED_TRACE(room.StageData);
        ASSERT_TRUE(fs::exists(DataDir() / room.StageData));
        scriptsOfRooms.insert(room.StageData);
        std::istringstream lines(ReadText(DataDir() / room.StageData));
        std::string line;
        while (std::getline(lines, line)) {
            std::smatch m;
            if (std::regex_search(line, m, target)) {
                EXPECT_TRUE(room.Tags.count(m[1])) << "no spawner " << m[1];
            }
            if (std::regex_search(line, m, object) && m[1] != "ROOM_START") {
                EXPECT_TRUE(room.Objects.count(m[1])) << "no room object " << m[1];
            }
        }
    }
    // Every shipped script except the format example belongs to a room.
    for (const auto& path : ShippedScripts()) {
        const std::string rel = fs::relative(path, DataDir()).generic_string();
        if (rel.rfind("stages/examples/", 0) == 0) continue;
        EXPECT_TRUE(scriptsOfRooms.count(rel)) << rel << " belongs to no room";
    }
}
