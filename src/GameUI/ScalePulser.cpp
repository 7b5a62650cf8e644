/*
 * Update advances a phase and maps its sine to a scale; clearing animating freezes both where they
 * are.
 */
#include "GameUI/ScalePulser.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Time.h"

#include <cmath>
#include <numbers>

KR_COMPONENT(ScalePulser);

void ScalePulser::Fields(FieldList<ScalePulser>& f) {
    f.Add("minScale", &ScalePulser::minScale)
        .Add("maxScale", &ScalePulser::maxScale)
        .Add("speed", &ScalePulser::speed)
        .Add("animating", &ScalePulser::animating);
}

void ScalePulser::Update() {
    if (!animating) return;
    constexpr float TwoPi = 2 * std::numbers::pi_v<float>;
    phase += Time::DeltaTime() * speed;
    // Wrapping keeps the phase small, so float steps stay precise.
    if (phase > TwoPi) phase -= TwoPi;
    // Phase 0 gives 0.5, so the pulse starts midway between the sizes.
    const float t = 0.5f + 0.5f * std::sin(phase);
    transform()->SetLocalScale(minScale + (maxScale - minScale) * t);
}
