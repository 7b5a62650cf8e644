#pragma once
// The Dukat counter of the heads-up display: it counts up or down to the account's balance (up with
// rising coin sounds and a glow that bumps with each coin, down quickly and silently) and shows the
// last change beside it (+100 in green, -400 in red) fading out over two seconds.
#include "Core/GameComponent.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"

#include <random>

class DukatPanel : public GameComponent {
    KR_GAME_COMPONENT(DukatPanel)
public:
    // --- configuration (scene) ---
    Handle<Text> mainDisplay;
    Handle<Text> lastChange;
    Handle<RectTransform> glow;
    Handle<AudioSource> dukatAudio;
    AudioClipRef coinSound; // unset: the source's own clip
    ::Color changeColor{0, 1, 0, 1};
    ::Color lossColor{1, 0, 0, 1};

    // One frame of the counter against `balance`; `dt` is the frame's game time.
    void Step(int balance, float dt);

    int DisplayAmount() const { return displayAmount; }
    int LastAmount() const { return lastAmount; }
    float PitchBase() const { return pitchBase; }
    float DeltaCooldown() const { return deltaCooldown; }
    bool SingleInstance() const override { return true; }
    void Awake() override;
    void Update() override;
    static void Fields(FieldList<DukatPanel>& f);

private:
    void PlayCoin(float pitch);
    float Cosmetic(float min, float max);

    int lastAmount = 0;
    int displayAmount = 0;
    Vec3 glowScale{0, 0, 0};
    float deltaCooldown = 0;
    float scaleBumpCooldown = 0;
    float pitchBase = 1;
    // Coin pitches and glow bumps are cosmetic: they draw from their own source, never the game's.
    std::minstd_rand cosmetic{1234};
};
