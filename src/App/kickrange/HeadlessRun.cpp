#include "HeadlessRun.h"

#include "AutoPlayer.h"
#include "CampaignLaunch.h"
#include "Core/GameManager.h"
#include "Core/Util.h"
#include "GameEffects/AGameEffect.h"
#include "GameUI/GameOverPopup.h"
#include "GameUI/StageEndPanel.h"
#include "GameUI/SurvivalStageEndPanel.h"
#include "Logic/ASeqenceElement.h"
#include "Logic/Stage.h"
#include "Platform/Cosmetics.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/Log.h"
#include "Platform/ReplayFile.h"
#include "Platform/SaveWriter.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "Platform/SessionLog.h"
#include "Platform/Time.h"
#include "Platform/UI/EventSystem.h"
#include "ProgressionScene/ProgRoomGenerator.h"
#include "ProgressionScene/ProgressionData.h"
#include "ReplaySession.h"
#include "Scoring/ScoringSystem.h"
#include "Shop/ShopContainer.h"
#include "Storage/AccountManager.h"
#include "Storage/UserData.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {
int Fail(const std::string& message) {
    std::fprintf(stderr, "kickrange: %s\n", message.c_str());
    return 2;
}
// Counts from a stored account can be as high as the store holds: sums stop at the top.
int SumOver(int types, auto&& count) {
    int sum = 0;
    for (int id = 0; id < types; ++id)
        sum = Util::SaturatingAdd(sum, count(id));
    return sum;
}
} // namespace

HeadlessRun::HeadlessRun(HeadlessOptions o) : options(std::move(o)) {}

int HeadlessRun::PrepareLaunch(bool prepare) {
    const SceneEntry* entry = SceneList::Find(options.Scene);
    if (!entry) return Fail(fmt::format("no scene '{}' (see --list-scenes)", options.Scene));
    kind = entry->Kind;
    const bool campaign = kind == "campaign";
    if (options.Playlist && !campaign)
        return Fail(
            fmt::format("--playlist needs a campaign scene; '{}' is a {} scene", options.Scene, kind));
    if (options.StageIndex && !campaign)
        return Fail(fmt::format("--stage needs a campaign scene; '{}' is a {} scene", options.Scene, kind));
    if (!options.StageScript.empty() && (!campaign || options.Playlist))
        return Fail(
            "--stage-script plays in a launched campaign stage's room: it needs a campaign scene without "
            "--playlist");
    if (options.StageIndex && options.Playlist)
        return Fail("--stage chooses the stage of a launched campaign; --playlist plays from the scene's own "
                    "StartingStage, so use one of them");
    if (kind == "map") {
        followsMap = true;
        ProgressionData::Detached map = ProgressionData::LoadDetached();
        if (map.Data)
            for (const LevelData& level : map.Data->Stages())
                stageKeys.push_back(level.Key);
        return 0;
    }
    if (!campaign) return 0;

    CampaignLaunch launch = CampaignLaunch::FromScene(*entry);
    for (auto& level : launch.Levels)
        stageKeys.push_back(level.Key);
    if (options.Playlist || !prepare) return 0;
    const int stage = options.StageIndex.value_or(0);
    if (stage < 0 || stage >= static_cast<int>(launch.Rooms.size()))
        return Fail(fmt::format("--stage {} is out of range: scene '{}' has stages 0 to {}", stage,
                                options.Scene, launch.Rooms.size() - 1));
    if (!options.StageScript.empty())
        if (std::string why = launch.UseStageScript(stage, options.StageScript); !why.empty())
            return Fail("--stage-script: " + why);
    launch.Prepare(stage);
    return 0;
}

void HeadlessRun::Subscribe(GameManager& g) {
    g.stageStartedEvent.Subscribe([this] { OnStageStarted(); });
    g.stageEndedEvent.Subscribe([this] { OnStageEnded(nullptr); });
    g.gameOverEvent.Subscribe([this] { OnStageEnded("GameOver"); });
    g.stageScriptFailedEvent.Subscribe([this] { OnStageScriptFailed(); });
    g.effectStartedEvent.Subscribe([this] { OnEffectStarted(); });
    g.effectStoppedEvent.Subscribe([this] { OnEffectStopped(); });
}

