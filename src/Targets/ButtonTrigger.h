#pragma once
// A button a ball can hit: it lights up, sinks, and moves sliders and starts or stops spinners;
// a toggle is released by the next hit, a timed one releases itself after its countdown, ticking
// every whole second.
#include "Platform/Audio/AudioClip.h"
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Targets/PositionSlider.h"
#include "Targets/Spinner.h"

#include <vector>

class AudioSource;
class Renderer;

class ButtonTrigger : public Component {
public:
    struct SliderAction {
        Handle<PositionSlider> Slider;
        Handle<GameObject> Target; // its name is the pose's name
        float TransitionTime = 1;
        void Perform() const;
        static void Fields(FieldList<SliderAction>& f) {
            f.Add("Slider", &SliderAction::Slider)
                .Add("Target", &SliderAction::Target)
                .Add("TransitionTime", &SliderAction::TransitionTime);
        }
    };
    struct SpinnerAction {
        Handle<::Spinner> Spinner;
        bool Enable = true;
        void Perform() const;
        static void Fields(FieldList<SpinnerAction>& f) {
            f.Add("Spinner", &SpinnerAction::Spinner).Add("Enable", &SpinnerAction::Enable);
        }
    };

    // --- configuration ---
    bool timedRelease = false;
    float timeOut = 0;
    bool toggle = false;
    Color glowColor{1, 0, 0, 1};
    bool invertGlow = false;
    float inactiveBlinkPhase = 1.5f;
    float inactiveBlinkInterval = 0;
    std::vector<SliderAction> sliderHitActions, sliderReleaseActions;
    std::vector<SpinnerAction> spinnerHitActions, spinnerReleaseActions;
    AudioClipRef hitSound, releaseSound;
    std::vector<AudioClipRef> tickSounds;
    Color mainColor{1, 1, 1, 1};

    static void Fields(FieldList<ButtonTrigger>& f);

    bool Pushed() const { return pushed; }
    float Countdown() const { return countdown; }
    float GlowFactor() const { return glowFactor; }
    int Ticks() const { return ticks; }

    // The ball (a collider tagged "BALL") met the button.
    void Hit();
    void HardReset();

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    void Press();
    void Release();
    void SetGlow(float f);
    void SetPush(float f);
    void Play(const AudioClipRef& clip);

    bool pushed = false;
    float countdown = 0, lastCountdown = 0;
    float glowFactor = 0, glowTarget = 0;
    int ticks = 0;
    Vec3 restPosition{0, 0, 0};
    Renderer* buttonRenderer = nullptr;
    Renderer* glowRenderer = nullptr;
    GameObject* glow = nullptr;
    AudioSource* audioSource = nullptr;
};
