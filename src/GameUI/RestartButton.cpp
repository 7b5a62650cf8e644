/*
 * Restarts on a double tap: the first tap shows a hint, and a second one soon enough restarts the
 * stage in scripted mode or reloads the scene otherwise. Update decides whether taps count and
 * takes the hint away when it has stood too long; lastRestartClick serves both timings.
 */
#include "GameUI/RestartButton.h"

#include "Core/GameManager.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Scene.h"
#include "Platform/Time.h"

KR_COMPONENT(RestartButton);

void RestartButton::Fields(FieldList<RestartButton>& f) {
    f.Add("restartTip", &RestartButton::restartTip)
        .Add("restartText", &RestartButton::restartText)
        .Add("myButton", &RestartButton::myButton);
}

void RestartButton::Awake() {
    GameComponent::Awake();
    Handle<RestartButton> self(this);
    if (myButton)
        myButton->OnClick.AddListener([self] {
            if (RestartButton* b = self.Get()) b->OnRestart();
        });
}

void RestartButton::OnStageStart() {
    if (myButton) myButton->Interactable = ScriptedMode() ? StageActive() : true;
    if (restartText)
        restartText->SetText(ScriptedMode() ? "Double-tap to restart stage."
                                            : "Double-tap to start new run.");
    if (restartTip) restartTip->InstantHide();
    // A restart hid the button; the stage it started brings it back.
    if (auto* panel = static_cast<DynamicUI*>(UI.Get()); panel && !panel->IsShown()) panel->Show();
}

void RestartButton::Update() {
    const Stage* stage = CurrentStage();
    // OnRestart tests this flag too, so a call that does not come through the button is also
    // refused during a transition or a bonus level.
    shouldBeInteractable = GMgr && !GMgr->InTransition() && !(stage && stage->BonusLevel);
    if (myButton) myButton->Interactable = shouldBeInteractable;
    if (restartTip && restartTip->IsVisible() && !restartTip->IsHiding() &&
        Time::RealtimeSinceStartup() - lastRestartClick > HintSeconds)
        restartTip->Hide();
}

void RestartButton::OnRestart() {
    if (!shouldBeInteractable || !GMgr) return;
    GameManager::PlayClick();
    const double now = Time::RealtimeSinceStartup();
    // A second tap that comes too late counts as a new first tap and shows the hint again.
    if (now - lastRestartClick > DoubleTapSeconds) {
        lastRestartClick = now;
        if (restartTip) restartTip->Show();
        return;
    }
    // Puts the last tap far in the past, so the next one starts a new pair: at 50 s the gap would
    // be 1050 s.
    lastRestartClick = -1000;
    if (restartTip) restartTip->Hide();
    if (ScriptedMode()) {
        // The restarted stage keeps the button: its start shows it again, so nothing is hidden after.
        GMgr->RestartStage();
    } else {
        // A new run: the scene starts over behind the clapperboard.
        if (auto* panel = static_cast<DynamicUI*>(UI.Get())) panel->Hide();
        // The name is copied into the callback, which then needs neither this component nor its
        // scene when it runs.
        const std::string scene = GetScene()->Name();
        GMgr->Feedback().CloseClapperboardThen([scene] { Engine::Current().LoadScene(scene); });
    }
}
