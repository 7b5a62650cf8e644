/*
 * Multiplies the graphic's own alpha by the opacity of its groups.
 */
#include "Platform/UI/Graphic.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/UI/UIState.h"

KR_COMPONENT(Graphic);

float Graphic::DrawAlpha() const {
    return Color.a * UIState::Of(*gameObject()).Alpha;
}
