#include "GameEffects/FastForwardEffect.h"

#include "Platform/Time.h"

void FastForwardEffect::StartEffect(GameManager&) {
    Time::SetTimeScale(Speed);
}

// Back to normal speed, whatever the speed was before: the effects never stack.
void FastForwardEffect::StopEffect(GameManager&) {
    Time::SetTimeScale(1);
}
