/*
 * Records a run so that it can be played again, and checks a playback against its recording.
 * Record and Play each build a session with either a recorder or a player and put their own ad
 * presenter in place of the current one until the session is destroyed. AfterFrame must then run
 * once after each engine step: it notes the figures for the summary and writes or compares the
 * periodic check. Button presses arrive through a listener, and videos through the presenter. The
 * first difference found is kept, and Finish writes the end of the recording or makes the last
 * comparisons. PrepareStart comes before a playback, and NewSessionReplayPath names the file for a
 * recording.
 */
#include "ReplaySession.h"

#include "Core/GameManager.h"
#include "Platform/AppInfo.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/GameObject.h"
#include "Platform/InputSystem.h"
#include "Platform/Log.h"
#include "Platform/Random.h"
#include "Platform/ReplayData.h"
#include "Platform/ReplayPlayer.h"
#include "Platform/ReplayRecorder.h"
#include "Platform/Scene.h"
#include "Platform/Sdk/AdNetwork.h"
#include "Platform/Sdk/DebugConsole.h"
#include "Platform/Sdk/MainThreadQueue.h"
#include "Platform/Transform.h"
#include "Platform/UI/EventSystem.h"
#include "ProgressionScene/ProgressionData.h"
#include "Scoring/ScoringSystem.h"
#include "Shooting/BallLauncher.h"
#include "Shooting/BallProjectile.h"
#include "Storage/AccountManager.h"
#include "Storage/UserData.h"
#include "Targets/BallTarget.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <stdlib.h>

namespace fs = std::filesystem;

namespace {
// Record reads the saves under these two names and PrepareStart writes them back under the same
// ones, so a playback finds its saves where the game looks for them.
const char* const PlayerDataFile = "player-data.json";
const char* const PrefsFile = "prefs.json";

// A missing file and an unreadable one both give an empty string, which PrepareStart later takes
// to mean that there is no file to write.
std::string ReadSave(const char* name) {
    const fs::path file = Files::PersistentDataPath() / name;
    std::error_code ec;
    if (!fs::exists(file, ec)) return {};
    return Files::ReadAllText(file).value_or("");
}

// The stored settings that change how a drag aims.
Json PlaySettings(const std::string& playerData) {
    Json out = Json::object();
    // With exceptions turned off, text that does not parse gives a discarded value. That is not an
    // object, so empty or damaged player data yields no settings instead of an error.
    Json data = Json::parse(playerData, nullptr, false);
    if (!data.is_object()) return out;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix:
    // "settings.InvertY" is taken, "old.settings.InvertY" is not.
    for (auto it = data.begin(); it != data.end(); ++it)
        if (it.key().rfind("settings.Sensitivity", 0) == 0 || it.key().rfind("settings.Invert", 0) == 0)
            out[it.key()] = it.value();
    return out;
}

// Reduces the live objects of one type to their count and a hash of their positions, so a check
// line stays short however many there are. The count stands apart from the hash, so a difference
// in number can be read directly.
template <class T> std::string Positions(Scene& scene) {
    std::vector<T*> live;
    scene.FindAll(live);
    StateHash h;
    for (T* t : live) {
        const Vec3 p = t->transform()->Position();
        h.Add(p.x);
        h.Add(p.y);
        h.Add(p.z);
    }
    return fmt::format("{} {}", live.size(), h.Text());
}
} // namespace

// Shows each video with the presenter there was and notes how and when it ended: the window's
// card ends a video while it draws a frame, the headless stand-in at the start of one (through the
// main-thread queue) or inside the show.
class ReplaySession::RecordingAds : public IAdPresenter {
public:
    RecordingAds(IAdPresenter* inner, ReplayRecorder& recorder) : inner(inner), recorder(recorder) {}
    void Present(float seconds, std::function<void()> onFinished, std::function<void()> onSkipped) override {
        // True only while the inner Present call runs. A callback that fires with it set ended
        // inside the show, and the recorder is told so; the playback needs this to end the video
        // at the same point.
        presenting = true;
        IAdPresenter& to = inner ? *inner : AdNetwork::Headless();
        const bool drawn = inner != nullptr;
        to.Present(
            seconds,
            [this, drawn, f = std::move(onFinished)] {
                // The end is noted before the game's own callback runs, so whatever that callback
                // causes is recorded after it.
                recorder.AdEnded(true, presenting, drawn);
                if (f) f();
            },
            [this, drawn, s = std::move(onSkipped)] {
                recorder.AdEnded(false, presenting, drawn);
                if (s) s();
            });
        presenting = false;
    }

private:
    IAdPresenter* inner;
    ReplayRecorder& recorder;
    bool presenting = false;
};

