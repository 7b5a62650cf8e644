#pragma once
// One headless play of a scene: loads it (a campaign scene as the progression map launches it),
// steps frames at a fixed frame time, records every stage from the manager's stage events and writes
// the run's report as JSON at the end.
#include "AutoPlayer.h"
#include "Core/StageScriptError.h"
#include "Platform/Fields.h"
#include "Platform/Object.h"

#include <cstdint>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ReplaySession;
class Engine;
class GameManager;
class ShopContainer;
class GameObject;
class ScoringSystem;

struct HeadlessOptions {
    std::string Scene;
    std::optional<int> StageIndex; // --stage; launched campaigns only
    bool Autoplay = false;
    float AimError = 0;           // the automatic player's aim error, degrees (standard deviation)
    std::optional<float> Seconds; // simulated seconds to run
    int Frames = -1;              // or a number of frames
    uint64_t Seed = 0;
    std::string Report;      // file for the JSON report; empty: none
    bool Playlist = false;   // play the scene's own CampaignPlaylist instead of a launch
    std::string StageScript; // --stage-script: a script played in the launched stage's room
    bool Debris = false;     // build and release the pieces of broken targets (cosmetic only)
    // Replays: record this run to a file, or play a recorded one (instead of any player) and, with
    // Verify, stop at the first difference.
    std::string Record;
    const struct ReplayFile* Replay = nullptr;
    std::string ReplayName; // the replay's file, for messages
    bool Verify = false;
    std::string Platform = "other", Ads = "available"; // as the header keeps them
    bool TakeAds = false;    // --ads given: the automatic player takes the rewarded ads offered
};

class HeadlessRun {
public:
    static constexpr float FrameTime = 1.0f / 60.0f;
    static constexpr float DefaultSeconds = 10.0f;
    static constexpr float DefaultAutoplaySeconds = 900.0f;

    explicit HeadlessRun(HeadlessOptions options);
    ~HeadlessRun(); // where the replay session is a whole type
    // 0 when the run went through, 1 when a campaign stage could not be played (the report says
    // "Fail" for it, with the script's "error" when its script does not parse), 2 for options that
    // do not fit the scene (message on stderr).
    int Run();
    const Json& Report() const { return report; }

    // The window's run is recorded the same way; it only decides when the report is written.
    // Before the first scene loads: the scene's kind and stage keys (no launch; the window did it).
    int BeginRecording();
    void SceneLoaded(const std::string& name); // from the engine's scene loader, every load
    void Attach(Engine& engine);               // once the first scene is loaded
    void AfterStep(Engine& engine);            // after every frame
    // The report as it stands at the end; the window gives its size ("window": null without one).
    const Json& EndRecording(const Engine& engine, double wallSeconds, const Json& window);
    // False, and a message on stderr, when the file cannot be written.
    bool WriteReport() const;

    // The same run a frame at a time, for a caller that owns the engine and its front end (the web
    // page): Begin once (0, or Run's code), then Frame until it returns false (the run is over);
    // LiveReport is the report as it stands at any moment.
    int Begin(Engine& engine);
    bool Frame(Engine& engine, float frameSeconds);
    Json LiveReport(const Engine& engine) const;

private:
    struct StageRecord {
        int StageID = 0;
        std::string StageKey, Title;
        std::string Outcome = "Running";
        int Grade = -1;
        int StageScore = 0, BallShots = 0, TargetsShown = 0, TargetsHit = 0;
        std::optional<std::string> EndPanel;   // the panel component shown at its end
        double StartTime = 0, Seconds = 0;     // game seconds: when it began, how long it ran
        std::optional<int> BallsLeft;          // the stock left at its end; none when it is unlimited
        std::optional<StageScriptError> Error; // the script did not parse: the stage never started
        std::string FailReason;                // why a campaign stage failed, as its end panel says
    };
    struct UIPress {
        int64_t Frame = 0;
        std::string Scene, Element;
    };

    // One effect as it ran: started by a target's pick or by a stage script, with what the player
    // scored while it ran; open while it still runs.
    struct EffectRecord {
        int64_t Frame = 0;
        std::string Effect, How;
        double StartTime = 0, StartRealTime = 0;
        double Seconds = 0, RealSeconds = 0;
        int StartScore = 0, StartHits = 0, Score = 0, Hits = 0;
        bool Open = true;
        Handle<ScoringSystem> Scoring; // gone when the scene unloads under a running effect
    };

    int PrepareLaunch(bool launch = true);
    void FollowGame();
    void Follow(Engine& engine); // a new scene: its game followed, its player made
    void OnEffectStarted();
    void OnEffectStopped();
    void Capture(EffectRecord& record) const;
    int TotalHits() const;
    void Subscribe(GameManager& game);
    void WatchShop(const Engine& engine); // purchases and visits for the report
    void OnStageStarted();
    void OnStageEnded(const char* outcome);
    void OnStageScriptFailed();
    void ListBrokenStagesOnTheMap();
    void Capture(StageRecord& record) const;
    std::optional<std::string> ShownEndPanel() const;
    Json BuildReport(const Engine& engine, double wallSeconds, const Json& window) const;
    bool Finished() const;
    bool StageUnplayable() const;
    void RecordPress(Engine& engine, GameObject& element);

    HeadlessOptions options;
    std::string kind;
    std::vector<std::string> stageKeys; // every stage key of a campaign scene
    Handle<GameManager> game;           // the game scene's manager; null on the map
    std::string lastMode = "none";      // of the last game scene played
    std::vector<StageRecord> stages;
    std::vector<UIPress> presses;
    const AutoPlayer* player = nullptr;
    std::vector<EffectRecord> effects;
    bool open = false; // the last record's stage is still being played
    bool gameOver = false;
    bool unplayable = false;               // a campaign stage that could not be set up or started
    bool scriptFailed = false;             // play met a stage whose script does not parse
    bool followsMap = false;               // the run starts at the map and follows it through the campaign
    std::vector<std::string> scenesLoaded; // every scene load, in order
    bool sceneChanged = false;
    Json purchases = Json::array(); // every ball bought in the shop
    int shopVisits = 0;
    bool shopping = false;
    Handle<ShopContainer> watchedShop;
    Json report;
    // Run a frame at a time (Begin, Frame): the players of the scene shown, and the run's own clock.
    std::unique_ptr<AutoPlayer> autoPlayer;
    std::unique_ptr<AutoPlayer::MapPlayer> mapPlayer;
    std::unique_ptr<ReplaySession> replay;
    int64_t framesRun = 0;
    std::chrono::steady_clock::time_point wallStart;
};
