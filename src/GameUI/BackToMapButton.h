#pragma once
// The HUD's way back to the progression map. The first press only shows the manager's tooltip
// asking for a second one; a second press within half a second leaves (the manager decides both).
#include "Core/GameComponent.h"
#include "Platform/Fields.h"
#include "Platform/UI/Button.h"

class BackToMapButton : public GameComponent {
    KR_GAME_COMPONENT(BackToMapButton)
public:
    Handle<Button> myButton;

    void OnBack();

    bool SingleInstance() const override { return true; }
    void Awake() override;
    static void Fields(FieldList<BackToMapButton>& f);
};
