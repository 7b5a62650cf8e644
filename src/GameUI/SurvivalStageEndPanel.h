#pragma once
// Survival's stage-end panel: the next stage, or after the last room of the cycle the shop. It comes
// up with the win's sting (its source ducks the ambience under it).
#include "Core/GameComponent.h"
#include "GameUI/DynamicUI.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Fields.h"
#include "Platform/UI/Button.h"

class SurvivalStageEndPanel : public GameComponent {
    KR_GAME_COMPONENT(SurvivalStageEndPanel)
public:
    // --- configuration (scene) ---
    Handle<Button> nextStageButton, shopButton;
    Handle<AudioSource> stingAudio;
    AudioClipRef winSting;

    void OnNext();
    void OnShop();

    DynamicUI* Panel() const { return static_cast<DynamicUI*>(UI.Get()); }
    bool SingleInstance() const override { return true; }
    void Awake() override;
    static void Fields(FieldList<SurvivalStageEndPanel>& f);

protected:
    void OnStageStart() override;
    void OnStageEnd() override;
};
