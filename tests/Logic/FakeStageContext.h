/*
 * Gives tests an IStageContext they can arrange and inspect through public fields: setters write a
 * field, getters read one, and other requests are appended to vectors in call order. The context
 * owns its spawners by tag, and each spawner owns at most one shown target. Listeners are plain
 * pointers that are not owned, so they must outlive the targets they are told about. Call
 * AddSpawner before a script or test asks for a tag.
 */
#pragma once
// A stand-in for the game around a stage script: spawners that show targets on request and let the
// test hit or hide them, and a record of every other request the script makes.
#include "Logic/IStageContext.h"
#include "Logic/ITarget.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class FakeTarget : public ITarget {
public:
    explicit FakeTarget(bool bonus) : bonus(bonus) {}
    bool IsBonus() const override { return bonus; }

private:
    bool bonus;
};

class FakeSpawner : public ITargetSpawner {
public:
    struct Request {
        int dukatWorth;
        float timeout;
        bool showOff;
        bool bonus;
        float timeBonus;
        std::optional<EffectId> effect;
    };

    void SpawnTarget(ITargetListener* listener, int dukatWorth, float timeout, bool showOff, bool bonus,
                     float timeBonus, std::optional<EffectId> effect) override;
    bool HideTarget(float animationStart) override;

    bool Showing() const { return target != nullptr; }
    // The player hits the shown target / the shown target goes away unhit.
    void Hit();
    // Called directly, this leaves hideCalls alone; HideTarget records its animation start first
    // and then comes here.
    void Hide();

    std::vector<Request> requests; // every SpawnTarget call that showed a target
    std::vector<float> hideCalls;  // animation starts of every HideTarget call

private:
    // Set with each accepted spawn and not cleared when the target goes; Hit and Hide look at
    // target before using it.
    ITargetListener* listener = nullptr;
    std::unique_ptr<FakeTarget> target;
};

class FakeStageContext : public IStageContext {
public:
    float DeltaTime() const override { return deltaTime; }
    int StageScore() const override { return stageScore; }
    ITargetSpawner* GetSpawner(std::string_view tag) override;
    void HideAll(float cooldown) override;
    void StartEndlessSpawning(ITargetListener* listener, float dukatChance, int dukatMin, int dukatMax,
                              float timeChance) override;
    // Clearing the listener is what silences SpawnAutomatic. The settings in spawning stay, so a
    // test can still read them after the stop.
    void StopEndlessSpawning() override { endlessListener = nullptr; }
    void SetMaxActiveTargets(int count) override { maxActiveTargets = count; }
    void SetInputEnabled(bool enabled) override { inputEnabled = enabled; }
    void SetShootingEnabled(bool enabled) override { shootingEnabled = enabled; }
    // Accepts any id without a range check, so a script never sees a refusal here.
    bool SelectBalls(int ballTypeId) override {
        selectedBalls = ballTypeId;
        return true;
    }
    void StartEffect(EffectId effect, bool indefinite) override;
    void StopEffect() override {
        // currentIndefinite keeps its last value, so read it only while currentEffect is set. The
        // counter also rises when no effect was running.
        currentEffect.reset();
        ++effectStops;
    }
    // Home moves share the list with MoveCameraTo, which keeps the order of both kinds visible.
    // The marker stands where an object name would.
    void MoveCameraHome(float time) override { cameraMoves.push_back({"<home>", time}); }
    bool MoveCameraTo(std::string_view objectName, float time) override;
    TransitionResult TransitionObject(std::string_view objectName, std::string_view state,
                                      float time) override;
    bool StartControlsTutorial(std::string_view spawnerTag) override;
    bool ShowMessage(std::string_view text) override;
    bool IsMessageVisible() const override { return messageVisible; }
    void Announce(std::string_view text, const std::array<float, 4>& color, float length) override;
    void AnnounceStock(std::string_view name) override { stockAnnouncements.emplace_back(name); }
    void AnnounceWithSound(std::string_view text, const std::array<float, 4>& color, std::string_view sound,
                           float length) override {
        // The text lands in announcements like a plain one. The sound goes to a separate list, so
        // indices in the two lists differ once plain announcements are mixed in.
        Announce(text, color, length);
        announcementSounds.emplace_back(sound);
    }
    bool IsCampaign() const override { return campaign; }
    int SurvivalStageNumber() const override { return survivalStage; }
    void SetComboMode(ComboMode mode) override { comboMode = mode; }
    void SetAutoAnnouncements(bool on) override { autoAnnouncements = on; }
    void SetBallTTL(float seconds) override { ballTTL = seconds; }
    void SetHitBallReward(bool on) override { hitBallReward = on; }
    // The index must be 0, 1 or 2. at() throws for anything else, including a negative type, which
    // the cast turns into a huge index.
    void SetBalls(int type, int count) override { balls.at(static_cast<size_t>(type)) = count; }

    // Adds a spawner with this tag to the room.
    FakeSpawner& AddSpawner(const std::string& tag);
    // Throws for a tag that was not added, so a mistyped tag in a test fails instead of quietly
    // creating a spawner.
    FakeSpawner& Spawner(const std::string& tag) { return spawners.at(tag); }
    // Automatic spawning shows one target on behalf of the element that started it.
    void SpawnAutomatic(bool bonus);

    float deltaTime = 0.25f; // exact in binary, so time sums in tests are exact
    int stageScore = 0;
    int maxActiveTargets = 10;
    bool inputEnabled = true;
    bool shootingEnabled = true;
    int selectedBalls = 0;
    std::optional<EffectId> currentEffect;
    bool currentIndefinite = false;
    int effectStops = 0;
    std::vector<float> hideAllCalls;
    // Null when nobody is to be told about automatic targets.
    ITargetListener* endlessListener = nullptr;
    struct Spawning {
        float dukatChance;
        int dukatMin;
        int dukatMax;
        float timeChance;
    };
    // Empty until the first StartEndlessSpawning; each later start replaces the settings.
    std::optional<Spawning> spawning;
    struct CameraMove {
        std::string target;
        float time;
    };
    std::vector<CameraMove> cameraMoves;
    std::set<std::string> cameraObjects; // room objects the camera can fly to
    struct Slider {
        std::set<std::string> states;
    };
    std::map<std::string, std::optional<Slider>> roomObjects; // none: an object without a slider
    struct Move {
        std::string object;
        std::string state;
        float time;
    };
    std::vector<Move> transitions;
    std::vector<std::string> tutorials;
    bool hasMessagePanel = true;
    bool messageVisible = false;
    std::vector<std::string> messages;
    struct Announcement {
        std::string text;
        std::array<float, 4> color;
        float length;
    };
    std::vector<Announcement> announcements;
    std::vector<std::string> stockAnnouncements;
    std::vector<std::string> announcementSounds;
    bool campaign = true;
    int survivalStage = 0;
    ComboMode comboMode = ComboMode::On;
    bool autoAnnouncements = true;
    float ballTTL = 3;
    bool hitBallReward = true;
    // Indexed by ball type. Starting at -1 lets a test tell a SetBalls call with 0 from no call.
    std::array<int, 3> balls = {-1, -1, -1};

private:
    // std::less<> lets GetSpawner search with a string_view without building a string. Map nodes
    // do not move, so references from AddSpawner stay valid as more spawners are added.
    std::map<std::string, FakeSpawner, std::less<>> spawners;
    // Grows for the life of the context, so the references handed to the listener stay valid.
    std::vector<std::unique_ptr<FakeTarget>> automaticTargets;
};
