/*
 * Connects the shop's back and next buttons to the shop and the game manager, and has the bar
 * follow shopping mode every frame. Back only closes a box's close-up, whereas next leaves the
 * shop in a way that depends on the game mode.
 */
#include "Shop/ShopTaskbar.h"

#include "Core/GameManager.h"
#include "GameUI/DynamicUI.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/UI/Button.h"
#include "ProgressionScene/PlayTracking.h"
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
    // Without a manager the shop handle stays empty, and OnBack then only plays its click.
    if (GMgr) shop = GMgr->shop;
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
    if (DynamicUI* panel = Panel(); panel && GMgr) panel->ChangeState(GMgr->ShoppingMode());
}

void ShopTaskbar::OnBack() {
    GameManager::PlayClick();
    if (GMgr && GMgr->ShoppingMode() && shop) shop->GoBack();
}

void ShopTaskbar::OnNextLevel() {
    GameManager::PlayClick();
    if (!GMgr) return;
    if (GMgr->Mode == GameMode::ScriptedLevels) {
        // The flag is set before the manager is called, so it already holds while the manager
        // handles the exit.
        PlayTracking::LeaveViaNext = true;
        // The second press confirms the first.
        GMgr->OnBackToCampaign();
        GMgr->OnBackToCampaign();
        return;
    }
    // The visit is closed and reported only once the manager has moved on. If there is no next
    // stage, the shop stays open with its selection and counters untouched.
    if (GMgr->OnNextStage()) {
        if (shop) shop->ClearSelection();
        if (DynamicUI* panel = Panel()) panel->Hide();
    } else {
        GMgr->Announce("No more stages!", {1, 0, 0, 1}, 2);
    }
}
