#pragma once
// A run's replay, recorded or played back, in the window or headless: the header from the run's
// start, a check of the game's state every few frames, the summary at the end.
#include "Platform/ReplayFile.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Engine;
class IAdPresenter;
class ReplayPlayer;
class ReplayRecorder;

// How a run was started, as the header keeps it.
struct ReplayLaunch {
    std::string Origin = "headless";
    uint64_t Seed = 0;
    std::string Scene;
    std::optional<int> Stage;
    bool Playlist = false;
    std::string Platform = "other", Ads = "available";
    bool Debris = false;
    float FrameTime = 1.0f / 60.0f;
};

class ReplaySession {
public:
    static constexpr int CheckEvery = 60; // one check a second of play

    // Records to `path`; Ok() says whether the file could be opened.
    static std::unique_ptr<ReplaySession> Record(Engine& engine, const std::string& path,
                                                 const ReplayLaunch& launch);
    // Plays `file` back; with `verify` the first difference stops the run.
    static std::unique_ptr<ReplaySession> Play(Engine& engine, const ReplayFile& file, bool verify);
    ~ReplaySession();

    bool Ok() const;
    bool Playing() const { return file != nullptr; }
    // Playback: every recorded frame has been played.
    bool Done() const;
    // After each frame: the check (written or compared) and what the summary needs.
    void AfterFrame();
    // A playback under --verify that parted from the recording stops here.
    bool Stopped() const { return verify && divergence.has_value(); }
    // The end: records the end line, or compares the summary (and the report, when both runs
    // have one). Returns the playback's first difference, if any.
    std::optional<std::string> Finish(const Json& report = Json());
    const std::optional<std::string>& Divergence() const { return divergence; }
    int64_t Frame() const;

    // What the replay's checks hold for the scene now: where the game's random source stands,
    // score, Dukats, stock, stage, and the positions of live balls and targets.
    static std::vector<std::pair<std::string, std::string>> CheckFields(Engine& engine);
    // The report's members that a window session has too, for its end line.
    Json Summary() const;

    // The start a replay needs: its own save folder holding the saves it was recorded from, the
    // seed and the settings of its launch. Returns the folder (removed by the caller).
    static std::string PrepareStart(const ReplayFile& file);

private:
    ReplaySession(Engine& engine);
    void Track();
    void Diverged(std::string why);
    class RecordingAds;
    class ReplayedAds;

    Engine& engine;
    std::unique_ptr<ReplayRecorder> recorder;
    std::unique_ptr<ReplayPlayer> player;
    const ReplayFile* file = nullptr;
    bool verify = false;
    std::optional<std::string> divergence;
    int pressListener = -1;
    // Rewarded videos end when the viewer is done, which no frame count foretells: the recording
    // notes when, the playback ends them then.
    std::unique_ptr<IAdPresenter> ads;
    IAdPresenter* adsBefore = nullptr;
    ReplayedAds* replayedAds = nullptr;
    std::vector<std::string> consoleLines; // typed during the frame being played

    std::vector<std::string> stageKeys;
    // The last game scene's figures: a session may end on the map, after its manager is gone.
    int score = 0, hits = 0, stageID = -1, survivalStage = 0;
    std::string mode = "none";
};

// replays/ in the save folder: a new session's file, with older ones beyond `keep` removed.
std::string NewSessionReplayPath(int keep = 20);
