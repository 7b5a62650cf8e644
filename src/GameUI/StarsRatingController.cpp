/*
 * Splits the row's fill into one fill per star, every frame.
 */
#include "GameUI/StarsRatingController.h"

#include "Platform/ComponentRegistry.h"

#include <algorithm>

KR_COMPONENT(StarsRatingController);

void StarsRatingController::Fields(FieldList<StarsRatingController>& f) {
    f.Add("FillAmount", &StarsRatingController::FillAmount).Add("Stars", &StarsRatingController::Stars);
}

void StarsRatingController::Start() {
    // An empty row keeps 1, which avoids dividing by zero.
    fillPerStar = Stars.empty() ? 1.0f : 1.0f / static_cast<float>(Stars.size());
}

void StarsRatingController::Update() {
    Apply();
}

void StarsRatingController::Apply() {
    float a = FillAmount;
    for (Handle<StarController>& star : Stars) {
        // With four stars and 0.8, three read 1 and the last 0.05 / 0.25 = 0.2.
        if (star) star->FillAmount = std::min(fillPerStar, a) / fillPerStar;
        a = std::max(0.0f, a - fillPerStar);
    }
}
