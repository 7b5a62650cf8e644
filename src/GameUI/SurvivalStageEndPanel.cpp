/*
 * Ends a survival stage with a single way on: either the next stage or the shop. OnStageEnd picks
 * the button from the stage's place in the list of rooms, shows the panel and plays the win sting.
 * The button handlers then pass the choice to the game manager, and OnStageStart hides the panel
 * again.
 */
#include "GameUI/SurvivalStageEndPanel.h"

#include "Core/GameManager.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"
#include "Shop/ShopContainer.h"

KR_COMPONENT(SurvivalStageEndPanel);

void SurvivalStageEndPanel::Fields(FieldList<SurvivalStageEndPanel>& f) {
    f.Add("nextStageButton", &SurvivalStageEndPanel::nextStageButton)
        .Add("shopButton", &SurvivalStageEndPanel::shopButton)
        .Add("stingAudio", &SurvivalStageEndPanel::stingAudio)
        .Add("winSting", &SurvivalStageEndPanel::winSting);
}

void SurvivalStageEndPanel::Awake() {
    GameComponent::Awake();
    if (!Panel()) Log::Error("SurvivalStageEndPanel on '{}' has no DynamicUI panel", gameObject()->Path());
    // As a handle, it turns null once the panel is gone, and a late click is ignored.
    Handle<SurvivalStageEndPanel> self(this);
    if (nextStageButton)
        nextStageButton->OnClick.AddListener([self] {
            if (SurvivalStageEndPanel* p = self.Get()) p->OnNext();
        });
    if (shopButton)
        shopButton->OnClick.AddListener([self] {
            if (SurvivalStageEndPanel* p = self.Get()) p->OnShop();
        });
}

void SurvivalStageEndPanel::OnStageStart() {
    if (DynamicUI* p = Panel()) p->Hide();
}

void SurvivalStageEndPanel::OnStageEnd() {
    if (!SurvivalMode()) return;
    // The shop comes after the last room of each round: with 4 rooms, stage 3 gives 3 % 4 + 1 = 4
    // and opens it, while stage 2 gives 3 and does not. The test for rooms above zero must come
    // first, as it guards the modulo.
    const int rooms = static_cast<int>(GMgr->SurvivalData.size());
    // A scene without a shop goes straight on: its shop button would lead nowhere.
    const bool shopVisit = rooms > 0 && SurvivalStage() % rooms + 1 == rooms && GMgr->shop;
    if (shopButton) shopButton->gameObject()->SetActive(shopVisit);
    if (nextStageButton) nextStageButton->gameObject()->SetActive(!shopVisit);
    if (DynamicUI* p = Panel()) p->Show();
    if (AudioSource* s = stingAudio.Get()) s->PlayOneShot(winSting);
}

void SurvivalStageEndPanel::OnNext() {
    GameManager::PlayClick();
    Log::Info("SURVIVAL NEXT BUTTON!");
    // The panel closes only when there is a next stage. Otherwise it stays open and a red
    // announcement without a sound tells the player.
    if (GMgr && GMgr->OnNextStage()) {
        if (DynamicUI* p = Panel()) p->Hide();
        return;
    }
    if (GMgr) GMgr->Feedback().Announce("No more stages!", {1, 0, 0, 1}, "", 2);
}

void SurvivalStageEndPanel::OnShop() {
    GameManager::PlayClick();
    if (GMgr) GMgr->GoToShop();
    if (DynamicUI* p = Panel()) p->Hide();
}
