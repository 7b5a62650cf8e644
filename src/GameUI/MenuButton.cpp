/*
 * Keeps a button on screen only while it is wanted and opens the game menu when it is clicked.
 * Update passes the answer of Wanted to the panel.
 */
#include "GameUI/MenuButton.h"

#include "Core/GameManager.h"
#include "GameUI/DynamicUI.h"
#include "GameUI/GameMenu.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Scene.h"
#include "Shooting/AimPanel.h"

KR_COMPONENT(MenuButton);

void MenuButton::Fields(FieldList<MenuButton>& f) {
    f.Add("myButton", &MenuButton::myButton).Add("menu", &MenuButton::menu);
}

void MenuButton::Awake() {
    GameComponent::Awake();
    // The listener holds a handle instead of this, so a click after the component is gone does
    // nothing.
    Handle<MenuButton> self(this);
    if (myButton)
        myButton->OnClick.AddListener([self] {
            if (MenuButton* b = self.Get()) b->OnClick();
        });
}

AimPanel* MenuButton::Aim() const {
    // Looked up again only while the handle is empty, which spares a scene search on each Update.
    if (!aimPanel) aimPanel.Reset(GetScene()->FindFirst<AimPanel>());
    return aimPanel.Get();
}

bool MenuButton::Wanted() const {
    // On the map (no game manager) the gear stays, except behind its own menu.
    if (!GMgr) {
        const GameMenu* m = menu ? menu.Get() : GetScene()->FindFirst<GameMenu>();
        return !m || !m->IsOpen();
    }
    if (GMgr->ShoppingMode()) return false;
    const AimPanel* aim = Aim();
    // Hidden here only when the player has control and is dragging the aim; without an aim panel
    // it stays.
    return !PlayerInControl() || !aim || !aim->IsDragging();
}

void MenuButton::Update() {
    if (auto* panel = static_cast<DynamicUI*>(UI.Get())) panel->ChangeState(Wanted());
}

void MenuButton::OnClick() {
    GameManager::PlayClick();
    GameMenu* m = menu ? menu.Get() : GetScene()->FindFirst<GameMenu>();
    if (m) m->Show();
}
