// kickrange: the game. A window by default; --headless plays without one.
#include "Platform/AppInfo.h"
#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Fields.h"
#include "Platform/Files.h"
#include "Platform/Layers.h"
#include "Platform/Log.h"
#include "Platform/Random.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <optional>

namespace {
struct Options {
    bool headless = false;
    bool listScenes = false;
    std::string scene;
    int frames = -1;
    std::optional<uint64_t> seed;
    std::string saveDir;
    std::string dataDir;
    std::string platform = "other";
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "kickrange: %s\n", message.c_str());
    return 2;
}

std::filesystem::path DefaultDataDir(const char* argv0) {
    if (const char* env = std::getenv("KICKRANGE_DATA_DIR"); env && *env) return env;
    // Next to the source tree when run from a build folder, else ./data.
    std::error_code ec;
    auto exe = std::filesystem::canonical(argv0, ec);
    for (auto dir = exe.parent_path(); !ec && dir.has_parent_path() && dir != dir.root_path(); dir = dir.parent_path())
        if (std::filesystem::exists(dir / "data" / "scenes.json")) return dir / "data";
    return "data";
}

int RunHeadless(const Options& o) {
    Engine engine;
    engine.SetSceneLoader([](Scene& scene, const std::string& name) { SceneList::Load(scene, name); });
    engine.LoadSceneNow(o.scene);
    Log::Info("Loaded scene '{}' ({} objects)", o.scene, engine.ActiveScene().ObjectCount());
    int frames = o.frames >= 0 ? o.frames : 600;
    engine.RunFrames(frames, 1.0f / 60.0f);
    engine.Quit();
    Log::Info("Ran {} frames, {:.2f} s of game time", engine.GetTime().FrameCount, engine.GetTime().Time);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"kickrange: kick balls at targets that pop up, move and hide"};
    app.add_flag("--headless", o.headless, "play without a window or sound");
    app.add_flag("--list-scenes", o.listScenes, "print every scene with its kind");
    app.add_option("--scene", o.scene, "scene to load (see --list-scenes)");
    app.add_option("--frames", o.frames, "stop after this many frames")->check(CLI::NonNegativeNumber);
    app.add_option("--seed", o.seed, "seed of every random draw, so a run can be repeated");
    app.add_option("--save-dir", o.saveDir, "folder for player data, preferences and logs");
    app.add_option("--data", o.dataDir, "game data folder");
    app.add_option("--platform", o.platform, "behave as this platform: android, ios or other")
        ->check(CLI::IsMember({"android", "ios", "other"}));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return Fail(fmt::format("{} (see --help)", e.what()));
    }

    Assets::SetDataDir(o.dataDir.empty() ? DefaultDataDir(argv[0]) : std::filesystem::path(o.dataDir));
    if (!o.saveDir.empty()) Files::SetPersistentDataPath(o.saveDir);
    if (o.seed) Random::Seed(*o.seed);
    AppInfo::SetPlatform(o.platform == "android" ? PlatformKind::Android
                         : o.platform == "ios"   ? PlatformKind::IOS
                                                 : PlatformKind::Other);
    try {
        Layers::LoadFromDataDir();
        const auto& scenes = SceneList::Entries();
        if (o.listScenes) {
            for (auto& s : scenes) std::printf("%s %s\n", s.Name.c_str(), s.Kind.c_str());
            return 0;
        }
        if (o.scene.empty()) {
            if (scenes.empty()) return Fail("the scene list is empty");
            o.scene = scenes.front().Name;
        }
        if (!SceneList::Find(o.scene)) return Fail(fmt::format("no scene '{}' (see --list-scenes)", o.scene));
        if (o.headless) return RunHeadless(o);
        return Fail("the desktop window is not built yet; use --headless");
    } catch (const SceneError& e) {
        return Fail(e.what());
    }
}
