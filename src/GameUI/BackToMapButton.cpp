#include "GameUI/BackToMapButton.h"

#include "Core/GameManager.h"
#include "Platform/ComponentRegistry.h"

KR_COMPONENT(BackToMapButton);

void BackToMapButton::Fields(FieldList<BackToMapButton>& f) {
    f.Add("myButton", &BackToMapButton::myButton);
}

void BackToMapButton::Awake() {
    GameComponent::Awake();
    Handle<BackToMapButton> self(this);
    if (myButton)
        myButton->OnClick.AddListener([self] {
            if (BackToMapButton* b = self.Get()) b->OnBack();
        });
}

void BackToMapButton::OnBack() {
    if (GMgr) GMgr->OnBackToCampaign();
}
