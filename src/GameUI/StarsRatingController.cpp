#include "GameUI/StarsRatingController.h"

#include "Platform/ComponentRegistry.h"

#include <algorithm>
#include <cmath>

KR_COMPONENT(StarsRatingController);

void StarsRatingController::Fields(FieldList<StarsRatingController>& f) {
    f.Add("FillAmount", &StarsRatingController::FillAmount)
        .Add("Stars", &StarsRatingController::Stars)
        .Add("fillAudio", &StarsRatingController::fillAudio)
        .Add("fillNotes", &StarsRatingController::fillNotes);
}

void StarsRatingController::Start() {
    fillPerStar = Stars.empty() ? 1.0f : 1.0f / static_cast<float>(Stars.size());
    // A row that starts filled (a scene loaded mid-run) has nothing to announce.
    fullShown = FullStars(FillAmount);
}

void StarsRatingController::Update() {
    Apply();
    RingNewStars();
}

int StarsRatingController::FullStars(float fill) const {
    // Thirds do not add up exactly in floats: 1/3 + 1/3 + 1/3 must read three stars.
    return std::clamp(static_cast<int>(std::floor(fill / fillPerStar + 1e-4f)), 0,
                      static_cast<int>(Stars.size()));
}

void StarsRatingController::Apply() {
    float a = FillAmount;
    for (Handle<StarController>& star : Stars) {
        // With four stars and 0.8, three read 1 and the last 0.05 / 0.25 = 0.2.
        if (star) star->FillAmount = std::min(fillPerStar, a) / fillPerStar;
        a = std::max(0.0f, a - fillPerStar);
    }
}

void StarsRatingController::RingNewStars() {
    const int full = FullStars(FillAmount);
    // Several stars at once (a big hit) ring the highest: one note, the one the row reached.
    if (full > fullShown && fillAudio && !fillNotes.empty()) {
        const size_t note = std::min(static_cast<size_t>(full - 1), fillNotes.size() - 1);
        fillAudio->PlayOneShot(fillNotes[note]);
    }
    fullShown = full;
}
