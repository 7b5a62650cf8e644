#pragma once
// One headless play of a scene: loads it (a campaign scene as the progression map launches it),
// steps frames at a fixed frame time, records every stage from the manager's stage events and writes
// the run's report as JSON at the end.
#include "Platform/Fields.h"
#include "Platform/Object.h"

#include "AutoPlayer.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
};

class HeadlessRun {
public:
    static constexpr float FrameTime = 1.0f / 60.0f;
    static constexpr float DefaultSeconds = 10.0f;
    static constexpr float DefaultAutoplaySeconds = 900.0f;

    explicit HeadlessRun(HeadlessOptions options);
    // 0 when the run went through, 1 when a campaign stage could not be played (the report says
    // "Fail" for it), 2 for options that do not fit the scene (message on stderr).
    int Run();
    const Json& Report() const { return report; }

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
        std::optional<std::string> EndPanel; // the panel component shown at its end
        double StartTime = 0, Seconds = 0;   // game seconds: when it began, how long it ran
        std::optional<int> BallsLeft;        // the stock left at its end; none when it is unlimited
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

    int PrepareLaunch();
    void OnEffectStarted();
    void OnEffectStopped();
    void Capture(EffectRecord& record) const;
    int TotalHits() const;
    void Subscribe(GameManager& game);
    void WatchShop(const Engine& engine); // purchases and visits for the report
    void OnStageStarted();
    void OnStageEnded(const char* outcome);
    void Capture(StageRecord& record) const;
    std::optional<std::string> ShownEndPanel() const;
    Json BuildReport(const Engine& engine, double wallSeconds) const;
    bool Finished() const;
    bool StageUnplayable() const;
    void RecordPress(Engine& engine, GameObject& element);
    void Follow(Engine& engine);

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
    bool followsMap = false;               // the run starts at the map and follows it through the campaign
    std::vector<std::string> scenesLoaded; // every scene load, in order
    bool sceneChanged = false;
    Json purchases = Json::array(); // every ball bought in the shop
    int shopVisits = 0;
    bool shopping = false;
    Handle<ShopContainer> watchedShop;
    Json report;
    std::unique_ptr<AutoPlayer> autoPlayer;
    std::unique_ptr<AutoPlayer::MapPlayer> mapPlayer;
    int64_t framesRun = 0;
    std::chrono::steady_clock::time_point wallStart;
};