int HeadlessRun::TotalHits() const {
    // An effect also stops while its manager is being destroyed with the scene: still there, though
    // the handle already reads it as gone.
    const GameManager* g = game.Raw();
    if (!g) return 0;
    return SumOver(g->BallTypes(), [g](int id) { return g->GetBallsHit(id, true); });
}

// Notes the time, score and hits at the start, so that Capture can later report only what was
// gained while the effect ran: a score of 1200 at the start and 1500 at the stop gives 300.
void HeadlessRun::OnEffectStarted() {
    const AGameEffect* effect = game->CurrentEffect();
    if (!effect) return;
    EffectRecord r;
    r.Frame = static_cast<int64_t>(Time::FrameCount());
    r.Effect = std::string(effect->Name());
    // Scripts start effects without a time limit; a target's pick starts them timed.
    r.How = game->EffectIndefinite() ? "script" : "target";
    r.StartTime = Time::Now();
    r.StartRealTime = Time::UnscaledNow();
    // The scoring system is kept in the record because the game handle may already read as gone
    // when the effect stops.
    r.Scoring = game->Scoring();
    r.StartScore = r.Scoring ? r.Scoring->Score() : 0;
    r.StartHits = TotalHits();
    effects.push_back(std::move(r));
}

// A stop without an open record is ignored, so a repeated stop cannot overwrite a finished one.
void HeadlessRun::OnEffectStopped() {
    if (effects.empty() || !effects.back().Open) return;
    Capture(effects.back());
    effects.back().Open = false;
}

// Overwrites the results instead of adding to them, so it can run at the stop or at the end of the
// run for an effect still active. If the scoring system is gone, the score in the record stays as
// it was.
void HeadlessRun::Capture(EffectRecord& r) const {
    r.Seconds = Time::Now() - r.StartTime;
    r.RealSeconds = Time::UnscaledNow() - r.StartRealTime;
    if (ScoringSystem* s = r.Scoring.Get()) r.Score = s->Score() - r.StartScore;
    r.Hits = TotalHits() - r.StartHits;
}

void HeadlessRun::OnStageStarted() {
    // A survival continue raises stage started again for the stage that was lost: its record goes on.
    if (!open && !stages.empty() && stages.back().Outcome == "GameOver" &&
        stages.back().StageID == game->StageID()) {
        // StartTime is left alone, so the seconds at the next end are counted from the first start
        // of the stage. The game-over mark and the panel belong to the loss that the continue has
        // undone.
        stages.back().Outcome = "Running";
        stages.back().EndPanel.reset();
        open = true;
        gameOver = false;
        return;
    }
    StageRecord r;
    r.StageID = game->StageID();
    r.StageKey = game->StageKey();
    if (Stage* s = game->CurrentStage(); s && s->Title) r.Title = *s->Title;
    r.StartTime = Time::Now();
    stages.push_back(std::move(r));
    open = true;
}

void HeadlessRun::OnStageEnded(const char* outcome) {
    if (!open || stages.empty()) return;
    StageRecord& r = stages.back();
    Capture(r);
    r.EndPanel = ShownEndPanel();
    if (outcome) {
        r.Outcome = outcome;
        gameOver = true;
    } else if (game->Mode == GameMode::Survival) {
        r.Outcome = "Success";
    } else if (Stage* s = game->CurrentStage()) {
        r.Outcome = std::string(EnumNames(::Outcome{})[static_cast<size_t>(s->Outcome())]);
        r.Grade = s->Grade();
        r.FailReason = game->StageFailReason();
    }
    open = false;
}

