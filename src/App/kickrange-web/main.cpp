// kickrange in a web page. The page passes its query (?autoplay=1&seed=N&scene=NAME&stage=N) as the
// options of the same names; the browser calls Frame once for every picture it draws, and
// window.kickrange.report() reads the run's report (the one --report writes) at any moment.
#include "HeadlessRun.h"

#include "Platform/AppInfo.h"
#include "Platform/Assets.h"
#include "Platform/Desktop/DesktopServices.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/GameObject.h"
#include "Platform/InputSystem.h"
#include "Platform/Layers.h"
#include "Platform/Log.h"
#include "Platform/Random.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "Platform/Sdk/AdNetwork.h"
#include "Platform/Sdk/GameAnalyticsSdk.h"
#include "Platform/Transform.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/Web/WebFrontEnd.h"
#include "ProgressionScene/ProgressionData.h"
#include "Shooting/AimPanel.h"
#include "Shooting/BallLauncher.h"
#include "Targets/BallTarget.h"

#include <CLI/CLI.hpp>
#include <emscripten.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <random>

namespace {
// The page runs until it is closed: what the frames need lives here, not on main's stack.
std::unique_ptr<Engine> engine;
std::unique_ptr<HeadlessRun> run;
bool runOver = false;
double lastFrameMs = 0;
std::string reportText;

int Fail(const std::string& message) {
    std::fprintf(stderr, "kickrange: %s\n", message.c_str());
    EM_ASM(
        {
            if (Module.kickrangeFailed) Module.kickrangeFailed(UTF8ToString($0));
        },
        message.c_str());
    return 2;
}

void Frame() {
    const double now = emscripten_get_now();
    // A hidden tab gets no frames: coming back counts as one slow frame, not a burst of catch-up.
    const float dt =
        lastFrameMs > 0 ? static_cast<float>(std::min((now - lastFrameMs) / 1000.0, 0.1)) : 1 / 60.0f;
    lastFrameMs = now;
    if (!runOver) runOver = !run->Frame(*engine, dt);
    if (runOver) engine->Step(dt); // the automatic player is done; the page plays on
    // The frame's own work on the page's thread, for the frame-time bench (the browser draws the
    // picture in its GPU process after this).
    EM_ASM({ Module.kickrangeFrameWorkMs = $0; }, emscripten_get_now() - now);
}
} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* kickrange_report() {
    reportText = run && engine ? run->LiveReport(*engine).dump() : "{}";
    return reportText.c_str();
}

// Where a tap on the screen element at `path` (as the report's uiPresses name it) would land on it:
// {"x", "y"} in the page's CSS pixels from the top left, or null while it is hidden, inactive or
// covered by another element. For tools and tests that tap what a player would.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kickrange_where(const char* path) {
    reportText = "null";
    if (!engine) return reportText.c_str();
    GameObject* element = engine->ActiveScene().Find(path);
    const RectTransform* rect =
        element && element->ActiveInHierarchy() ? element->GetComponent<RectTransform>() : nullptr;
    if (!rect) return reportText.c_str();
    Vec2 corners[4];
    rect->GetScreenCorners(corners);
    const Vec2 centre = (corners[0] + corners[2]) * 0.5f;
    GameObject* hit = EventSystem::Get().HitTest(centre);
    Component* handler = hit ? EventSystem::HandlerFor(hit) : nullptr;
    if (!hit || (handler ? handler->gameObject() : hit) != element) return reportText.c_str();
    const InputSystem& input = engine->GetInput();
    const double cssW = EM_ASM_DOUBLE(return Module.canvas.clientWidth;);
    const double cssH = EM_ASM_DOUBLE(return Module.canvas.clientHeight;);
    if (input.ScreenWidth() <= 0 || input.ScreenHeight() <= 0) return reportText.c_str();
    reportText = Json{{"x", centre.x * cssW / input.ScreenWidth()},
                      {"y", (input.ScreenHeight() - centre.y) * cssH / input.ScreenHeight()}}
                     .dump();
    return reportText.c_str();
}

