/*
 * Drives the shop's bar by polling the manager: each frame the panel's state follows the shopping
 * mode, while the stage's HUD is switched only when that mode flips. The two buttons reach OnBack
 * and OnNextLevel through listeners added in Awake. Back is passed to the shop; next is passed to
 * the manager and, outside the campaign, closes the shop visit once a new stage is granted.
 */
#include "Shop/ShopTaskbar.h"

#include "Core/GameManager.h"
#include "GameUI/Announcer.h"
#include "GameUI/DynamicUI.h"
#include "GameUI/RestartButton.h"
#include "GameUI/StageSlider.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Scene.h"
#include "Platform/UI/Button.h"
#include "ProgressionScene/PlayTracking.h"
#include "Scoring/ScoringSystem.h"
#include "Shop/ShopContainer.h"

KR_COMPONENT(ShopTaskbar);

void ShopTaskbar::Fields(FieldList<ShopTaskbar>& f) {
    f.Add("backButton", &ShopTaskbar::backButton).Add("nextButton", &ShopTaskbar::nextButton);
}

DynamicUI* ShopTaskbar::Panel() const {
    return static_cast<DynamicUI*>(UI.Get());
}

void ShopTaskbar::Awake() {
    GameComponent::Awake();
    if (GMgr) shop = GMgr->shop;
    // The listeners hold a handle instead of a raw pointer, so a click after the bar is gone finds
    // null and does nothing.
    Handle<ShopTaskbar> self(this);
    if (backButton)
        backButton->OnClick.AddListener([self] {
            if (ShopTaskbar* t = self.Get()) t->OnBack();
        });
    if (nextButton)
        nextButton->OnClick.AddListener([self] {
            if (ShopTaskbar* t = self.Get()) t->OnNextLevel();
        });
}

void ShopTaskbar::Update() {
    if (!GMgr) return;
    const bool shopping = GMgr->ShoppingMode();
    if (DynamicUI* panel = Panel()) panel->ChangeState(shopping);
    // hudHidden keeps the state last applied, so the scene searches and SetActive calls run once
    // per change, not every frame.
    if (shopping != hudHidden) HideStageHud(shopping);
}

void ShopTaskbar::HideStageHud(bool hide) {
    hudHidden = hide;
    Scene& scene = *GetScene();
    // Switched off as a whole (their own per-frame showing stops with them) and on again after.
    // (The MAP button steps aside by itself.)
    GameObject* parts[] = {nullptr, nullptr, nullptr};
    if (auto* restart = scene.FindFirst<RestartButton>(true)) parts[0] = restart->gameObject();
    if (auto* clock = scene.FindFirst<StageSlider>(true)) parts[1] = clock->gameObject();
    if (ScoringSystem* scoring = GMgr ? GMgr->Scoring() : nullptr; scoring && scoring->scoreDisplay)
        parts[2] = scoring->scoreDisplay->gameObject();
    for (GameObject* part : parts)
        if (part) part->SetActive(!hide);
    if (hide) Announcer::HideCurrent(); // a grade title from the stage just ended
}

void ShopTaskbar::OnBack() {
    GameManager::PlayClick();
    if (GMgr && GMgr->ShoppingMode() && shop) shop->GoBack();
}

void ShopTaskbar::OnNextLevel() {
    GameManager::PlayClick();
    if (!GMgr) return;
    if (GMgr->Mode == GameMode::ScriptedLevels) {
        PlayTracking::LeaveViaNext = true;
        // The second press confirms the first.
        GMgr->OnBackToCampaign();
        GMgr->OnBackToCampaign();
        return;
    }
    // Only a granted stage ends the visit: ClearSelection drops the selection and logs the leave
    // report, so after a refusal the shop stays as it was.
    if (GMgr->OnNextStage()) {
        if (shop) shop->ClearSelection();
        if (DynamicUI* panel = Panel()) panel->Hide();
    } else {
        GMgr->Announce("No more stages!", {1, 0, 0, 1}, 2);
    }
}
