#pragma once
// Restart with a double tap: the first tap shows a hint, a second one within half a second restarts
// the stage (campaign) or starts a new run (survival). Not offered while the camera travels or in a
// bonus stage.
#include "Core/GameComponent.h"
#include "GameUI/DynamicUI.h"
#include "Platform/Fields.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Text.h"

class RestartButton : public GameComponent {
    KR_GAME_COMPONENT(RestartButton)
public:
    static constexpr double DoubleTapSeconds = 0.5;
    static constexpr double HintSeconds = 3.0;

    // --- configuration (scene) ---
    Handle<DynamicUI> restartTip;
    Handle<Text> restartText;
    Handle<Button> myButton;

    // The button's action.
    void OnRestart();

    bool ShouldBeInteractable() const { return shouldBeInteractable; }
    bool SingleInstance() const override { return true; }
    void Awake() override;
    void Update() override;
    static void Fields(FieldList<RestartButton>& f);

protected:
    void OnStageStart() override;

private:
    bool shouldBeInteractable = false;
    double lastRestartClick = -1000;
};
