#pragma once
// The button that opens the game menu; it steps aside while the player aims or shops.
#include "Core/GameComponent.h"
#include "Platform/Fields.h"
#include "Platform/UI/Button.h"

class AimPanel;
class GameMenu;

class MenuButton : public GameComponent {
    KR_GAME_COMPONENT(MenuButton)
public:
    Handle<Button> myButton;
    Handle<GameMenu> menu; // unset: the scene's game menu

    void OnClick();
    // Whether the button is wanted on screen now.
    bool Wanted() const;

    bool SingleInstance() const override { return false; }
    void Awake() override;
    void Update() override;
    static void Fields(FieldList<MenuButton>& f);

private:
    AimPanel* Aim() const;
    mutable Handle<AimPanel> aimPanel;
};
