// The shipped map and the scenes it names: every scene a scene file or template sends the player to
// is in the scene list, and the map's campaign lists every campaign scene, each with its own look.
#include "ProgramRun.h"

#include "Platform/Fields.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {
Json Read(const fs::path& file) {
    std::ifstream in(file);
    return Json::parse(in);
}
void Collect(const Json& j, const std::string& key, std::vector<std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == key && it.value().is_string()) out.push_back(it.value().get<std::string>());
            Collect(it.value(), key, out);
        }
    } else if (j.is_array()) {
        for (const Json& e : j)
            Collect(e, key, out);
    }
}
} // namespace

TEST(MapContent, EveryNamedSceneIsListedAndTheMapHoldsTheWholeCampaign) {
    std::set<std::string> listed, campaign, maps;
    const Json list = Read(DataDir() / "scenes.json");
    for (const Json& e : list["scenes"]) {
        listed.insert(e["name"].get<std::string>());
        if (e["kind"] == "campaign") campaign.insert(e["name"].get<std::string>());
        if (e["kind"] == "map") maps.insert(e["file"].get<std::string>());
    }
    ASSERT_EQ(maps.size(), 1u);
    for (const char* folder : {"scenes", "templates"})
        for (const auto& f : fs::recursive_directory_iterator(DataDir() / folder)) {
            if (f.path().extension() != ".json") continue;
            std::vector<std::string> named;
            const Json j = Read(f.path());
            for (const char* key : {"ProgressionScene", "infiniteScene", "GameScene"})
                Collect(j, key, named);
            for (const std::string& n : named)
                EXPECT_TRUE(listed.count(n)) << f.path() << " names '" << n << "'";
        }
    std::vector<std::string> onMap;
    const Json map = Read(DataDir() / *maps.begin());
    Collect(map, "GameScene", onMap);
    EXPECT_EQ(std::set<std::string>(onMap.begin(), onMap.end()), campaign);
    // Each section its own look: no two campaign scenes share ground and walls.
    std::vector<std::string> looks;
    std::set<std::string> distinct;
    for (const Json& o : map["objects"])
        for (const Json& c : o.value("components", Json::array()))
            if (c.value("type", "") == "ProgressionData")
                for (const Json& s : c["scenes"]) {
                    const std::string look = s["ProgressionRoom"].dump();
                    EXPECT_TRUE(distinct.insert(look).second) << s["Name"] << " looks like another section";
                }
}
