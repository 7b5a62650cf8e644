#include "Targets/TargetSpawner.h"

#include "Platform/ComponentRegistry.h"

KR_COMPONENT(TargetSpawner);

void TargetSpawner::SpawnTarget(ITargetListener* listener, int dukatWorth, float timeout, bool showOff,
                                bool bonus, float timeBonus, std::optional<EffectId> effect) {
    if (target) return;
    StopAllRoutines();
    target = std::make_unique<ShownTarget>();
    target->DukatWorth = dukatWorth;
    target->TimeBonus = timeBonus;
    target->ShowOff = showOff;
    target->Bonus = bonus;
    target->Effect = effect;
    targetListener = listener;
    hiding = false;
    if (timeout > 0) StartRoutine(TimedHide(timeout));
    if (listener) listener->NotifyTargetShown(*target);
}

Routine TargetSpawner::TimedHide(float delay) {
    co_await WaitSeconds{delay};
    // Hand over to the hide routine; this one ends when it is replaced.
    HideTarget(0);
}

bool TargetSpawner::HideTarget(float animationStart) {
    if (!target) return false;
    StopAllRoutines();
    hiding = true;
    StartRoutine(Hide(animationStart));
    return true;
}

// The hide phase runs from q to 3 over DespawnTime of game time; the target is gone at its end.
Routine TargetSpawner::Hide(float phase) {
    const float remaining = (3.0f - phase) / 3.0f * DespawnTime;
    if (remaining > 0) co_await WaitSeconds{remaining};
    Remove(true);
}

void TargetSpawner::TargetWasHit() {
    if (!target) return;
    StopAllRoutines();
    ITargetListener* listener = targetListener;
    std::unique_ptr<ShownTarget> hit = std::move(target);
    targetListener = nullptr;
    hiding = false;
    if (listener) listener->NotifyTargetHit(*hit);
}

void TargetSpawner::InstantDiscard() {
    if (!target) return;
    StopAllRoutines();
    target.reset();
    targetListener = nullptr;
    hiding = false;
}

void TargetSpawner::Remove(bool tellHidden) {
    if (!target) return;
    ITargetListener* listener = targetListener;
    std::unique_ptr<ShownTarget> gone = std::move(target);
    targetListener = nullptr;
    hiding = false;
    if (tellHidden && listener) listener->NotifyTargetHidden(*gone);
}

void TargetSpawner::OnDestroy() {
    target.reset();
    targetListener = nullptr;
}