void HeadlessRun::OnStageScriptFailed() {
    const StageScriptError* error = game->ScriptErrorOf(game->StageID());
    StageRecord r;
    r.StageID = game->StageID();
    r.StageKey = game->StageKey();
    r.Outcome = "Fail";
    r.StartTime = Time::Now();
    if (error) r.Error = *error;
    stages.push_back(std::move(r));
    open = false;
    scriptFailed = true;
}

// The map shows a stage the player has reached whose script does not parse as broken; the run has
// met it there, so it is listed as failed with its error (once).
void HeadlessRun::ListBrokenStagesOnTheMap() {
    const ProgressionData* data = ProgressionData::Instance();
    if (!data) return;
    for (const LevelData& level : data->Stages()) {
        if (!level.ScriptError || !level.IsUnlocked) continue;
        const bool listed = std::any_of(stages.begin(), stages.end(), [&](const StageRecord& r) {
            return r.Error && r.StageKey == level.Key;
        });
        if (listed) continue;
        StageRecord r;
        r.StageID = level.LocalID;
        r.StageKey = level.Key;
        r.Outcome = "Fail";
        r.Error = level.ScriptError;
        stages.push_back(std::move(r));
        scriptFailed = true;
    }
}

void HeadlessRun::Capture(StageRecord& r) const {
    r.StageScore = game->StageScore();
    const int types = game->BallTypes();
    r.Seconds = Time::Now() - r.StartTime;
    r.BallsLeft.reset();
    if (!game->InfiniteBalls()) {
        int left = 0;
        for (int id = 0; id < types; ++id)
            if (game->GetBallCount(id) != GameManager::Unlimited)
                left = Util::SaturatingAdd(left, std::max(0, game->GetBallCount(id)));
        r.BallsLeft = left;
    }
    Stage* s = game->CurrentStage();
    if (game->Mode == GameMode::ScriptedLevels && s) {
        r.BallShots = s->BallShots;
        if (s->RootSequence) {
            r.TargetsShown = s->RootSequence->TargetsShown();
            r.TargetsHit = s->RootSequence->TargetsHit();
        }
    } else {
        r.BallShots = SumOver(types, [this](int id) { return game->GetBallsShot(id, false); });
        r.TargetsShown = game->StageTargetsSpawned();
        r.TargetsHit = SumOver(types, [this](int id) { return game->GetBallsHit(id, false); });
    }
}

// The end panels show themselves in their own stage-end handlers, which run before the run's.
std::optional<std::string> HeadlessRun::ShownEndPanel() const {
    // The first visible panel in this order is the answer, and a panel missing from the scene
    // counts as not shown. The engine is looked up here because the event handlers are not given
    // one.
    Scene& scene = Engine::Current().ActiveScene();
    auto shown = [](auto* panel) { return panel && panel->Panel() && panel->Panel()->IsVisible(); };
    if (shown(scene.FindFirst<GameOverPopup>())) return "GameOverPopup";
    if (shown(scene.FindFirst<StageEndPanel>())) return "StageEndPanel";
    if (shown(scene.FindFirst<SurvivalStageEndPanel>())) return "SurvivalStageEndPanel";
    return std::nullopt;
}

void HeadlessRun::RecordPress(Engine& engine, GameObject& element) {
    presses.push_back(
        {static_cast<int64_t>(engine.GetTime().FrameCount), engine.ActiveScene().Name(), element.Path()});
}

// The manager logs why (a script that did not parse, a stage without a main sequence); the run must
// not idle and then look like it went through.
bool HeadlessRun::StageUnplayable() const {
    if (!game || game->Mode != GameMode::ScriptedLevels) return false;
    if (game->ScriptErrorOf(game->StageID())) return false; // recorded with its error; the game leaves

    const Stage* s = game->CurrentStage();
    return !s || !s->RootSequence;
}

