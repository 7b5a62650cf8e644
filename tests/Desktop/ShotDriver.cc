// kickrange-shot: renders a scene in a desktop window and saves the last frame as a PNG. It stands
// in for `kickrange --screenshot` in the screenshot test until the game's own program has it, with
// the same options: --data DIR --scene NAME --screenshot FILE --frames N --window WxH.
#include "Render/DemoScene.h"

#include "Platform/Assets.h"
#include "Platform/Desktop/DesktopFrontEnd.h"
#include "Platform/Engine.h"
#include "Platform/Layers.h"
#include "Platform/Log.h"
#include "Platform/SceneList.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Reads the options, opens a hidden window without sound, loads the named scene into the engine,
// runs it for the given number of 1/60 s frames and writes the picture. The data directory is set
// before the layers and the scene list are used, since both are found through it, and the front
// end is in place before the scene loads. Exit code 2 means wrong options or a failed set-up, 1
// that the picture could not be saved, 0 success.
int main(int argc, char** argv) {
    std::string data = "data", scene = "demo", shot;
    int frames = 30;
    DesktopOptions options;
    options.Hidden = true;
    options.VSync = false;
    options.Sound = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the current option and moves i onto it, so the loop does not
        // read the value as an option of its own. An option at the very end stops the program with
        // code 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kickrange-shot: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--data")
            data = value();
        else if (a == "--scene")
            scene = value();
        else if (a == "--screenshot")
            shot = value();
        else if (a == "--frames")
            frames = std::atoi(value().c_str());
        else if (a == "--window") {
            std::string size = value();
            if (!ParseWindowSize(size, options.Width, options.Height)) {
                std::fprintf(stderr, "kickrange-shot: --window %s: expected WIDTHxHEIGHT\n", size.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "kickrange-shot: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (shot.empty()) {
        std::fprintf(stderr, "kickrange-shot: --screenshot FILE is required\n");
        return 2;
    }
    Assets::SetDataDir(data);
    Engine engine;
    std::string why;
    auto fe = CreateDesktopFrontEnd(options, &why);
    if (!fe) {
        std::fprintf(stderr, "kickrange-shot: %s; run with --headless instead\n", why.c_str());
        return 2;
    }
    engine.SetFrontEnd(std::move(fe));
    try {
        Layers::LoadFromDataDir();
        const SceneEntry* entry = SceneList::Find(scene);
        if (!entry) {
            std::fprintf(stderr, "kickrange-shot: no scene '%s'\n", scene.c_str());
            return 2;
        }
        // LoadFile returns the types it could not create; each costs only a warning, so the rest
        // of the scene is still drawn.
        for (auto& type : DemoScene::LoadFile(engine.ActiveScene(), Assets::DataDir() / entry->File))
            Log::Warning("'{}' is not in this build; left out of the scene", type);
    } catch (const SceneError& e) {
        std::fprintf(stderr, "kickrange-shot: %s\n", e.what());
        return 2;
    }
    engine.RunFrames(frames, 1.0f / 60.0f);
    // The picture is taken after the last frame has run, while the engine and its window still
    // exist.
    return SaveScreenshot(shot) ? 0 : 1;
}