// Ends each video as the recording did: inside the show call, at the start of its frame (through
// the main-thread queue, as the headless stand-in does) or once its frame is drawn.
class ReplaySession::ReplayedAds : public IAdPresenter {
public:
    explicit ReplayedAds(const ReplayFile& file) {
        for (const ReplayEvent& e : file.Events)
            if (e.Kind == ReplayEventKind::Ad) ends.push_back(e);
    }
    void Present(float, std::function<void()> onFinished, std::function<void()> onSkipped) override {
        // A show the recording never saw end stays up, as it did.
        if (next >= ends.size()) return;
        // Ends are used up in order, one for each show. The index moves on before the callback
        // runs, because a synchronous callback may itself show the next video.
        const ReplayEvent& end = ends[next++];
        std::function<void()> done = end.On ? std::move(onFinished) : std::move(onSkipped);
        if (end.Sync) {
            if (done) done();
            return;
        }
        pending = std::move(done);
        pendingEnd = end;
    }
    // The recorded end reached in the feed.
    void Ended(const ReplayEvent& e) {
        // Synchronous ends already ran in Present, and drawn ones wait for AfterFrame. The line
        // number ties the event to the video now showing, so the end of another show cannot finish
        // this one.
        if (e.Sync || e.Drawn || e.Line != pendingEnd.Line || !pending) return;
        MainThreadQueue::Post(std::move(pending));
        pending = nullptr;
    }
    void AfterFrame(int64_t frame) {
        // A drawn end recorded at frame 300 is held back after frame 299 and runs after frame 300.
        if (!pending || !pendingEnd.Drawn || frame < pendingEnd.Frame) return;
        // The callback is taken out before it is called, so a new video that it shows can store
        // its own pending end without having it cleared.
        std::exchange(pending, nullptr)();
    }

private:
    std::vector<ReplayEvent> ends;
    size_t next = 0;
    std::function<void()> pending;
    ReplayEvent pendingEnd;
};

ReplaySession::ReplaySession(Engine& e) : engine(e) {
    ProgressionData::Detached map = ProgressionData::LoadDetached();
    // Without map data the key list stays empty, and the summary then has no grades.
    if (map.Data)
        for (const LevelData& level : map.Data->Stages())
            stageKeys.push_back(level.Key);
    // The recorder or player is set only after this constructor returns, hence the null tests. A
    // press is identified by scene name and element path. The listener holds this session's
    // address, so the destructor has to remove it.
    pressListener = EventSystem::Get().AddPressListener([this](GameObject& element) {
        const std::string scene = engine.ActiveScene().Name(), path = element.Path();
        if (recorder) recorder->Press(Frame(), scene, path);
        if (player)
            if (auto why = player->Press(Frame(), scene, path)) Diverged(*why);
    });
}

ReplaySession::~ReplaySession() {
    // The earlier presenter goes back before the members are destroyed, so the ad network is not
    // left pointing at a deleted one. The event system may already be gone by now, so it is asked
    // for without assuming that it exists.
    if (ads) AdNetwork::SetPresenter(adsBefore);
    if (EventSystem* events = EventSystem::CurrentOrNull()) events->RemovePressListener(pressListener);
}

std::unique_ptr<ReplaySession> ReplaySession::Record(Engine& engine, const std::string& path,
                                                     const ReplayLaunch& launch) {
    std::unique_ptr<ReplaySession> s(new ReplaySession(engine));
    ReplayHeader h;
    h.Build = AppInfo::Version();
    h.Origin = launch.Origin;
    h.Seed = launch.Seed;
    h.Scene = launch.Scene;
    h.Stage = launch.Stage;
    h.Playlist = launch.Playlist;
    h.Platform = launch.Platform;
    h.Ads = launch.Ads;
    h.Debris = launch.Debris;
    h.FrameTime = launch.FrameTime;
    h.CheckEvery = CheckEvery;
    h.ScreenWidth = engine.GetInput().ScreenWidth();
    h.ScreenHeight = engine.GetInput().ScreenHeight();
    h.PlayerData = ReadSave(PlayerDataFile);
    h.Prefs = ReadSave(PrefsFile);
    // Taken from the text just read, so these settings and the stored player data come from the
    // same state of the file.
    h.Settings = PlaySettings(h.PlayerData);
    s->recorder = std::make_unique<ReplayRecorder>(engine, path, std::move(h));
    s->adsBefore = AdNetwork::Presenter();
    // Holds a reference to the recorder. The recorder is declared before the presenter in the
    // class and is therefore destroyed after it.
    s->ads = std::make_unique<RecordingAds>(s->adsBefore, *s->recorder);
    AdNetwork::SetPresenter(s->ads.get());
    return s;
}

