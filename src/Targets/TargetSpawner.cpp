#include "Targets/TargetSpawner.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Time.h"

KR_COMPONENT(TargetSpawner);

void TargetSpawner::SpawnTarget(ITargetListener* listener, int dukatWorth, float timeout, bool showOff,
                                bool bonus, float timeBonus, std::optional<EffectId> effect) {
    if (shown) return;
    target = ShownTarget{};
    target.DukatWorth = dukatWorth;
    target.TimeBonus = timeBonus;
    target.ShowOff = showOff;
    target.Bonus = bonus;
    target.Effect = effect;
    shown = true;
    targetListener = listener;
    hiding = false;
    timeoutLeft = timeout > 0 ? timeout : 0; // counts from the start of the pop-up
    if (listener) listener->NotifyTargetShown(target);
}

bool TargetSpawner::HideTarget(float animationStart) {
    if (!shown) return false;
    timeoutLeft = 0;
    hiding = true;
    // The hide phase runs from animationStart to 3 over DespawnTime of game time.
    hideLeft = (3.0f - animationStart) / 3.0f * DespawnTime;
    return true;
}

void TargetSpawner::Update() {
    if (!shown) return;
    const float dt = Time::DeltaTime();
    if (hiding) {
        hideLeft -= dt;
        if (hideLeft <= 0) Remove(true);
    } else if (timeoutLeft > 0) {
        timeoutLeft -= dt;
        if (timeoutLeft <= 0) HideTarget(0);
    }
}

void TargetSpawner::TargetWasHit() {
    if (!shown) return;
    ITargetListener* listener = targetListener;
    shown = false;
    targetListener = nullptr;
    hiding = false;
    timeoutLeft = 0;
    if (listener) listener->NotifyTargetHit(target);
}

void TargetSpawner::InstantDiscard() {
    shown = false;
    targetListener = nullptr;
    hiding = false;
    timeoutLeft = 0;
}

void TargetSpawner::Remove(bool tellHidden) {
    if (!shown) return;
    ITargetListener* listener = targetListener;
    shown = false;
    targetListener = nullptr;
    hiding = false;
    if (tellHidden && listener) listener->NotifyTargetHidden(target);
}

void TargetSpawner::OnDestroy() {
    shown = false;
    targetListener = nullptr;
}
