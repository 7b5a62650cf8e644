/*
 * Passes clicks on to the game manager, and each frame compares its shopping mode with `hidden` to
 * switch the canvas group.
 */
#include "GameUI/BackToMapButton.h"

#include "Core/GameManager.h"
#include "Platform/ComponentRegistry.h"

KR_COMPONENT(BackToMapButton);

void BackToMapButton::Fields(FieldList<BackToMapButton>& f) {
    f.Add("myButton", &BackToMapButton::myButton);
}

void BackToMapButton::Awake() {
    GameComponent::Awake();
    group = Handle<CanvasGroup>(GetComponent<CanvasGroup>());
    // The listener holds a handle, not `this`, so a click after the component is gone does
    // nothing.
    Handle<BackToMapButton> self(this);
    if (myButton)
        myButton->OnClick.AddListener([self] {
            if (BackToMapButton* b = self.Get()) b->OnBack();
        });
}

void BackToMapButton::OnBack() {
    if (GMgr) GMgr->OnBackToCampaign();
}

void BackToMapButton::Update() {
    const bool shopping = GMgr && GMgr->ShoppingMode();
    // Writes only on a change.
    if (shopping == hidden || !group) return;
    hidden = shopping;
    group->Alpha = hidden ? 0.0f : 1.0f;
    // Zero opacity alone would leave an invisible button catching touches.
    group->BlocksTouches = !hidden;
    group->Interactable = !hidden;
}