std::unique_ptr<ReplaySession> ReplaySession::Play(Engine& engine, const ReplayFile& file, bool verify) {
    std::unique_ptr<ReplaySession> s(new ReplaySession(engine));
    // Only the address is kept: the caller's replay file must outlive the session, since Finish
    // still reads its report.
    s->file = &file;
    s->verify = verify;
    s->player = std::make_unique<ReplayPlayer>(engine, file);
    s->adsBefore = AdNetwork::Presenter();
    auto replayed = std::make_unique<ReplayedAds>(file);
    // A plain pointer to the presenter that the session owns through its base type, kept to reach
    // Ended and AfterFrame, which the interface lacks.
    s->replayedAds = replayed.get();
    s->player->OnOther = [raw = s.get()](const ReplayEvent& e) {
        if (e.Kind == ReplayEventKind::Ad) raw->replayedAds->Ended(e);
        // A line typed in the window ran as its frame drew: it runs once the frame is done.
        if (e.Kind == ReplayEventKind::Console) raw->consoleLines.push_back(e.Text);
    };
    s->ads = std::move(replayed);
    AdNetwork::SetPresenter(s->ads.get());
    return s;
}

// A playback is ready as soon as its player exists; a recording also depends on its recorder.
bool ReplaySession::Ok() const {
    return player || (recorder && recorder->Ok());
}

int64_t ReplaySession::Frame() const {
    return static_cast<int64_t>(engine.GetTime().FrameCount);
}

bool ReplaySession::Done() const {
    return player && Frame() >= player->Frames();
}

void ReplaySession::Diverged(std::string why) {
    // Later differences usually follow from the first, so only the first is kept. Under verify
    // nothing is logged here, as the caller reports what Finish returns.
    if (divergence) return;
    divergence = std::move(why);
    if (!verify) Log::Warning("Replay: the game parted from the recording at {}", *divergence);
}

void ReplaySession::Track() {
    const GameManager* game = GameManager::Existing();
    // With no game manager, as on the map, the figures of the last game scene stay as they are for
    // the summary.
    if (!game) return;
    score = game->Scoring() ? game->Scoring()->Score() : 0;
    hits = 0;
    for (int id = 0; id < game->BallTypes(); ++id)
        hits += game->GetBallsHit(id, true);
    stageID = game->StageID();
    survivalStage = game->SurvivalStage();
    mode = game->Mode == GameMode::Survival ? "survival" : "campaign";
}

void ReplaySession::AfterFrame() {
    Track();
    const int64_t frame = Frame();
    if (recorder && recorder->CheckDue(frame)) recorder->Check(frame, CheckFields(engine));
    // In the recording, drawn videos ended and console lines ran while the frame was drawn, so its
    // check already held their effects. The playback therefore has to run both before it compares.
    if (replayedAds) replayedAds->AfterFrame(frame);
    // The list is emptied before the lines run, so each runs once.
    for (const std::string& line : std::exchange(consoleLines, {}))
        DebugConsole::Execute(line);
    if (player) {
        // State is compared before missed presses, so if both differ on one frame the state
        // difference is the one kept.
        if (player->CheckDue(frame))
            if (auto why = player->Compare(frame, CheckFields(engine))) Diverged(*why);
        if (auto why = player->MissedPress(frame)) Diverged(*why);
    }
}

std::vector<std::pair<std::string, std::string>> ReplaySession::CheckFields(Engine& engine) {
    std::vector<std::pair<std::string, std::string>> f;
    f.emplace_back("random", std::to_string(Random::Draws()));
    const GameManager* game = GameManager::Existing();
    // Without a manager the fields still appear, with 0, an empty stock and "-", so that both runs
    // list the same names in the same order.
    f.emplace_back("score", std::to_string(game && game->Scoring() ? game->Scoring()->Score() : 0));
    f.emplace_back("dukats", std::to_string(AccountManager::Dukats()));
    std::string stock;
    if (game)
        for (int id = 0; id < game->BallTypes(); ++id)
            stock += (id ? " " : "") + std::to_string(game->GetBallCount(id));
    f.emplace_back("stock", stock);
    f.emplace_back("stage", game ? fmt::format("{} {}", game->StageID(), game->SurvivalStage()) : "-");
    // The aim: a drag changes it long before a ball flies.
    std::string aim = "-";
    if (const BallLauncher* launcher = engine.ActiveScene().FindFirst<BallLauncher>()) {
        StateHash h;
        h.Add(launcher->CurrentAim().x);
        h.Add(launcher->CurrentAim().y);
        aim = h.Text();
    }
    f.emplace_back("aim", aim);
    f.emplace_back("balls", Positions<BallProjectile>(engine.ActiveScene()));
    f.emplace_back("targets", Positions<BallTarget>(engine.ActiveScene()));
    return f;
}