// What a player sees of the aim, in the page's CSS pixels from the top left: the launcher's predicted
// flight path (drawn while aiming) and the targets standing in the room. For tests that aim by eye,
// as a person does, through real drags.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kickrange_look() {
    Json look = {{"path", Json::array()}, {"targets", Json::array()}, {"aim", false}};
    Camera* camera = Camera::Main();
    const InputSystem* input = engine ? &engine->GetInput() : nullptr;
    if (!camera || !input || input->ScreenWidth() <= 0 || input->ScreenHeight() <= 0) {
        reportText = look.dump();
        return reportText.c_str();
    }
    const double sx = EM_ASM_DOUBLE(return Module.canvas.clientWidth;) / input->ScreenWidth();
    const double sy = EM_ASM_DOUBLE(return Module.canvas.clientHeight;) / input->ScreenHeight();
    auto put = [&](const Vec3& world, Json& list) {
        const Vec3 at = camera->WorldToScreenPoint(world);
        if (at.z > 0) list.push_back({at.x * sx, (input->ScreenHeight() - at.y) * sy});
    };
    Scene& scene = engine->ActiveScene();
    // Whether the player can aim and kick now: not while the controls tutorial's hand has the aim,
    // nor while a kick is still leaving the foot or the next ball is not on the spot.
    const AimPanel* panel = scene.FindFirst<AimPanel>();
    const BallLauncher* ready = scene.FindFirst<BallLauncher>();
    look["aim"] = panel && panel->IsActiveAndEnabled() && ready && !ready->ShootLock() &&
                  ready->Cooldown() <= 0 && ready->CurrentBall();
    if (const BallLauncher* launcher = scene.FindFirst<BallLauncher>())
        for (const Vec3& p : launcher->PreviewPoints())
            put(p, look["path"]);
    std::vector<BallTarget*> targets;
    scene.FindAll(targets);
    for (const BallTarget* t : targets)
        put(t->transform()->Position(), look["targets"]);
    reportText = look.dump();
    return reportText.c_str();
}

int main(int argc, char** argv) {
    HeadlessOptions h;
    std::string seedText;
    int stage = -1;
    CLI::App app{"kickrange in a web page"};
    app.add_option("--scene", h.Scene, "scene to load");
    app.add_option("--stage", stage, "campaign stage to start from, counted from 0")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--seed", seedText, "seed of every random draw");
    app.add_flag("--autoplay", h.Autoplay, "let the automatic player aim and kick");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return Fail(fmt::format("{} (in the page's address)", e.what()));
    }
    uint64_t seed = std::random_device{}();
    if (!seedText.empty()) {
        auto [end, ec] = std::from_chars(seedText.data(), seedText.data() + seedText.size(), seed);
        if (ec != std::errc() || end != seedText.data() + seedText.size())
            return Fail(fmt::format("seed takes a whole number from 0 to 2^64-1 (got '{}')", seedText));
    }
    if (stage >= 0) h.StageIndex = stage;
    h.Seed = seed;

    Assets::SetDataDir("/data");
    Files::SetPersistentDataPath(WebSaveFolder);
    Random::Seed(seed);
    AppInfo::SetPlatform(PlatformKind::Other);
    try {
        GameAnalyticsSdk::Initialize();
        // No ad network in a page: its stand-in shows the desktop's card and rewards.
        AdNetwork::SetOutcome(AdOutcome::Rewarded);
        AdNetwork::Init("desktop-stand-in", {"rewardedvideo"});
        Layers::LoadFromDataDir();
        if (h.Scene.empty()) {
            if (SceneList::Entries().empty()) return Fail("the scene list is empty");
            h.Scene = SceneList::Entries().front().Name;
        }
        if (!SceneList::Find(h.Scene)) return Fail(fmt::format("no scene '{}'", h.Scene));
        ProgressionData::LoadDetached();
        engine = std::make_unique<Engine>();
        std::string why;
        auto frontEnd = CreateWebFrontEnd(&why);
        if (!frontEnd) return Fail("the game cannot draw in this browser: " + why);
        engine->SetFrontEnd(std::move(frontEnd));
        InstallDesktopServices();
        InstallWebServices();
        run = std::make_unique<HeadlessRun>(h);
        // Begin has said why on the error output.
        if (run->Begin(*engine) != 0) return Fail("the address's options do not fit the scene");
    } catch (const SceneError& e) {
        return Fail(e.what());
    }
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}