void HeadlessRun::WatchShop(const Engine& engine) {
    // Once for each game scene's shop, whenever the run gets there.
    ShopContainer* shop = game ? game->shop.Get() : nullptr;
    if (!shop || shop == watchedShop.Get()) return;
    // Remembering the shop keeps this to one listener for each shop, though the method runs every
    // frame. A second listener would list each purchase twice.
    watchedShop = shop;
    // The listener keeps a reference to the engine, which is a local of Run, so the shop must not
    // raise this event after that engine is gone. The balance and stored count are read at the
    // moment the event fires.
    shop->BallBought.AddListener([this, &engine](int typeID) {
        const BallDefinition& ball = game->ballTypes.at(static_cast<size_t>(typeID));
        purchases.push_back({{"frame", static_cast<int64_t>(engine.GetTime().FrameCount)},
                             {"ballType", typeID},
                             {"name", ball.Name},
                             {"price", ball.Price},
                             {"dukats", AccountManager::Dukats()},
                             {"storedCount", AccountManager::GetBallCount(typeID)}});
    });
}

bool HeadlessRun::Finished() const {
    if (unplayable) return true;
    // A stage whose script does not parse ends the run once the game is back on the map.
    if (scriptFailed && !GameManager::Existing()) return true;
    // The automatic player decides when its play is over: the campaign's last panel, the final
    // game-over panel, or nothing left to press.
    return player && player->Done();
}

int HeadlessRun::BeginRecording() {
    return PrepareLaunch(false);
}

void HeadlessRun::SceneLoaded(const std::string& name) {
    scenesLoaded.push_back(name);
    sceneChanged = true;
}

void HeadlessRun::Attach(Engine& engine) {
    EventSystem::Get().AddPressListener(
        [this, &engine](GameObject& element) { RecordPress(engine, element); });
    sceneChanged = false;
    FollowGame();
}

void HeadlessRun::FollowGame() {
    if (GameManager* g = GameManager::Existing(); g && g != game.Get()) {
        game.Reset(g);
        lastMode = g->Mode == GameMode::Survival ? "survival" : "campaign";
        open = false;
        Subscribe(*g);
    }
}

void HeadlessRun::AfterStep(Engine& engine) {
    // Kept up to date: a stage left for another scene (the map) is reported as it stood when left,
    // and its scene is gone by the time the next one loads.
    if (open && game && !stages.empty()) Capture(stages.back());
    if (sceneChanged) {
        sceneChanged = false;
        FollowGame();
    }
    WatchShop(engine);
    if (game && game->ShoppingMode() != shopping) {
        shopping = game->ShoppingMode();
        if (shopping) ++shopVisits;
    }
}

const Json& HeadlessRun::EndRecording(const Engine& engine, double wallSeconds, const Json& window) {
    // A stage still being played is reported as it stands.
    if (open && game && !stages.empty()) Capture(stages.back());
    if (game && !effects.empty() && effects.back().Open) Capture(effects.back());
    report = BuildReport(engine, wallSeconds, window);
    return report;
}