// Mode, score, hits and stage come from the last Track, while the Dukats and grades are read now,
// so Finish calls Track first.
Json ReplaySession::Summary() const {
    Json s = Json::object();
    s["frames"] = Frame();
    s["mode"] = mode;
    s["score"] = score;
    s["hits"] = hits;
    s["dukats"] = AccountManager::Dukats();
    s["stageID"] = stageID;
    s["survivalStage"] = survivalStage;
    Json grades = Json::object();
    for (const std::string& key : stageKeys)
        grades[key] = UserData::GetInt(key, -1);
    s["grades"] = std::move(grades);
    return s;
}

std::optional<std::string> ReplaySession::Finish(const Json& report) {
    Track();
    if (recorder) {
        Json kept = report;
        if (kept.is_object()) kept.erase("wallSeconds"); // the one member two plays of a run never share
        recorder->End(Frame(), Summary(), kept);
        return std::nullopt;
    }
    if (!player || divergence) return divergence;
    // AfterFrame has asked only up to the current frame, so this asks one frame further before the
    // run counts as matching.
    if (auto why = player->MissedPress(Frame() + 1)) Diverged(*why);
    if (!divergence)
        if (auto why = player->CompareSummary(Summary())) Diverged(*why);
    if (!divergence && report.is_object() && file->Report.is_object()) {
        // Goes through the recorded members only, so one that just the live report has, such as
        // wallSeconds, is no difference. A recorded member missing from the live report is one,
        // shown as "(none)".
        for (auto it = file->Report.begin(); it != file->Report.end(); ++it) {
            auto live = report.find(it.key());
            if (live == report.end() || *live != it.value()) {
                Diverged(fmt::format("frame {}: report \"{}\" differs: recorded {}, replayed {}", Frame(),
                                     it.key(), it.value().dump(),
                                     live == report.end() ? "(none)" : live->dump()));
                break;
            }
        }
    }
    return divergence;
}

std::string ReplaySession::PrepareStart(const ReplayFile& file) {
    std::string folder = (fs::temp_directory_path() / "kickrange-replay-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer, and afterwards the string holds the real folder name.
    if (!::mkdtemp(folder.data()))
        throw ReplayError("cannot make a save folder for the replay in " +
                          fs::temp_directory_path().string());
    // The replay plays on its own copy of the saves it started from: the player's are never touched.
    auto put = [&](const char* name, const std::string& text) {
        // Empty text writes no file, so a run recorded without saves also starts without them.
        if (!text.empty() && !Files::WriteAllTextAtomic(fs::path(folder) / name, text))
            throw ReplayError("cannot write the replay's " + std::string(name) + " in " + folder);
    };
    put(PlayerDataFile, file.Header.PlayerData);
    put(PrefsFile, file.Header.Prefs);
    // Switches the save folder for the whole process, so this must come before the run opens its
    // saves.
    Files::SetPersistentDataPath(folder);
    Random::Seed(file.Header.Seed);
    return folder;
}

std::string NewSessionReplayPath(int keep) {
    const fs::path dir = Files::PersistentDataPath() / "replays";
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Names sort by when the session began, so the oldest go first.
    std::vector<fs::path> old;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && name.rfind("session-", 0) == 0 &&
            entry.path().extension() == ".replay")
            old.push_back(entry.path());
    }
    std::sort(old.begin(), old.end());
    // With the new one, `keep` stay.
    const size_t kept = static_cast<size_t>(std::max(keep, 1)) - 1;
    for (size_t i = 0; i + kept < old.size(); ++i)
        fs::remove(old[i], ec);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path file = dir / fmt::format("session-{}.replay", stamp);
    // A second session begun within the same second gets "-2" after its stamp, the next "-3", so
    // no existing recording is overwritten.
    for (int n = 2; fs::exists(file, ec); ++n)
        file = dir / fmt::format("session-{}-{}.replay", stamp, n);
    return file.string();
}
