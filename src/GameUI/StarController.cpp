/*
 * Copies FillAmount to the star's image every frame, so other code only has to set the number.
 */
#include "GameUI/StarController.h"

#include "Platform/ComponentRegistry.h"

KR_COMPONENT(StarController);

void StarController::Fields(FieldList<StarController>& f) {
    f.Add("FillAmount", &StarController::FillAmount).Add("Foreground", &StarController::Foreground);
}

void StarController::Update() {
    if (Foreground) Foreground->FillAmount = FillAmount;
}
