// Frame time of the demo scene in a 1280x720 desktop window: scene, shadow map, lines, text and the
// screen UI, drawn and shown. Needs a display; for Mesa's software renderer run
//   xvfb-run -a -s "-screen 0 1920x1080x24" env LIBGL_ALWAYS_SOFTWARE=1 build/bench/kickrange-bench
//   --benchmark_filter=Render
#include "Render/DemoScene.h"

#include "Platform/Assets.h"
#include "Platform/Desktop/DesktopFrontEnd.h"
#include "Platform/Engine.h"
#include "Platform/Render/Shadows.h"

#include <benchmark/benchmark.h>

#include <filesystem>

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
