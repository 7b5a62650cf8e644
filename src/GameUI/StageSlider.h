#pragma once
// The stage clock of the heads-up display: a bar that fills as time passes and an m:ss countdown
// that beeps and pulses a warning icon in each of the last ten seconds; in survival also the bar of
// the stage's score towards its target, glowing on each gain. It runs only in stages with a clock
// and steps aside while the camera travels.
#include "Core/GameComponent.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Text.h"

#include <climits>
#include <string>

class StageSlider : public GameComponent {
    KR_GAME_COMPONENT(StageSlider)
public:
    // --- configuration (scene) ---
    Handle<Slider> timeSlider;
    Handle<Slider> scoreSlider;
    Handle<GameObject> timeWarning;
    Handle<Text> countdownLabel;
    Handle<Image> scoreGlow;
    Handle<AudioSource> beepSource;
    ::Color glowColor{1, 1, 1, 0};

    // Survival, or a campaign stage whose timer is on.
    bool IsNeeded() const;
    // "1:05", "0:09".
    static std::string Countdown(int seconds);

    int LastSecond() const { return lastSecond; }
    bool SingleInstance() const override { return true; }
    void Awake() override;
    void Update() override;
    static void Fields(FieldList<StageSlider>& f);

protected:
    void OnStageStart() override;

private:
    void SetWarningScale(float s);

    int lastSecond = INT_MAX;
    int lastScore = 0;
    float warningScale = 0;
};
