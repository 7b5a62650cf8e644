#pragma once
// The HUD's way back to the progression map. The first press only shows the manager's tooltip
// asking for a second one; a second press within half a second leaves (the manager decides both).
// While the player shops it fades out of the way of the shop's own bar (its next button leads back).
#include "Core/GameComponent.h"
#include "Platform/Fields.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/CanvasGroup.h"

class BackToMapButton : public GameComponent {
    KR_GAME_COMPONENT(BackToMapButton)
public:
    Handle<Button> myButton;

    void OnBack();

    bool SingleInstance() const override { return true; }
    void Awake() override;
    void Update() override;
    static void Fields(FieldList<BackToMapButton>& f);

private:
    Handle<CanvasGroup> group; // on the button's object; without one the button stays as it is
    bool hidden = false;
};
