#pragma once
// The row of ball buttons of the heads-up display, one per ball type: it shows while the player may
// shoot and is not aiming, and while the shop is open (slid aside); it is absent in campaign stages
// that only ever give unlimited regular balls.
#include "Core/GameComponent.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"

#include <vector>

class AimPanel;
class BallSwitcherButton;

class BallSwitcherPanel : public GameComponent {
    KR_GAME_COMPONENT(BallSwitcherPanel)
public:
    Vec2 shopOffset{-100, 0}; // anchored position while the shop is open

    const std::vector<BallSwitcherButton*>& Buttons() const { return buttons; }
    // Whether the panel is wanted on screen now, and whether it is there at all.
    bool WantedVisible() const;
    bool Present() const;

    bool SingleInstance() const override { return true; }
    void Update() override;
    static void Fields(FieldList<BallSwitcherPanel>& f) {
        f.Add("shopOffset", &BallSwitcherPanel::shopOffset);
    }

protected:
    void InternalSetup() override;

private:
    GameObject* Body() const;

    std::vector<BallSwitcherButton*> buttons;
    Handle<AimPanel> aimPanel;
    bool setupDone = false;
};
