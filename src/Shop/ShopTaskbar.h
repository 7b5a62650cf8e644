#pragma once
// The bar shown while the shop is open: back (from a box's close-up to the overview) and next (in
// the campaign back to the map, in survival on to the next stage). While it is shown the stage's own
// HUD steps aside (clock, score, RESTART and the last announcement), so nothing covers a stand,
// a price or the shop's sign.
#include "Core/GameComponent.h"
#include "Platform/Fields.h"

class Button;
class DynamicUI;
class ShopContainer;

class ShopTaskbar : public GameComponent {
    KR_GAME_COMPONENT(ShopTaskbar)
public:
    // --- configuration (scene) ---
    Handle<Button> backButton; // clicks go to OnBack
    Handle<Button> nextButton; // clicks go to OnNextLevel

    static void Fields(FieldList<ShopTaskbar>& f);

    void OnBack();
    void OnNextLevel();
    bool StageHudHidden() const { return hudHidden; }

    DynamicUI* Panel() const;
    ShopContainer* Shop() const { return shop.Get(); }
    bool SingleInstance() const override { return true; }
    void Awake() override;
    void Update() override;

private:
    void HideStageHud(bool hide);

    Handle<ShopContainer> shop;
    bool hudHidden = false;
};
