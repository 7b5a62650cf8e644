#include "AutoPlayer.h"

#include "Core/GameManager.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Scene.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/RectTransform.h"
#include "Shooting/BallSwitcherButton.h"
#include "Shooting/BallSwitcherPanel.h"
#include "Targets/SpawnerRoom.h"
#include "Targets/TargetSpawner.h"

#include <algorithm>

// The ball switcher, as a player uses it: a bomb when three or more targets stand at once, an
// electro ball for two or more, pressed on the switcher's button where it shows on the screen. It
// only ever moves up from regular balls; a special type stays picked until it runs out and the
// game falls back by itself, so a stage that hands out a special type for a purpose keeps it.
bool AutoPlayer::HandleSwitcher() {
    if (game.SelectedBallID() != 0 || !game.PlayerInControl()) return false;
    SpawnerRoom* room = game.CurrentRoom();
    if (!room) return false;
    const auto& spawners = room->AllSpawners();
    const auto standing =
        std::count_if(spawners.begin(), spawners.end(), [](TargetSpawner* s) { return s->HasTarget(); });
    int wanted = 0;
    if (game.GetBallCount(1) > 0 && standing >= 3)
        wanted = 1;
    else if (game.GetBallCount(2) > 0 && standing >= 2)
        wanted = 2;
    if (wanted == 0) return false;

    BallSwitcherPanel* panel = switcherPanel.Get(engine.ActiveScene());
    if (!panel) return false;
    for (BallSwitcherButton* b : panel->Buttons()) {
        if (b->Id() != wanted || !b->myButton || !b->myButton->IsInteractable()) continue;
        RectTransform* rect = b->myButton->GetComponent<RectTransform>();
        if (!rect) return false;
        Vec2 corners[4];
        rect->GetScreenCorners(corners);
        const Vec2 centre = (corners[0] + corners[2]) * 0.5f;
        // Only a button a finger can reach now: shown, and not covered by something else.
        if (EventSystem::HandlerFor(EventSystem::Get().HitTest(centre)) != b->myButton.Get()) return false;
        engine.GetInput().ScriptTap(PointerId, centre);
        pointer = centre;
        return true;
    }
    return false;
}
