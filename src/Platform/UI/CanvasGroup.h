#pragma once
// Opacity and touch handling for an element and everything below it. Opacities multiply down the
// tree; an element catches touches only if every group above it blocks touches.
#include "Platform/Component.h"
#include "Platform/Fields.h"

class CanvasGroup : public Component {
public:
    float Alpha = 1.0f;
    bool BlocksTouches = true;
    bool Interactable = true;        // buttons, sliders and toggles below react
    bool IgnoreParentGroups = false; // start afresh here instead of multiplying in the groups above

    // Product of this group's alpha and the groups above it (as far as IgnoreParentGroups lets it).
    float EffectiveAlpha() const;

    static void Fields(FieldList<CanvasGroup>& f);
};
