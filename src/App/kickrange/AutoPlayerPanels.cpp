// The automatic player's side of the game's panels: the message box, the stage-end panels and the
// game-over popup. Everything it does here is a tap on a button the player sees.
#include "AutoPlayer.h"

#include "Core/GameManager.h"
#include "GameUI/GameOverPopup.h"
#include "GameUI/MessagePanel.h"
#include "GameUI/StageEndPanel.h"
#include "GameUI/SurvivalStageEndPanel.h"
#include "Logic/Stage.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Selectable.h"
#include "Storage/AccountManager.h"

#include <fmt/format.h>

#include <string>

// --- the press itself ---

bool AutoPlayer::PressUIElement(std::string_view objectPath) {
    GameObject* element = engine.ActiveScene().Find(std::string(objectPath));
    return element && PressUIElement(*element);
}

bool AutoPlayer::PressUIElement(GameObject& element) {
    if (!element.ActiveInHierarchy()) return false;
    if (const Selectable* control = element.GetComponent<Selectable>();
        control && (!control->IsActiveAndEnabled() || !control->IsInteractable()))
        return false;
    const RectTransform* rect = element.GetComponent<RectTransform>();
    if (!rect) return false;
    Vec2 corners[4];
    rect->GetScreenCorners(corners);
    const Vec2 centre = (corners[0] + corners[2]) * 0.5f;
    // Only where the press would land on this element: not on a panel above it, nor through a
    // group that lets touches pass while it animates.
    GameObject* hit = EventSystem::Get().HitTest(centre);
    if (!hit) return false;
    Component* handler = EventSystem::HandlerFor(hit);
    if ((handler ? handler->gameObject() : hit) != &element) return false;
    engine.GetInput().ScriptTap(PointerId, centre);
    pointer = centre;
    lastPressAt = clock;
    return true;
}

bool AutoPlayer::Pressed(GameObject* element) {
    return element && PressUIElement(*element);
}

void AutoPlayer::Finish(std::string reason) {
    if (done) return;
    done = true;
    doneReason = std::move(reason);
    Log::Info("Autoplay: {}", doneReason);
}

bool AutoPlayer::PanelRead(bool fullyShown) {
    if (!fullyShown) {
        panelSeenAt = -1;
        return false;
    }
    if (panelSeenAt < 0) panelSeenAt = clock;
    return clock - panelSeenAt >= PanelDelay && clock - lastPressAt >= PressWait;
}

bool AutoPlayer::HandlePanels() {
    // A message is modal: it goes first, even over a stage-end panel.
    if (HandleMessage()) return true;
    return HandleStageEnd();
}

// --- messages: read, then the OK button is tapped ---

bool AutoPlayer::HandleMessage() {
    if (!game.IsMessageVisible()) {
        messageSeenAt = -1;
        return false;
    }
    if (aiming) Release(true);
    if (messageSeenAt < 0) messageSeenAt = clock;
    if (clock - messageSeenAt < MessageDelay || clock - lastPressAt < PressWait) return true;
    MessagePanel* panel = messagePanel.Get(engine.ActiveScene());
    Button* ok = panel && panel->IsVisible ? panel->dismissButton.Get() : nullptr;
    // The button takes touches once the box is fully up; until then this waits.
    if (ok && Pressed(ok->gameObject())) ++messagesDismissed;
    if (!ok && clock - messageSeenAt > NoPanelLimit)
        Finish("a message is up and there is no OK button on screen to dismiss it");
    return true;
}

// --- stage ends ---

bool AutoPlayer::HandleStageEnd() {
    if (!stageEnded && !gameOver) {
        panelSeenAt = -1;
        return false;
    }
    if (aiming) Release(true);
    Scene& scene = engine.ActiveScene();
    if (gameOver) {
        if (GameOverPopup* popup = gameOverPopup.Get(scene)) return HandleGameOver(*popup);
    } else if (game.Mode == GameMode::ScriptedLevels) {
        if (StageEndPanel* panel = stageEndPanel.Get(scene)) return HandleCampaignEnd(*panel);
    } else if (SurvivalStageEndPanel* panel = survivalEndPanel.Get(scene)) {
        return HandleSurvivalEnd(*panel);
    }
    if (clock - stageEndedAt > NoPanelLimit) Finish("the stage ended and no panel came up to go on from");
    return true;
}

