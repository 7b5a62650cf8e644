/*
 * Fits the panel to the safe area once, in Awake; later screen changes are not followed.
 */
#include "GameUI/SafeAreaContainer.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"

#include <algorithm>

KR_COMPONENT(SafeAreaContainer);

// Sizes that are not positive give the full height. A safe area of 1000 x 900 on a 1000 x 1000
// screen gives 0.9; 900 x 900 gives 1, as only its proportions count.
float SafeAreaContainer::TopAnchor(float w, float h, float W, float H) {
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return 1;
    const float m = std::max(w / W, h / H);
    return h / m / H;
}

void SafeAreaContainer::Awake() {
    RectTransform* rect = rectPanel ? rectPanel.Get() : GetComponent<RectTransform>();
    if (!rect) return;
    const InputSystem& input = Engine::Current().GetInput();
    const ScreenRect safe = input.SafeArea();
    rect->AnchorMin = {0, 0};
    rect->AnchorMax = {1, TopAnchor(safe.Width, safe.Height, static_cast<float>(input.ScreenWidth()),
                                    static_cast<float>(input.ScreenHeight()))};
}
