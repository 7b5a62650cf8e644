// kickrange: the game. A window by default; --headless plays without one.
#include "CampaignLaunch.h"
#include "HeadlessRun.h"
#include "LiveReload.h"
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
#include "Platform/Sdk/AdNetwork.h"
#include "Platform/Sdk/DebugConsole.h"
#include "Platform/Sdk/GameAnalyticsSdk.h"
#include "ProgressionScene/ProgRoomGenerator.h"
#include "ProgressionScene/ProgressionData.h"
#include "ScreenshotMoment.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "AutoPlayer.h"
#include "Core/GameManager.h"
#include "Logic/ParsingException.h"
#include "Platform/ReplayData.h"
#include "Platform/ReplayFile.h"
#include "Platform/SaveWriter.h"
#include "ReplaySession.h"
#include "Storage/UserData.h"

#include <cfloat>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

#ifdef KICKRANGE_HAS_DESKTOP
#include "Platform/Desktop/DesktopFrontEnd.h"
#include "Platform/Desktop/DesktopServices.h"
#endif

namespace {
struct Options {
    bool headless = false;
    bool listScenes = false;
    std::string scene;
    int frames = -1;
    std::string seed;
    std::string saveDir;
    std::string dataDir;
    std::string platform = "other";
    std::string window = "1280x720";
    bool fullscreen = false;
    std::string screenshot;
    std::string screenshotWhen;
    std::optional<int> stage;
    bool autoplay = false;
    float aimError = 0;
    std::optional<float> seconds;
    std::string report;
    bool playlist = false;
    bool watch = false;
    std::string ads = "available";
    bool adsGiven = false; // --ads on the command line: the automatic player takes the ads offered
    std::string stageScript;
    bool debris = false;
    // Replays
    std::string record;
    std::string replay;
    bool verify = false;
    float speed = 1;
    const ReplayFile* replayFile = nullptr;
    bool debug = false;
    bool windowGiven = false; // --window on the command line: that size, not the remembered one
};

// The desktop has no ad network; its stand-in answers as the player asks.
AdOutcome AdsOutcome(const std::string& ads) {
    if (ads == "unavailable") return AdOutcome::Unavailable;
    if (ads == "fail") return AdOutcome::ShowFailed;
    return AdOutcome::Rewarded;
}

// NaN passes every range check (each comparison is false) and infinity makes no sense for a time or
// an angle, so numbers must be finite before the range is even looked at.
const CLI::Validator Finite(
    [](std::string& text) -> std::string {
        // strtod stops at the first character it cannot use, so 12x leaves end at the x and is
        // refused; text without a number leaves end at the start.
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0') return "'" + text + "' is not a number";
        // The options are floats: past the float range the value would become infinite too.
        if (!std::isfinite(value) || std::abs(value) > FLT_MAX)
            return "'" + text + "' is not a finite number";
        return {};
    },
    "");

// CLI11's own NonNegativeNumber and PositiveNumber print the whole double range in their messages.
const CLI::Validator NotNegative(
    [](std::string& text) -> std::string {
        // Looks at the sign and nothing else, so -0 is refused as well; whether the rest is a
        // number is left to the conversion into the option's type.
        return !text.empty() && text[0] == '-' ? "'" + text + "' is below 0" : std::string();
    },
    "");
const CLI::Validator AboveZero(
    [](std::string& text) -> std::string {
        // Runs after Finite on the same option, so the text is known to be a finite number and
        // strtod needs no end pointer here.
        const double value = std::strtod(text.c_str(), nullptr);
        return value > 0 ? std::string() : "'" + text + "' is not more than 0";
    },
    "");

// Longer runs are no test or balancing run: a week of game time is 36 million frames.
constexpr double SecondsInAWeek = 7 * 24 * 3600;
const CLI::Validator AtMostAWeek(
    [](std::string& text) -> std::string {
        const double value = std::strtod(text.c_str(), nullptr);
        return value <= SecondsInAWeek ? std::string() : "'" + text + "' is more than a week (604800 s)";
    },
    "");

// Every seed from 0 to 2^64-1, written in decimal; no sign, no wrap-around.
std::optional<uint64_t> ParseSeed(const std::string& text) {
    // from_chars accepts no sign for an unsigned value and reports overflow: 18446744073709551615
    // is taken, 18446744073709551616 gives an error. Comparing stop with end refuses trailing text
    // such as 12x.
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
    return value;
}

// How long a screenshot run waits for its moment: ten minutes of play.
constexpr int MomentFrameLimit = 36000;

// Returns 2, so that a caller can write return Fail(...) for a command line or data that cannot be
// used. Screenshot runs that started but saved nothing return 1 instead.
int Fail(const std::string& message) {
    std::fprintf(stderr, "kickrange: %s\n", message.c_str());
    return 2;
}

// Looks in three places in turn: the environment variable, the executable's folder with its
// parents, then data in the current folder. An empty variable counts as unset. For
// build/bin/kickrange inside a source tree, build/bin and build are tried before the tree's top
// folder, and the presence of data/scenes.json decides.
std::filesystem::path DefaultDataDir(const char* argv0) {
    if (const char* env = std::getenv("KICKRANGE_DATA_DIR"); env && *env) return env;
    // Next to the source tree when run from a build folder, else ./data.
    std::error_code ec;
    // canonical resolves a relative name against the current folder. A bare program name found
    // through PATH usually fails here; ec then skips the loop and the fallback is used.
    auto exe = std::filesystem::canonical(argv0, ec);
    for (auto dir = exe.parent_path(); !ec && dir.has_parent_path() && dir != dir.root_path();
         dir = dir.parent_path())
        if (std::filesystem::exists(dir / "data" / "scenes.json")) return dir / "data";
    return "data";
}

// What the run (and its recorder, in a window) is told of the command line.
HeadlessOptions RunOptions(const Options& o) {
    HeadlessOptions h;
    h.Scene = o.scene;
    h.StageIndex = o.stage;
    h.Autoplay = o.autoplay;
    h.AimError = o.aimError;
    h.Seconds = o.seconds;
    h.Frames = o.frames;
    h.Seed = Random::CurrentSeed();
    h.Report = o.report;
    h.Playlist = o.playlist;
    h.StageScript = o.stageScript;
    h.Debris = o.debris;
    h.Record = o.record;
    h.Replay = o.replayFile;
    h.ReplayName = o.replay;
    h.Verify = o.verify;
    h.Platform = o.platform;
    h.Ads = o.ads;
    h.TakeAds = o.adsGiven;
    return h;
}

int RunHeadless(const Options& o) {
    return HeadlessRun(RunOptions(o)).Run();
}
int RunDesktop(const Options& o) {
#ifdef KICKRANGE_HAS_DESKTOP
    std::unique_ptr<LiveReload> watch;
    // --report: the run is recorded as a headless one is, and written when the window closes.
    std::unique_ptr<HeadlessRun> recorder;
    if (!o.report.empty()) {
        recorder = std::make_unique<HeadlessRun>(RunOptions(o));
        if (int rc = recorder->BeginRecording()) return rc;
    }
    const auto wallStart = std::chrono::steady_clock::now();
    int sceneLoads = 0; // the automatic player follows every load (map, stage, map, ...)
    auto PrepareEngine = [&watch, &sceneLoads, &recorder](Engine& engine, const Options& opts) {
        engine.SetSceneLoader([&watch, &sceneLoads, &recorder](Scene& scene, const std::string& name) {
            ++sceneLoads;
            if (recorder) recorder->SceneLoaded(name);
            if (!watch) {
                SceneList::Load(scene, name);
                return;
            }
            // While watching, a file that does not load leaves the game waiting for the next edit.
            try {
                watch->BeforeSceneLoad();
                SceneList::Load(scene, name);
            } catch (const SceneError& e) {
                watch->SceneLoadFailed(e.what());
                return;
            } catch (const ParsingException& e) {
                watch->SceneLoadFailed(e.what());
                return;
            }
            watch->AfterSceneLoad();
        });
        engine.LoadSceneNow(opts.scene);
    };
    DesktopOptions d;
    if (!ParseWindowSize(o.window, d.Width, d.Height))
        return Fail(fmt::format("--window takes WIDTHxHEIGHT, such as 1280x720 (got '{}')", o.window));
    if (o.replayFile) { // the recorded screen, so that recorded pixels point where they pointed
        d.Width = o.replayFile->Header.ScreenWidth;
        d.Height = o.replayFile->Header.ScreenHeight;
        d.Title = fmt::format("kickrange: replay of {} at {}x speed",
                              std::filesystem::path(o.replay).filename().string(), o.speed);
        Log::Info("Replaying {}: {} frames at {}x speed; the window's own input is not played", o.replay,
                  o.replayFile->LastFrame(), o.speed);
    }
    // A screenshot run draws a fixed number of frames into a hidden window at a fixed frame time.
    bool shot = !o.screenshot.empty();
    // Fullscreen as the player left it in the menu, or as asked for this once.
    d.Fullscreen = o.fullscreen || (!shot && UserData::GetString("settings.Fullscreen", "False") == "True");
    d.RememberPlace = !shot && !o.windowGiven;
    d.Hidden = shot;
    d.VSync = !shot;
    d.Sound = !shot;
    Engine engine;
    std::string why;
    auto frontEnd = CreateDesktopFrontEnd(d, &why);
    if (!frontEnd) {
        std::fprintf(stderr, "kickrange: cannot open a window: %s; try --headless\n", why.c_str());
        return 2;
    }
    engine.SetFrontEnd(std::move(frontEnd));
    InstallDesktopServices();
    struct Uninstall {
        ~Uninstall() { RemoveDesktopServices(); }
    } uninstall;
    // Every window session records itself (replays/ in the save folder) unless it is a picture
    // run or live editing, whose data changes under it; --record chooses the file.
    std::unique_ptr<ReplaySession> replay;
    if (o.replayFile) {
        replay = ReplaySession::Play(engine, *o.replayFile, o.verify);
    } else if (!o.record.empty() || (!shot && !o.watch && o.stageScript.empty())) {
        const std::string path = o.record.empty() ? NewSessionReplayPath() : o.record;
        ReplayLaunch launch{"window", Random::CurrentSeed(), o.scene, o.stage, o.playlist, o.platform, o.ads,
                            true,     1.0f / 60.0f};
        replay = ReplaySession::Record(engine, path, launch);
        if (!replay->Ok()) {
            if (!o.record.empty()) return Fail(fmt::format("--record: cannot write {}", o.record));
            replay.reset();
        } else {
            Log::Info("This session is recorded to {}", path);
            DebugConsole::RegisterCommand(
                "replay",
                "This session is recorded to " + path + " (replays/ in the save folder keeps the last 20)",
                std::function<void()>([path] { Log::Info("This session is recorded to {}", path); }));
        }
    }
    // A campaign scene starts as the progression map starts it, unless its own playlist is asked for.
    const SceneEntry* sceneEntry = SceneList::Find(o.scene);
    const bool launched = sceneEntry && sceneEntry->Kind == "campaign" && !o.playlist;
    if (o.watch) {
        std::function<void(int)> relaunch;
        if (launched)
            relaunch = [&o](int stage) {
                CampaignLaunch launch = CampaignLaunch::FromScene(*SceneList::Find(o.scene));
                if (stage >= static_cast<int>(launch.Rooms.size())) stage = 0;
                if (!o.stageScript.empty()) launch.UseStageScript(o.stage.value_or(0), o.stageScript);
                launch.Prepare(stage);
            };
        watch = std::make_unique<LiveReload>(engine, o.scene, std::move(relaunch));
    }
    if (const SceneEntry* entry = sceneEntry; launched) {
        CampaignLaunch launch = CampaignLaunch::FromScene(*entry);
        const int stage = o.stage.value_or(0);
        if (stage >= static_cast<int>(launch.Rooms.size()))
            return Fail(fmt::format("--stage {} is out of range: scene '{}' has stages 0 to {}", stage,
                                    o.scene, launch.Rooms.size() - 1));
        if (!o.stageScript.empty())
            if (std::string why = launch.UseStageScript(stage, o.stageScript); !why.empty())
                return Fail("--stage-script: " + why);
        launch.Prepare(stage);
    }
    PrepareEngine(engine, o);
    if (recorder) recorder->Attach(engine);
    // Written once, however the window ends: closed, Quit in the menu, a screenshot taken, or
    // told to stop (the quit path ends the loop below).
    auto finish = [&](int rc) {
        engine.Quit();
        if (!recorder) return rc;
        Json window = nullptr;
        if (int w = 0, h = 0; DesktopWindowSize(w, h)) window = {{"width", w}, {"height", h}};
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        recorder->EndRecording(engine, wall, window);
        const bool written = recorder->WriteReport();
        recorder.reset();
        return written ? rc : 1;
    };
    // The automatic player can play in the window too: to watch it, or to take pictures of real play.
    std::unique_ptr<AutoPlayer> player;
    std::unique_ptr<AutoPlayer::MapPlayer> mapPlayer;
    int followed = 0;
    const bool fromMap = SceneList::Find(o.scene)->Kind == "map";
    auto follow = [&] {
        followed = sceneLoads;
        player.reset();
        mapPlayer.reset();
        if (!o.autoplay) return;
        if (GameManager* game = GameManager::Existing()) {
            player =
                std::make_unique<AutoPlayer>(engine, *game, o.aimError, Random::CurrentSeed() + followed - 1);
            player->leaveAtLastStage = fromMap;
            player->takeAds = o.adsGiven;
        } else if (engine.ActiveScene().FindFirst<ProgRoomGenerator>()) {
            mapPlayer = std::make_unique<AutoPlayer::MapPlayer>(engine);
        }
    };
    follow();
    if (o.autoplay && !player && !mapPlayer)
        return Fail(fmt::format("--autoplay needs a game scene or the map; '{}' is neither", o.scene));
    auto step = [&](float dt, bool render = true) {
        engine.Step(dt, render);
        if (recorder) recorder->AfterStep(engine);
        if (replay) {
            replay->AfterFrame();
            if (replay->Stopped() || replay->Done()) engine.Quit();
        }
        if (sceneLoads != followed) follow();
        if (player) player->Tick(dt);
        if (watch) watch->Tick(dt);
        if (mapPlayer) mapPlayer->Tick(dt);
    };
    if (shot && !o.screenshotWhen.empty()) {
        const ScreenshotMoment::Kind kind = *ScreenshotMoment::Parse(o.screenshotWhen);
        ScreenshotMoment moment(kind, o.screenshot);
        const int from = std::max(o.frames, 0), limit = from + MomentFrameLimit;
        bool failed = false, over = false;
        for (int frame = 1; frame <= limit && !engine.QuitRequested() && !moment.Complete(); ++frame) {
            step(1.0f / 60.0f);
            if (frame < from) continue;
            if (std::string file = moment.Check(engine.ActiveScene()); !file.empty()) {
                failed |= !SaveScreenshot(file);
                std::printf("Screenshot %s at frame %d: %s\n", file.c_str(), frame,
                            std::string(ScreenshotMoment::Describe(kind)).c_str());
            }
            if (player && player->Done()) {
                over = true;
                break;
            }
        }
        if (moment.Saved() == 0) {
            std::fprintf(stderr,
                         "kickrange: --screenshot-when %s: no such moment from frame %d %s; nothing saved\n",
                         o.screenshotWhen.c_str(), from,
                         over ? "before the automatic player was done" : "within ten minutes of play");
            return finish(1);
        }
        return finish(failed ? 1 : 0);
    }
    if (shot) {
        for (int i = 0; i < (o.frames >= 0 ? o.frames : 60) && !engine.QuitRequested(); ++i)
            step(1.0f / 60.0f);
        bool saved = SaveScreenshot(o.screenshot);
        return finish(saved ? 0 : 1);
    }
    // The game advances in fixed frames of real time whatever the display's pace, so that a session
    // replays headless frame for frame: a fast display waits for the next frame, a slow one catches
    // up (drawing only the last frame of a catch-up). A replay can be watched faster or slower.
    using Clock = std::chrono::steady_clock;
    constexpr double Frame = 1.0 / 60.0;
    const int catchUp = std::max(4, static_cast<int>(std::ceil(o.speed * 2)));
    auto last = Clock::now();
    double owed = Frame; // the first frame at once
    int64_t frames = 0;
    while (!engine.QuitRequested() && (o.frames < 0 || frames < o.frames)) {
        auto now = Clock::now();
        // A long stall (a dragged window) counts as a few slow frames, not a burst of catch-up.
        owed += std::min(std::chrono::duration<double>(now - last).count(), 0.25) * o.speed;
        last = now;
        if (owed < Frame) {
            std::this_thread::sleep_for(std::chrono::duration<double>((Frame - owed) / o.speed));
            continue;
        }
        const int due = std::min(catchUp, static_cast<int>(owed / Frame));
        for (int i = 0; i < due && !engine.QuitRequested() && (o.frames < 0 || frames < o.frames); ++i) {
            step(static_cast<float>(Frame), i == due - 1);
            ++frames;
        }
        owed = due == catchUp ? std::fmod(owed, Frame) : owed - due * Frame;
    }
    engine.Quit();
    if (replay) {
        const std::optional<std::string> parted = replay->Finish();
        if (replay->Playing()) {
            if (parted) {
                std::fprintf(stderr, "kickrange: replay %s: %s\n", o.replay.c_str(), parted->c_str());
                if (o.verify) return finish(1);
            } else if (replay->Done()) {
                std::printf("Replay %s: %lld frames played as recorded\n", o.replay.c_str(),
                            static_cast<long long>(replay->Frame()));
            }
        }
    }
    return finish(0);
#else
    (void)o;
    return Fail("this build has no desktop window; use --headless");
#endif
}

// A run that a signal ended reports it the shell's way (128 + the signal), after its quit path ran.
int ExitStatus(int rc) {
    return Engine::QuitSignal() != 0 ? 128 + Engine::QuitSignal() : rc;
}
} // namespace