bool AutoPlayer::HandleCampaignEnd(StageEndPanel& panel) {
    DynamicUI* ui = panel.Panel();
    if (leavingCampaign) {
        if (leaveAtLastStage) return HandleLeaveForMap();
        // The next button of the last stage leaves for the map: once it took, the campaign is over.
        if (!ui || !ui->IsShown())
            Finish("the campaign's last stage is done; its next button leaves for the map");
        return true;
    }
    Stage* stage = game.CurrentStage();
    const bool bonus = stage && stage->BonusLevel;
    if (!PanelRead(ui && ui->IsShown())) return true;
    // Read the stars (or the counted Dukats) before pressing on.
    const bool settled = bonus ? clock - panelSeenAt >= StageEndPanel::CountUpSeconds
                               : !panel.titleAnimation || panel.titleAnimation->IsShown();
    if (!settled) return true;

    const int grade = stage ? stage->Grade() : -1;
    const bool last = game.StageID() >= static_cast<int>(game.LoadedStages().size()) - 1;
    Button* next = panel.next.Get();
    if (adRetryStage != game.StageID()) {
        adRetryStage = game.StageID();
        adRetriesHere = 0;
    }
    // With --ads, a bonus stage is played once more for an ad (its retry shows the ad icon); an ad
    // that does not come leaves the panel up, and the player goes on.
    if (bonus && takeAds && adRetriesHere == 0 && panel.retry && Pressed(panel.retry->gameObject())) {
        ++adRetriesHere;
        ++adsPressed;
        return true;
    }
    if (bonus || grade >= 0) {
        if (next && Pressed(next->gameObject())) {
            retriesInARow = 0;
            ++stagesAdvanced;
            leavingCampaign = last;
        }
        return true;
    }
    if (retriesInARow < MaxRetriesInARow) {
        if (panel.retry && Pressed(panel.retry->gameObject())) {
            ++retriesInARow;
            ++retries;
        }
        return true;
    }
    if (next && Pressed(next->gameObject())) {
        retriesInARow = 0;
        leavingCampaign = last;
        return true;
    }
    Finish(fmt::format("stage {} failed {} times in a row and its panel offers no way on", game.StageID(),
                       MaxRetriesInARow + 1));
    return true;
}

bool AutoPlayer::HandleSurvivalEnd(SurvivalStageEndPanel& panel) {
    DynamicUI* ui = panel.Panel();
    if (!PanelRead(ui && ui->IsShown())) return true;
    for (Button* b : {panel.nextStageButton.Get(), panel.shopButton.Get()})
        if (b && Pressed(b->gameObject())) {
            ++stagesAdvanced;
            return true;
        }
    if (clock - panelSeenAt > NoPanelLimit) Finish("the survival stage-end panel offers no button to press");
    return true;
}

bool AutoPlayer::HandleGameOver(GameOverPopup& popup) {
    DynamicUI* ui = popup.Panel();
    DynamicUI* offer = popup.continuePanel.Get();
    DynamicUI* final = popup.realGameOverPanel.Get();
    if (final && final->IsShown()) {
        Finish(fmt::format("game over at survival stage {}; the final game-over panel is up",
                           game.SurvivalStage() + 1));
        return true;
    }
    if (!PanelRead(ui && ui->IsShown() && offer && offer->IsShown())) return true;
    // Pay when the Dukats are there; else, with --ads, watch an ad (once per offer); else decline.
    Button* pay = popup.dukatButton.Get();
    if (pay && AccountManager::Dukats() >= popup.Price() && Pressed(pay->gameObject())) {
        ++continuesTaken;
        return true;
    }
    if (takeAds && adPressedAt < 0 && popup.adButton && Pressed(popup.adButton->gameObject())) {
        adPressedAt = clock;
        ++adsPressed;
        return true;
    }
    // The ad pressed has had its time: it did not continue the run (unavailable, failed).
    if (adPressedAt >= 0 && clock - adPressedAt < AdAnswerSeconds) return true;
    if (popup.declineButton && Pressed(popup.declineButton->gameObject())) adPressedAt = -1;
    return true;
}
