/*
 * Decides in each frame whether the ball buttons are there, whether they are shown, and where they
 * sit. InternalSetup has to run first: it pairs buttons with ball types and looks up the aim
 * panel, and Update does nothing until then. Present switches the body on or off as a whole, while
 * WantedVisible drives Show and Hide and counts only when Present holds.
 */
#include "Shooting/BallSwitcherPanel.h"

#include "Core/GameManager.h"
#include "GameUI/DynamicUI.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"
#include "Platform/UI/RectTransform.h"
#include "Shooting/AimPanel.h"
#include "Shooting/BallSwitcherButton.h"

KR_COMPONENT(BallSwitcherPanel);

// The animated body under the component's object: the buttons live under it.
GameObject* BallSwitcherPanel::Body() const {
    return gameObject()->transform().ChildCount() > 0 ? gameObject()->transform().GetChild(0)->Owner()
                                                      : nullptr;
}

void BallSwitcherPanel::InternalSetup() {
    buttons.clear();
    if (GameObject* body = Body()) body->GetComponentsInChildren<BallSwitcherButton>(buttons, true);
    if (GMgr) {
        if (buttons.size() < GMgr->ballTypes.size())
            Log::Error("BallSwitcherPanel on '{}' has {} buttons for {} ball types", gameObject()->Path(),
                       buttons.size(), GMgr->ballTypes.size());
        // Paired by position: the third button gets type 2. Buttons beyond the last type are not
        // given one here.
        for (size_t i = 0; i < GMgr->ballTypes.size() && i < buttons.size(); ++i)
            buttons[i]->SetBallType(GMgr->ballTypes[i], static_cast<int>(i));
    }
    aimPanel.Reset(GetScene()->FindFirst<AimPanel>());
    setupDone = true;
}

bool BallSwitcherPanel::WantedVisible() const {
    if (!GMgr) return false;
    if (GMgr->ShoppingMode()) return true;
    return GMgr->PlayerInControl() && !(aimPanel && aimPanel->IsDragging());
}

bool BallSwitcherPanel::Present() const {
    if (!GMgr) return false;
    if (GMgr->ShoppingMode() || GMgr->Mode != GameMode::ScriptedLevels) return true;
    // The stored stock: a type made unlimited for a while (rapid fire) keeps its switcher, reading ∞.
    if (GMgr->BallCounts()[0] != GameManager::Unlimited) return true;
    // Type 0 is unlimited at this point, so the switcher is worth having only if another type has
    // balls.
    for (int id = 1; id < GMgr->BallTypes(); ++id)
        if (GMgr->GetBallCount(id) > 0) return true;
    return false;
}

void BallSwitcherPanel::Update() {
    if (!setupDone || !GMgr) return;
    // 1. wanted on screen
    const bool wanted = WantedVisible();
    // 2. there at all
    GameObject* body = Body();
    const bool present = Present();
    if (body && body->ActiveSelf() != present) body->SetActive(present);
    // 3. show or hide
    if (auto* panel = static_cast<DynamicUI*>(UI.Get()); panel && present && wanted != panel->IsVisible())
        wanted ? panel->Show() : panel->Hide();
    // 4. slide aside for the shop
    if (auto* rect = GetComponent<RectTransform>()) {
        const Vec2 goal = GMgr->ShoppingMode() ? shopOffset : Vec2{0, 0};
        // Covers a tenth of the remaining way each frame: from 0 towards -100 it goes to -10, -19,
        // -27.1, fast at first and then settling.
        rect->AnchoredPosition += (goal - rect->AnchoredPosition) * 0.1f;
    }
}
