#pragma once
// Survival's stage-end panel: the next stage, or after the last room of the cycle the shop.
#include "Core/GameComponent.h"
#include "GameUI/DynamicUI.h"
#include "Platform/Fields.h"
#include "Platform/UI/Button.h"

class SurvivalStageEndPanel : public GameComponent {
    KR_GAME_COMPONENT(SurvivalStageEndPanel)
public:
    // --- configuration (scene) ---
    Handle<Button> nextStageButton, shopButton;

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
