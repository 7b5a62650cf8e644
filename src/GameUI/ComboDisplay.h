#pragma once
// The combo meter of the heads-up display: "COMBO / 3x" popping up when the multiplier rises, the
// hits of a broken combo in red, fading away while no combo runs, and a bar towards the next
// multiplier whose colour shows how much time is left for the next hit. It hides while the player shops.
#include "Core/GameComponent.h"
#include "GameUI/DynamicUI.h"
#include "Logic/ComboMode.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"
#include "Platform/UI/Gradient.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Text.h"

class ComboDisplay : public GameComponent {
    KR_GAME_COMPONENT(ComboDisplay)
public:
    // What the meter shows, as read from the scoring system every frame.
    struct Reading {
        int Multiplier = 1;
        int LastComboHits = 0;
        int CurrentComboTarget = 5;
        int CurrentComboCount = 0;
        float ComboFade = 0;
    };

    // --- configuration (scene) ---
    Handle<Text> comboLabel;
    Handle<Slider> comboSlider;
    Handle<Image> sliderFill;
    Gradient fillGradient; // over 1 - ComboFade: 0 just hit, 1 the combo about to time out

    // One frame of the meter; `dt` is the frame's game time.
    void Show(const Reading& r, float dt);

    // At a stage start: the meter shows unless the stage plays without combos.
    void ApplyComboMode(ComboMode mode);

    float LabelScale() const { return labelScale; }
    DynamicUI* Panel() const { return static_cast<DynamicUI*>(UI.Get()); }
    bool SingleInstance() const override { return true; }
    void Awake() override;
    void Update() override;
    static void Fields(FieldList<ComboDisplay>& f);

protected:
    void OnStageStart() override;

private:
    float labelScale = 0;
    int lastComboMultiplier = 1;
    bool shopping = false;
    Color textColor = Color::White();
    Color originalColor = Color::White();
};
