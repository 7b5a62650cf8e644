#pragma once
// The player's score and combo: hits are multiplied by the combo step and the global multiplier,
// reward regular balls, queue their popups, and drive the combo and multi-kill announcements and the
// crowd. Every frame it also decides whether the player is still alive (a ball in stock or in flight).
#include "Core/GameComponent.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Fields.h"

#include <array>
#include <vector>

class AudioSource;
class Image;
class StarsRatingController;
class Text;

class ScoringSystem : public GameComponent {
    KR_GAME_COMPONENT(ScoringSystem)
public:
    static constexpr std::array<int, 6> comboSequence = {0, 5, 10, 20, 50, 100};
    static constexpr std::array<int, 6> comboMultipliers = {1, 2, 3, 4, 5, 6};
    static constexpr std::array<float, 6> comboCooldowns = {5, 4, 3, 3, 2.5f, 2};

    struct PopupEntry {
        PopupEntry(Vec3 position, int score, int dukats, float seconds, int multiplier)
            : Position(position), Score(score), Multiplier(multiplier), Dukats(dukats), Seconds(seconds) {}
        Vec3 Position;
        int Score;
        int Multiplier;
        int Dukats;
        float Seconds;
    };

    // --- configuration ---
    Handle<Text> scoreDisplay;
    Handle<StarsRatingController> starsRating; // the star row; its fill follows the grades
    Handle<GameObject> popupTemplate, dukatsTemplate, timeTemplate;
    Handle<AudioSource> sndScoreIncrement, sndTimeIncrement, sndComboBoost, sndComboLoss, sndAudioCheer;
    AudioClipRef sndCrowdBoo;
    std::vector<AudioClipRef> sndCrowdCheers;

    // Factor on every score (double score sets 2).
    int GlobalMultiplier = 1;

    static void Fields(FieldList<ScoringSystem>& f);

    // Copies of each popup made before play: a blast scores several targets at once.
    static constexpr int PopupReserve = 24;

    bool SingleInstance() const override { return true; }
    void Start() override;
    void Update() override;

    void AddScore(int score, int balls, int sequential, Vec3 worldPos, int dukats, float seconds);
    void NotifyBallLaunch();
    void NotifyBallDestroy();
    void CrowdBoo();
    void Reset(bool keepScore, bool keepBalls, bool keepCombo);
    void ResetScoreTo(int resetScore);
    bool PayWithScore(int price);
    void Reload();

    bool Alive() const;
    bool HasBalls() const;
    int BallsRemaining() const;
    int ComboCount() const { return comboCount; }
    int ComboStep() const { return comboStep; }
    int ComboMultiplier() const { return comboMultipliers[static_cast<size_t>(comboStep)]; }
    int CurrentComboCount() const { return comboCount - comboSequence[static_cast<size_t>(comboStep)]; }
    int CurrentComboTarget() const { return comboSequence[static_cast<size_t>(std::min(5, comboStep + 1))]; }
    float ComboFade() const;
    int LastComboHits() const { return lastComboHits; }
    int Score() const { return realScore; }
    int DisplayScore() const { return displayScore; }
    int FlyingBalls() const { return flyingBalls; }
    float AddScale() const { return addScale; }
    size_t QueuedPopups() const { return popupQueue.size(); }
    // The star bar's fill for the shown score (also written to the star bar).
    float SetStarRating();

protected:
    void OnStageStart() override;

private:
    void CrowdCheer();
    void RefreshDisplay();
    void ApplyScale();
    void ShowNextPopup();
    void FacePopup(GameObject& popup) const;
    float Now() const;

    int flyingBalls = 0;
    int realScore = 0;
    int displayScore = 0;
    float lastHit = 0;
    int comboCount = 0;
    int comboStep = 0;
    float addScale = 0;
    int lastComboHits = 0;
    float lastCheer = -1000;
    float multiKillCooldown = 0;
    int maxMultiKill = 0;
    // Waiting popups, from popupHead on. One buffer serves the whole game: shown entries are dropped
    // from its front only when it runs out of room.
    std::vector<PopupEntry> popupQueue;
    size_t popupHead = 0;
    int popupCooldown = 0;
    std::string scoreText; // reused, so the counter does not allocate every frame
};
