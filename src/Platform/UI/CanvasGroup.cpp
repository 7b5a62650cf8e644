/*
 * Exposes the group's settings as named fields and takes the effective alpha from the UIState of
 * its object, where the groups above are counted in.
 */
#include "Platform/UI/CanvasGroup.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/UI/UIState.h"

KR_COMPONENT(CanvasGroup);

void CanvasGroup::Fields(FieldList<CanvasGroup>& f) {
    f.Add("Alpha", &CanvasGroup::Alpha)
        .Add("BlocksTouches", &CanvasGroup::BlocksTouches)
        .Add("Interactable", &CanvasGroup::Interactable)
        .Add("IgnoreParentGroups", &CanvasGroup::IgnoreParentGroups);
}

float CanvasGroup::EffectiveAlpha() const {
    return UIState::Of(*gameObject()).Alpha;
}
