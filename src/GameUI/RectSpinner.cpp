#include "GameUI/RectSpinner.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Math.h"
#include "Platform/Time.h"

#include <numbers>

KR_COMPONENT(RectSpinner);

void RectSpinner::Update() {
    // A positive turn about the screen normal is counter-clockwise.
    const float degrees = -speed * Time::DeltaTime() * 180.0f / std::numbers::pi_v<float>;
    transform()->SetLocalRotation(transform()->LocalRotation() * Rotations::AngleAxis(degrees, {0, 0, 1}));
}