int main(int argc, char** argv) {
    Engine::InstallSignalHandlers();
    Options o;
    CLI::App app{"kickrange: kick balls at targets that pop up, move and hide"};
    app.add_flag("--headless", o.headless, "play without a window or sound");
    app.add_flag("--list-scenes", o.listScenes, "print every scene with its kind");
    app.add_option("--scene", o.scene, "scene to load (see --list-scenes)");
    // Short type names: a missing value names the flag and what it takes, not the whole range.
    app.add_option("--frames", o.frames, "stop after this many frames")->check(NotNegative)->type_name("N");
    app.add_option("--seed", o.seed, "seed of every random draw (0 to 2^64-1), so a run can be repeated")
        ->type_name("SEED");
    app.add_option("--save-dir", o.saveDir, "folder for player data, preferences and logs");
    app.add_option("--data", o.dataDir, "game data folder");
    app.add_option("--platform", o.platform, "behave as this platform: android, ios or other")
        ->check(CLI::IsMember({"android", "ios", "other"}));
    app.add_option("--window", o.window,
                   "window size WIDTHxHEIGHT (default: as the window was last closed, else 1280x720; never "
                   "more than 90 % of the screen)");
    app.add_flag("--fullscreen", o.fullscreen, "fill the screen");
    app.add_option("--stage", o.stage, "campaign stage to start from, counted from 0 (default 0)")
        ->check(NotNegative)
        ->type_name("N");
    CLI::Option* autoplay = app.add_flag("--autoplay", o.autoplay, "let the automatic player aim and kick");
    app.add_option("--aim-error", o.aimError,
                   "the automatic player misses by this many degrees (standard deviation; default 0)")
        ->check(Finite)
        ->check(CLI::Range(0.0f, 45.0f))
        ->type_name("DEGREES")
        ->needs(autoplay);
    app.add_option("--seconds", o.seconds, "headless: stop after this many simulated seconds")
        ->check(Finite)
        ->check(AboveZero)
        ->check(AtMostAWeek)
        ->type_name("SECONDS");
    app.add_flag("--debris", o.debris,
                 "headless: break targets into pieces as the window does (the game plays the same)");
    app.add_option("--report", o.report,
                   "write the run's JSON report to this file at exit (headless, or when the window closes)");
    app.add_option("--stage-script", o.stageScript,
                   "play this stage script in the room of the launched campaign stage instead of its own");
    app.add_flag("--playlist", o.playlist, "play a campaign scene's own playlist instead of launching it");
    app.add_flag("--watch", o.watch,
                 "reload edited stage scripts, scenes and templates while playing (window only)")
        ->excludes(autoplay);
    app.add_option("--ads", o.ads,
                   "rewarded videos of the ad stand-in: available (watched to the end), unavailable or fail "
                   "(default available)")
        ->check(CLI::IsMember({"available", "unavailable", "fail"}));
    CLI::Option* screenshot = app.add_option("--screenshot", o.screenshot,
                                             "draw --frames frames (default 60) and write the last as a PNG");
    app.add_option(
           "--screenshot-when", o.screenshotWhen,
           "with --screenshot and --autoplay: save the picture at the first such moment from frame --frames "
           "on (default 0): ball-flying, shop or shop-item; {stage} in the file name saves one picture per "
           "stage")
        ->check(CLI::IsMember({"ball-flying", "shop", "shop-item"}))
        ->type_name("MOMENT")
        ->needs(screenshot)
        ->needs(autoplay);
    // Replays: record a run, play one back (headless, or in the window to watch it) and verify it.
    CLI::Option* replayOption =
        app.add_option("--replay", o.replay,
                       "play back a recorded run (its scene, seed and saves) through the same input")
            ->type_name("FILE")
            ->excludes(autoplay);
    app.add_option("--record", o.record, "record this run's input and state checks to FILE")
        ->type_name("FILE")
        ->excludes(replayOption);
    app.add_flag("--verify", o.verify,
                 "with --replay: stop at the first check that differs from the recording and exit 1")
        ->needs(replayOption);
    app.add_option("--speed", o.speed,
                   "with --replay in the window: play at this speed, 0.25 to 8 (default 1)")
        ->check(Finite)
        ->check(CLI::Range(0.25f, 8.0f))
        ->type_name("FACTOR")
        ->needs(replayOption);
    app.add_flag("--debug", o.debug,
                 "debug run: the M key toggles slow motion and the back-quote key opens the debug console");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return Fail(fmt::format("{} (see --help)", e.what()));
    }
    o.windowGiven = app.count("--window") > 0;
    AppInfo::SetDebugRun(o.debug);
    o.adsGiven = app.count("--ads") > 0;
    std::optional<uint64_t> seed;
    if (app.count("--seed") > 0) {
        seed = ParseSeed(o.seed);
        if (!seed)
            return Fail(fmt::format("--seed takes a whole number from 0 to 2^64-1 (got '{}')", o.seed));
    }

    Assets::SetDataDir(o.dataDir.empty() ? DefaultDataDir(argv[0]) : std::filesystem::path(o.dataDir));
    if (!o.saveDir.empty()) Files::SetPersistentDataPath(o.saveDir);
    // Designer runs play on a copy of the player data, before anything reads it.
    if (o.playlist || !o.stageScript.empty()) {
        std::string why;
        const std::filesystem::path copy = CampaignLaunch::UseCopyOfPlayerData(why);
        if (copy.empty()) return Fail(why);
        std::printf("Designer run: playing on a copy of the player data in %s; the player's own data is not "
                    "changed\n",
                    copy.string().c_str());
        std::fflush(stdout);
    }
    // Every run has a seed, so a report names what repeats it.
    Random::Seed(seed ? *seed : std::random_device{}());
    // A replay's data files are hashed as they are read; a replay brings its own start.
    ReplayData::Install();
    ReplayFile replayFile;
    struct RemoveFolder {
        std::string path;
        ~RemoveFolder() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    } replaySaves;
    // A script from outside the data folder is neither hashed nor kept: its replay would play the room's own.
    if (!o.record.empty() && !o.stageScript.empty())
        return Fail("--record cannot keep a --stage-script run: the script is not part of the game data");
    if (!o.replay.empty()) {
        for (const char* chosen : {"--scene", "--stage", "--seed", "--playlist", "--save-dir", "--platform",
                                   "--ads", "--debris", "--stage-script", "--frames", "--seconds"})
            if (app.count(chosen) > 0)
                return Fail(fmt::format("--replay plays the recorded run's own start; leave out {}", chosen));
        if (o.headless && app.count("--speed") > 0)
            return Fail("--speed paces a replay in the window; a headless replay runs as fast as it can");
        try {
            replayFile = ReplayFormat::Load(o.replay);
        } catch (const ReplayError& e) {
            return Fail(e.what());
        }
        if (!replayFile.EndFrame)
            std::fprintf(stderr,
                         "kickrange: %s line %d: the replay stops without its end line (the session did not "
                         "end); it plays to frame %lld\n",
                         o.replay.c_str(), replayFile.Lines, static_cast<long long>(replayFile.LastFrame()));
        if (const auto differ = ReplayData::Differences(replayFile.DataFiles); !differ.empty()) {
            std::string list;
            for (const std::string& d : differ)
                list += "\n  " + d;
            return Fail(
                fmt::format("{} was recorded on other game data; these files differ:{}", o.replay, list));
        }
        if (replayFile.Header.Build != AppInfo::Version())
            std::fprintf(stderr,
                         "kickrange: %s was recorded by build %s, this is %s; it may play differently\n",
                         o.replay.c_str(), replayFile.Header.Build.c_str(), AppInfo::Version().c_str());
        try {
            replaySaves.path = ReplaySession::PrepareStart(replayFile);
        } catch (const ReplayError& e) {
            return Fail(e.what());
        }
        const ReplayHeader& h = replayFile.Header;
        o.scene = h.Scene;
        o.stage = h.Stage;
        o.playlist = h.Playlist;
        o.platform = h.Platform;
        o.ads = h.Ads;
        o.debris = o.headless && h.Debris;
        o.replayFile = &replayFile;
    }
    AppInfo::SetPlatform(o.platform == "android" ? PlatformKind::Android
                         : o.platform == "ios"   ? PlatformKind::IOS
                                                 : PlatformKind::Other);
    try {
        // The game-analytics service starts with the application, before any scene reports to it.
        GameAnalyticsSdk::Initialize();
        AdNetwork::SetOutcome(AdsOutcome(o.ads));
        // Phones start the ad network with their application key (the game manager does); the
        // desktop has none, so its stand-in starts here and answers as --ads says.
        if (AppInfo::Platform() == PlatformKind::Other)
            AdNetwork::Init("desktop-stand-in", {"rewardedvideo"});
        Layers::LoadFromDataDir();
        const auto& scenes = SceneList::Entries();
        if (o.listScenes) {
            for (auto& s : scenes)
                std::printf("%s %s\n", s.Name.c_str(), s.Kind.c_str());
            return 0;
        }
        if (o.scene.empty()) {
            if (scenes.empty()) return Fail("the scene list is empty");
            o.scene = scenes.front().Name;
        }
        if (!SceneList::Find(o.scene)) return Fail(fmt::format("no scene '{}' (see --list-scenes)", o.scene));
        // The map's campaign list is checked before anything plays (a missing scene is named here).
        ProgressionData::LoadDetached();
        if (!o.headless && o.seconds) return Fail("--seconds needs --headless");
        if (!o.stageScript.empty() && (SceneList::Find(o.scene)->Kind != "campaign" || o.playlist))
            return Fail("--stage-script plays in a launched campaign stage's room: it needs a campaign scene "
                        "without --playlist");
        if (!o.headless && o.debris) return Fail("--debris needs --headless; the window always shows debris");
        if (o.screenshotWhen.empty() &&
            o.screenshot.find(ScreenshotMoment::StagePlaceholder) != std::string::npos)
            return Fail("--screenshot with {stage} in the file name needs --screenshot-when");
        if (o.headless && !o.screenshot.empty())
            return Fail("--screenshot needs the window; leave out --headless");
        if (o.headless && o.watch) return Fail("--watch needs the window; leave out --headless");
        // One game per save folder, taken before the store is opened (which clears the temporary
        // files of killed saves: another copy's would be in flight).
        if (std::string holder; !Files::LockPersistentDataFolder(&holder)) return Fail(holder);
        if (!o.report.empty()) Files::RemoveStaleTemporaryFiles(o.report);
        if (o.headless) {
            return ExitStatus(RunHeadless(o));
        }
        // Saves never hold up a frame; quitting waits for the last one.
        SaveWriter::SetBackground(true);
        const int rc = RunDesktop(o);
        SaveWriter::SetBackground(false);
        return ExitStatus(rc);
    } catch (const SceneError& e) {
        return Fail(e.what());
    } catch (const std::bad_alloc&) {
        SaveWriter::Flush();
        std::fprintf(stderr, "kickrange: out of memory; stopped (what was saved before is kept)\n");
        return 1;
    }
}
