// Frame time of the demo scene and of the shipped game scenes in a 1280x720 desktop window: scene,
// shadow map, lines, text and the screen UI, drawn and shown. Needs a display; for Mesa's software renderer
// run
//   xvfb-run -a -s "-screen 0 1920x1080x24" env LIBGL_ALWAYS_SOFTWARE=1 build/bench/kickrange-bench
//   --benchmark_filter=Render
// BM_LoadShippedScene times a scene load with its models, from empty caches to the first frame.
#include "Render/DemoScene.h"

#include "Platform/Assets.h"
#include "Platform/Desktop/DesktopFrontEnd.h"
#include "Platform/Engine.h"
#include "Platform/Layers.h"
#include "Platform/Render/Application.h"
#include "Platform/Render/Model.h"
#include "Platform/Render/Shadows.h"
#include "Platform/SceneList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <vector>

namespace {
void BM_RenderDemoScene(benchmark::State& state) {
    std::filesystem::path data = std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data";
    Assets::SetDataDir(data);
    Engine engine;
    DesktopOptions options;
    options.Width = 1280;
    options.Height = 720;
    options.Hidden = true;
    options.VSync = false; // measure the work, not the display's pace
    options.Sound = false;
    options.KeepStillPicture = false; // a still scene is drawn each frame all the same
    std::string why;
    auto fe = CreateDesktopFrontEnd(options, &why);
    if (!fe) {
        state.SkipWithError(("no desktop window: " + why).c_str());
        return;
    }
    engine.SetFrontEnd(std::move(fe));
    Shadows::SetResolution(static_cast<ShadowResolution>(state.range(0)));
    DemoScene::Load(engine.ActiveScene(), data);
    engine.RunFrames(10); // meshes, textures and the shadow map are made on the first frames
    for (auto _ : state)
        engine.Step(1.0f / 60.0f);
    state.SetLabel(std::to_string(Shadows::ResolutionPixels()) + " shadow map");
    Shadows::SetResolution(ShadowResolution::Medium);
}
// The software renderer works on its own threads: wall-clock time is the frame time.
BENCHMARK(BM_RenderDemoScene)->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

namespace {
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A hidden 1280x720 window for the engine that loads the shipped scenes; false (the bench skipped)
// where none opens.
bool OpenShippedWindow(Engine& engine, benchmark::State& state, int width = 1280, int height = 720) {
    DesktopOptions options;
    options.Width = width;
    options.Height = height;
    options.Hidden = true;
    options.VSync = false;
    options.Sound = false;
    options.KeepStillPicture = false; // the benches time drawing the scene, still or not
    std::string why;
    auto fe = CreateDesktopFrontEnd(options, &why);
    if (!fe) {
        state.SkipWithError(("no desktop window: " + why).c_str());
        return false;
    }
    engine.SetFrontEnd(std::move(fe));
    engine.SetSceneLoader([](Scene& s, const std::string& name) { SceneList::Load(s, name); });
    return true;
}

// The shipped game scenes in a 1280x720 window, at each graphics quality (0 low, 1 medium: the
// default, 2 high), a few seconds into play with the first stage's targets up (survival has the
// most draws; the campaign scenes show their first message over the room, and harbour and foundry
// move casters every frame). work_ms is the CPU time of all the process's threads a frame: the
// software renderer's share of the machine, and steadier than the wall clock on a busy machine.
void RenderShippedScene(benchmark::State& state, int width, int height) {
    const char* scenes[] = {"survival", "range", "harbor", "foundry"};
    const std::string scene = scenes[state.range(0)];
    std::filesystem::path data = std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data";
    Assets::SetDataDir(data);
    Assets::Clear();
    Layers::LoadFromDataDir();
    SceneList::Reload();
    Engine engine;
    if (!OpenShippedWindow(engine, state, width, height)) return;
    engine.LoadSceneNow(scene);
    Shadows::SetQuality(static_cast<GraphicsQuality>(state.range(1)));
    engine.RunFrames(180); // the first stage has started and shown its targets
    // The game paces itself to the display; the bench measures the work of a frame.
    const int pace = Application::TargetFrameRate();
    Application::SetTargetFrameRate(-1);
    std::vector<double> times;
    const double cpu0 = ProcessCpuMs();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        engine.Step(1.0f / 60.0f);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // The work of every thread of the process (the software renderer's included): steadier than the
    // wall clock when other work shares the machine.
    state.counters["work_ms"] = (ProcessCpuMs() - cpu0) / static_cast<double>(times.size());
    std::sort(times.begin(), times.end());
    state.counters["p50_ms"] = times[times.size() / 2];
    state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    DesktopFrameStats drawn;
    LastDesktopFrame(drawn);
    state.counters["draws"] = drawn.DrawCalls;
    state.counters["casters"] = drawn.ShadowCasters;
    const char* kinds[] = {"no", "hard", "soft"};
    state.SetLabel(scene + ", quality " + std::to_string(state.range(1)) + ", " +
                   std::to_string(drawn.ShadowMapPixels) + " map, " + kinds[drawn.ShadowKind] + " shadows");
    Shadows::SetQuality(GraphicsQuality::Medium);
    Application::SetTargetFrameRate(pace);
}
// Loading a shipped scene as a player meets it, from nothing: every template, stage script and model
// read from disk again (the caches emptied), the scene built, and its first frame drawn (which puts
// every mesh and texture on the GPU). The wall clock of the whole, per scene.
void BM_LoadShippedScene(benchmark::State& state) {
    const char* scenes[] = {"survival", "range", "harbor", "foundry", "map"};
    const std::string scene = scenes[state.range(0)];
    std::filesystem::path data = std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data";
    Assets::SetDataDir(data);
    Layers::LoadFromDataDir();
    SceneList::Reload();
    for (auto _ : state) {
        state.PauseTiming();
        Assets::Clear();
        Model::ClearCache();
        {
            Engine engine;
            if (!OpenShippedWindow(engine, state)) return;
            state.ResumeTiming();
            engine.LoadSceneNow(scene);
            engine.Step(1.0f / 60.0f);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetLabel(scene);
}
BENCHMARK(BM_LoadShippedScene)->DenseRange(0, 4)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RenderShippedScene(benchmark::State& state) {
    RenderShippedScene(state, 1280, 720);
}
// The same in a phone's portrait screen of 1080x1920, the size the web page's figure is taken at too
// (bench/web-frame-time).
void BM_RenderShippedScenePortrait(benchmark::State& state) {
    RenderShippedScene(state, 1080, 1920);
}
BENCHMARK(BM_RenderShippedScenePortrait)
    ->Args({0, 1})
    ->Iterations(120)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderShippedScene)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Args({0, 0})
    ->Args({0, 2})
    ->Iterations(120)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
} // namespace