bool HeadlessRun::WriteReport() const {
    if (options.Report.empty()) return true;
    std::string why;
    // Titles and names come from content files: text that is not UTF-8 is written as U+FFFD
    // rather than ending the run without its report.
    if (Files::WriteAllTextAtomic(options.Report,
                                  report.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", &why))
        return true;
    std::fprintf(stderr, "kickrange: cannot write the report to %s: %s\n", options.Report.c_str(),
                 why.c_str());
    return false;
}

HeadlessRun::~HeadlessRun() = default;

void HeadlessRun::Follow(Engine& engine) {
    sceneChanged = false;
    player = nullptr;
    autoPlayer.reset();
    mapPlayer.reset();
    FollowGame();
    if (!GameManager::Existing()) ListBrokenStagesOnTheMap();
    if (!options.Autoplay) return;
    if (GameManager* g = GameManager::Existing()) {
        // Each game scene gets its own player; the seed moves on so aim errors do not repeat.
        autoPlayer = std::make_unique<AutoPlayer>(engine, *g, options.AimError,
                                                  options.Seed + scenesLoaded.size() - 1);
        autoPlayer->leaveAtLastStage = followsMap;
        autoPlayer->takeAds = options.TakeAds;
        player = autoPlayer.get();
    } else if (engine.ActiveScene().FindFirst<ProgRoomGenerator>()) {
        mapPlayer = std::make_unique<AutoPlayer::MapPlayer>(engine);
    }
}

int HeadlessRun::Begin(Engine& engine) {
    if (int rc = PrepareLaunch()) return rc;
    wallStart = std::chrono::steady_clock::now();
    // Every load is followed (map, stage, map, ...): the report lists them and the player moves along.
    engine.SetSceneLoader([this](Scene& scene, const std::string& name) {
        SceneLoaded(name);
        SceneList::Load(scene, name);
    });
    if (options.Replay) {
        replay = ReplaySession::Play(engine, *options.Replay, options.Verify);
    } else if (!options.Record.empty()) {
        ReplayLaunch launch{"headless",         options.Seed,     options.Scene,
                            options.StageIndex, options.Playlist, options.Platform,
                            options.Ads,        options.Debris,   FrameTime};
        replay = ReplaySession::Record(engine, options.Record, launch);
        if (!replay->Ok()) return Fail(fmt::format("--record: cannot write {}", options.Record));
    }
    engine.LoadSceneNow(options.Scene);
    Log::Info("Loaded scene '{}' ({} objects)", options.Scene, engine.ActiveScene().ObjectCount());
    Attach(engine);
    Follow(engine);
    if (options.Autoplay && !autoPlayer && !mapPlayer)
        return Fail(fmt::format("--autoplay needs a game scene or the map; '{}' is neither", options.Scene));
    return 0;
}

bool HeadlessRun::Frame(Engine& engine, float frameSeconds) {
    if (engine.QuitRequested() || Finished()) return false;
    engine.Step(frameSeconds);
    if (replay) {
        replay->AfterFrame();
        if (replay->Stopped()) return false;
    }
    if (framesRun++ == 0 && StageUnplayable()) {
        unplayable = true;
        StageRecord r;
        r.StageID = game->StageID();
        r.Outcome = "Fail";
        stages.push_back(std::move(r));
        open = false;
        Log::Error("Campaign stage {} of scene '{}' cannot be played; the run ends as failed",
                   game->StageID(), options.Scene);
    }
    if (sceneChanged) {
        // A run launched on a campaign scene is over once that campaign hands back to the map
        // (after its last stage, or through its shop); only a run from the map follows it on.
        if (options.Autoplay && !followsMap && !GameManager::Existing()) {
            Log::Info("Autoplay: the campaign handed back to the map; the run ends there");
            return false;
        }
        Follow(engine);
    }
    AfterStep(engine);
    // The player answers what this frame showed; the next frame delivers its input.
    if (autoPlayer && !Finished()) autoPlayer->Tick(frameSeconds);
    if (mapPlayer) mapPlayer->Tick(frameSeconds);
    return true;
}

Json HeadlessRun::LiveReport(const Engine& engine) const {
    HeadlessRun now(options);
    now.kind = kind;
    now.stageKeys = stageKeys;
    now.game = game;
    now.lastMode = lastMode;
    now.stages = stages;
    now.presses = presses;
    now.effects = effects;
    now.gameOver = gameOver;
    now.scenesLoaded = scenesLoaded;
    now.purchases = purchases;
    now.shopVisits = shopVisits;
    // A stage or an effect still running is reported as it stands.
    if (open && game && !now.stages.empty()) Capture(now.stages.back());
    if (game && !now.effects.empty() && now.effects.back().Open) Capture(now.effects.back());
    return now.BuildReport(
        engine, std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(), nullptr);
}

int HeadlessRun::Run() {
    // Debris only decorates, so a headless run does without it unless asked.
    struct DebrisSwitch {
        bool before = Cosmetics::DebrisEnabled();
        explicit DebrisSwitch(bool on) { Cosmetics::SetDebrisEnabled(on); }
        ~DebrisSwitch() { Cosmetics::SetDebrisEnabled(before); }
    } debris(options.Debris);
    // Nor does it work out what only changes the picture nobody sees (the kicker's pose, particles).
    struct DrawnSwitch {
        bool before = Cosmetics::Drawn();
        DrawnSwitch() { Cosmetics::SetDrawn(false); }
        ~DrawnSwitch() { Cosmetics::SetDrawn(before); }
    } drawn;
    // Saves go to the background writer; the run ends with them on disk.
    struct BackgroundSaves {
        bool before = SaveWriter::Background();
        BackgroundSaves() { SaveWriter::SetBackground(true); }
        ~BackgroundSaves() { SaveWriter::SetBackground(before); }
    } saves;
    Engine engine;
    // The players and the replay hold on to the engine: they go before it does, however the run ends.
    struct Release {
        HeadlessRun& run;
        ~Release() {
            run.replay.reset();
            run.autoPlayer.reset();
            run.mapPlayer.reset();
            run.player = nullptr;
        }
    } release{*this};
    if (int rc = Begin(engine)) return rc;

    const float seconds =
        options.Seconds.value_or(options.Autoplay ? DefaultAutoplaySeconds : DefaultSeconds);
    const int64_t frameLimit = replay && replay->Playing() ? options.Replay->LastFrame()
                               : options.Frames >= 0
                                   ? options.Frames
                                   : static_cast<int64_t>(std::ceil(seconds / FrameTime - 1e-3));
    while (framesRun < frameLimit && Frame(engine, FrameTime)) {
    }
    if (autoPlayer && options.TakeAds)
        Log::Info("Autoplay: {} rewarded ads pressed", autoPlayer->AdsPressed());
    if (autoPlayer)
        Log::Info("Autoplay: {} kicks, {} cancelled aims, {} messages dismissed, {} stages advanced, {} "
                  "retries, {} "
                  "continues",
                  autoPlayer->Kicks(), autoPlayer->Cancels(), autoPlayer->MessagesDismissed(),
                  autoPlayer->StagesAdvanced(), autoPlayer->Retries(), autoPlayer->ContinuesTaken());
    if (!scenesLoaded.empty()) Log::Info("Scenes loaded: {}", fmt::join(scenesLoaded, ", "));

    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    EndRecording(engine, wall, nullptr);
    player = nullptr;
    std::optional<std::string> parted;
    if (replay) parted = replay->Finish(report);
    engine.Quit();
    Log::Info("Ran {} frames, {:.2f} s of game time", report["frames"].get<int64_t>(),
              report["simulatedSeconds"].get<double>());
    if (!WriteReport()) return 1;
    if (replay && replay->Playing()) {
        if (parted) {
            std::fprintf(stderr, "kickrange: replay %s: %s\n", options.ReplayName.c_str(), parted->c_str());
            if (options.Verify) return 1;
        } else {
            std::printf("Replay %s: %lld frames played as recorded\n", options.ReplayName.c_str(),
                        static_cast<long long>(report["frames"].get<int64_t>()));
        }
    }
    return unplayable || scriptFailed ? 1 : 0;
}

Json HeadlessRun::BuildReport(const Engine& engine, double wallSeconds, const Json& window) const {
    Json j = Json::object();
    j["scene"] = options.Scene;
    j["mode"] = lastMode;
    j["seed"] = options.Seed;
    j["frames"] = static_cast<int64_t>(engine.GetTime().FrameCount);
    j["simulatedSeconds"] = engine.GetTime().UnscaledTime;
    j["wallSeconds"] = wallSeconds;
    j["score"] = game && game->Scoring() ? game->Scoring()->Score() : 0;
    j["dukats"] = AccountManager::Dukats();
    j["gameOver"] = gameOver;
    j["survivalStage"] = game ? game->SurvivalStage() : 0;
    Json list = Json::array();
    for (const StageRecord& r : stages) {
        Json s = Json::object();
        s["stageID"] = r.StageID;
        s["stageKey"] = r.StageKey;
        s["title"] = r.Title;
        s["outcome"] = r.Outcome;
        s["grade"] = r.Grade;
        s["stageScore"] = r.StageScore;
        s["ballShots"] = r.BallShots;
        s["targetsShown"] = r.TargetsShown;
        s["targetsHit"] = r.TargetsHit;
        s["endPanel"] = r.EndPanel ? Json(*r.EndPanel) : Json(nullptr);
        s["seconds"] = r.Seconds;
        s["ballsLeft"] = r.BallsLeft ? Json(*r.BallsLeft) : Json(nullptr);
        if (!r.FailReason.empty()) s["failReason"] = r.FailReason;
        if (r.Error)
            s["error"] = {{"file", r.Error->File}, {"line", r.Error->Line}, {"message", r.Error->Message}};
        list.push_back(std::move(s));
    }
    j["stages"] = std::move(list);
    Json uiPresses = Json::array();
    for (const UIPress& p : presses)
        uiPresses.push_back({{"frame", p.Frame}, {"scene", p.Scene}, {"element", p.Element}});
    j["uiPresses"] = std::move(uiPresses);
    j["continues"] = game ? game->RecoveryCount() : 0;
    j["restarts"] = game ? game->Restarts() : 0;
    // Every effect started: how, and for how long (game seconds; null while still running), with
    // the real seconds it took and what was scored (points, hits) while it ran.
    Json effectList = Json::array();
    for (const EffectRecord& r : effects) {
        Json e = Json::object();
        e["frame"] = r.Frame;
        e["effect"] = r.Effect;
        e["seconds"] = r.Open ? Json(nullptr) : Json(r.Seconds);
        e["how"] = r.How;
        e["realSeconds"] = r.RealSeconds;
        e["score"] = r.Score;
        e["hits"] = r.Hits;
        effectList.push_back(std::move(e));
    }
    j["effects"] = std::move(effectList);
    // The rest of the run, to compare an effect's points per hit with.
    int scoreWithout = j["score"].get<int>(), hitsWithout = game ? TotalHits() : 0;
    for (const EffectRecord& r : effects) {
        scoreWithout -= r.Score;
        hitsWithout -= r.Hits;
    }
    j["withoutEffect"] = {{"score", scoreWithout}, {"hits", hitsWithout}};
    Json grades = Json::object();
    for (const std::string& key : stageKeys)
        grades[key] = UserData::GetInt(key, -1);
    j["storedGrades"] = std::move(grades);
    j["scenes"] = scenesLoaded;
    // The campaign as the map would show it now: the loaded map's data, else the map file read afresh.
    ProgressionData::Detached detached;
    const ProgressionData* progression = ProgressionData::Instance();
    if (!progression) {
        detached = ProgressionData::LoadDetached();
        progression = detached.Data;
    }
    Json campaign = Json::object();
    campaign["totalStages"] = progression ? progression->Total() : 0;
    campaign["starsCollected"] = progression ? progression->Stars() : 0;
    campaign["completed"] = progression && progression->Completed();
    campaign["unlockedStage"] = progression ? progression->LastUnlocked() : 0;
    j["campaign"] = std::move(campaign);
    j["purchases"] = purchases;
    j["shopVisits"] = shopVisits;
    // What the player did to the session: keys the game acted on, pauses, fullscreen toggles, and
    // the window's size at the end (null without a window).
    Json keyList = Json::array();
    for (const SessionLog::KeyRecord& k : SessionLog::Keys())
        keyList.push_back({{"frame", k.Frame}, {"key", k.Key}});
    j["keys"] = std::move(keyList);
    Json pauseList = Json::array();
    for (const SessionLog::PauseRecord& p : SessionLog::Pauses())
        pauseList.push_back({{"frame", p.Frame}, {"why", p.Why}});
    j["pauses"] = std::move(pauseList);
    Json toggles = Json::array();
    for (const SessionLog::FullscreenRecord& f : SessionLog::FullscreenToggles())
        toggles.push_back({{"frame", f.Frame}, {"on", f.On}});
    j["fullscreen"] = std::move(toggles);
    j["window"] = window;
    return j;
}
