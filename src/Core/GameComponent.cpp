/*
 * Ties a component to the game manager for as long as it lives. Awake looks up the manager and the
 * panel, registers the component and subscribes the handlers its class supplies; OnDestroy undoes
 * the registration and the subscriptions. The readers below go through GMgr and answer false, zero
 * or null without a manager.
 */
#include "Core/GameComponent.h"

#include "Core/GameManager.h"
#include "Scoring/ScoringSystem.h"

void GameComponent::Awake() {
    GMgr = GameManager::GetInstance();
    if (PanelFinder) {
        Component* panel = PanelFinder(*gameObject());
        if (!panel && gameObject()->transform().ChildCount() > 0)
            panel = PanelFinder(*gameObject()->transform().GetChild(0)->Owner());
        UI.Reset(panel);
    }
    // The panel is set by now, so a component without a manager still has its UI but gets no setup
    // call and no events.
    if (!GMgr) return;
    const SuppliedHandlers supplied = Handlers();
    // InternalSetup may run inside this call or much later: the manager holds it back until its
    // vital components have registered.
    GMgr->RegisterComponent(this, supplied.InternalSetup
                                      ? GameManager::ComponentInitFunction([this] { InternalSetup(); })
                                      : nullptr);
    if (supplied.OnStageStart) startSub = GMgr->stageStartedEvent.Subscribe([this] { OnStageStart(); });
    if (supplied.OnStageEnd) endSub = GMgr->stageEndedEvent.Subscribe([this] { OnStageEnd(); });
    if (supplied.OnGameOver) overSub = GMgr->gameOverEvent.Subscribe([this] { OnGameOver(); });
}

void GameComponent::OnDestroy() {
    if (!GMgr) return;
    // The manager may already be gone when the scene unloads as a whole.
    if (GameManager* gm = GameManager::Existing(); gm == GMgr) {
        gm->UnregisterComponent(this);
        // An id of 0 means the class never subscribed to that event.
        if (startSub) gm->stageStartedEvent.Unsubscribe(startSub);
        if (endSub) gm->stageEndedEvent.Unsubscribe(endSub);
        if (overSub) gm->gameOverEvent.Unsubscribe(overSub);
    }
    GMgr = nullptr;
}

// Without a manager both mode checks are false, so one is not the opposite of the other.
bool GameComponent::SurvivalMode() const {
    return GMgr && GMgr->Mode == GameMode::Survival;
}
bool GameComponent::ScriptedMode() const {
    return GMgr && GMgr->Mode == GameMode::ScriptedLevels;
}
ScoringSystem* GameComponent::Scoring() const {
    return GMgr ? GMgr->Scoring() : nullptr;
}
float GameComponent::StageTime() const {
    return GMgr ? GMgr->StageTime() : 0;
}
int GameComponent::SurvivalStage() const {
    return GMgr ? GMgr->SurvivalStage() : 0;
}
SpawnerRoom* GameComponent::CurrentRoom() const {
    return GMgr ? GMgr->CurrentRoom() : nullptr;
}
Stage* GameComponent::CurrentStage() const {
    return GMgr ? GMgr->CurrentStage() : nullptr;
}
bool GameComponent::StageActive() const {
    return GMgr && GMgr->StageActive();
}
bool GameComponent::PlayerInControl() const {
    return GMgr && GMgr->PlayerInControl();
}
bool GameComponent::Alive() const {
    ScoringSystem* s = Scoring();
    return s && s->Alive();
}
