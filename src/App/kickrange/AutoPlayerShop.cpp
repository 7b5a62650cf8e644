// The automatic player in the shop (it goes in through the stage-end panel's shop button): it taps the
// boxes on screen (the shop picks them with its ray from the camera), presses the buy button while it
// wants more and can pay, goes back to the overview between boxes and presses next at the end.
#include "AutoPlayer.h"

#include "Core/GameManager.h"
#include "GameUI/DynamicUI.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Render/Camera.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/RectTransform.h"
#include "Shop/ShopBox.h"
#include "Shop/ShopContainer.h"
#include "Shop/ShopTaskbar.h"
#include "Storage/AccountManager.h"

#include <iterator>

namespace {
constexpr int MaxMisses = 3;       // taps on a box that never selects it: give that type up
constexpr float StuckSeconds = 10; // still in the shop this long after leaving it

ShopTaskbar* TaskbarOf(GameManager& game) {
    if (!game.shop) return nullptr;
    return game.shop->gameObject()->GetComponentInChildren<ShopTaskbar>(true);
}
} // namespace

bool AutoPlayer::HandleShop() {
    if (game.ShoppingMode()) {
        if (aiming) Release(true);
        if (!inShop) {
            // A new visit, however it was entered.
            inShop = true;
            shopLeft = false;
            std::fill(std::begin(shopBought), std::end(shopBought), 0);
            shopOrderIndex = 0;
            shopMisses = 0;
            shopActedAt = clock;
            ++shopVisits;
        }
        StepShop();
        return true;
    }
    inShop = false;
    return false;
}

void AutoPlayer::StepShop() {
    ShopContainer* shop = game.shop.Get();
    if (!shop || shopLeft) {
        // Next (or the way back to it) did not take: the run cannot go on from here.
        if (clock - shopActedAt > StuckSeconds) Finish("the shop offers no way out that takes");
        return;
    }
    // One press at a time, each after the camera has arrived and the panel has settled.
    if (!game.CameraAttached() || clock - shopActedAt < ShopStepDelay) return;
    DynamicUI* details = shop->itemDetails.Get();
    if (details && (details->IsShowing() || details->IsHiding())) return;
    const bool detailsShown = details && details->IsShown();
    ShopTaskbar* bar = TaskbarOf(game);
    DynamicUI* barPanel = bar ? bar->Panel() : nullptr;
    if (barPanel && !barPanel->IsShown()) return;

    // A press only where it lands on the button (the HUD draws over the shop's own canvas).
    auto press = [this](Button* button) {
        if (!button || !PressUIElement(*button->gameObject())) return false;
        shopActedAt = clock;
        return true;
    };
    const bool survival = game.Mode == GameMode::Survival;
    while (shopOrderIndex < std::size(ShopBuyOrder)) {
        const int type = ShopBuyOrder[shopOrderIndex];
        ShopBox* box = nullptr;
        for (ShopBox* b : shop->Boxes())
            if (b->CurrentBall() && b->CurrentBall()->ID == type) box = b;
        const bool wanted = box && box->CanBeBought() && (type != 0 || survival) &&
                            shopBought[type] < ShopBuyLimit[type] &&
                            AccountManager::CanAfford(box->CurrentBall()->Price) && shopMisses < MaxMisses;
        if (!wanted) {
            ++shopOrderIndex;
            shopMisses = 0;
            continue;
        }
        if (shop->SelectedBox() == box && detailsShown) {
            // The details of the wanted box are up: buy one.
            if (press(shop->buyButton.Get()))
                ++shopBought[type];
            else
                ++shopOrderIndex; // the shop says no (cannot pay): on to the next type
            return;
        }
        if (detailsShown || shop->SelectedBox()) {
            // Another box is open: back to the overview first.
            if (!bar || !press(bar->backButton.Get())) shopLeft = true;
            return;
        }
        // Tap the ball on its stand, where the player sees it.
        Camera* camera = game.MainCamera.Get();
        GameObject* at = box->ballAttachmentPoint ? box->ballAttachmentPoint.Get() : box->gameObject();
        if (!camera) {
            shopLeft = true;
            return;
        }
        const Vec3 screen = camera->WorldToScreenPoint(at->transform().Position());
        pointer = {screen.x, screen.y};
        engine.GetInput().ScriptTap(PointerId, pointer);
        shopActedAt = clock;
        ++shopMisses; // taps on this type's box; one that selects it needs no more
        return;
    }
    // Done buying: back to the overview, then next.
    if (detailsShown || shop->SelectedBox()) {
        if (bar) press(bar->backButton.Get());
        return;
    }
    if (bar && press(bar->nextButton.Get())) shopLeft = true;
}
