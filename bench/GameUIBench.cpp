// One frame of screen feedback in a busy moment: 40 score popups in the air, an announcement on
// screen and a panel animating back and forth. Popups come and go with hits, but the frame in
// between should not touch the heap.
#include "AllocCounter.h"

#include "GameUI/Announcer.h"
#include "GameUI/DynamicUI.h"
#include "GameUI/ScorePopup.h"

#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Scene.h"
#include "Platform/SceneLoader.h"

#include <benchmark/benchmark.h>

#include <filesystem>

static void BM_FeedbackFrame(benchmark::State& state) {
    Assets::SetDataDir(std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data");
    Engine engine;
    Scene& scene = engine.ActiveScene();
    Json doc = {{"name", "bench"},
                {"objects", Json::array({{{"name", "HUD"},
                                          {"components", Json::array({{{"type", "Canvas"}}})},
                                          {"children", Json::array({{{"template", "ui/announcer"}}})}}})}};
    SceneLoader::LoadJson(scene, doc, "bench");
    GameObject* camera = scene.CreateObject("Camera");
    Camera* cam = camera->AddComponent<Camera>();

    GameObject* panelObject = scene.CreateObject("Panel", &scene.Roots()[0]->transform());
    panelObject->AddComponent<RectTransform>();
    panelObject->AddComponent<CanvasGroup>();
    DynamicUI* panel = panelObject->AddComponent<DynamicUI>();
    panel->DeactivateOnFullHide = false;

    GameObject* popupTemplate = Assets::Template("ui/popup-score");
    Announcer::Display("COMBO x3", Color::White(), nullptr, 1e9f);
    engine.RunFrames(40, 1.0f / 60);

    for (int i = 0; i < 40; ++i) {
        GameObject* p = scene.Instantiate(*popupTemplate, Vec3{float(i % 8), 1, 12}, Rotations::Identity());
        p->GetComponent<ScorePopup>()->StartWithDukats(150, 0, cam, 3);
    }
    // Paused, so the popups stay up however long this runs; each still takes its whole per-frame
    // path, and panels run on real time anyway.
    engine.SetTimeScale(0);
    engine.RunFrames(2, 1.0f / 60);

    int frame = 0;
    long before = AllocsNow();
    for (auto _ : state) {
        if (++frame % 30 == 0) panel->Toggle();
        engine.Step(1.0f / 60);
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(AllocsNow() - before) / state.iterations());
    state.counters["components"] = scene.ComponentCount();
}
BENCHMARK(BM_FeedbackFrame)->Unit(benchmark::kMicrosecond);
