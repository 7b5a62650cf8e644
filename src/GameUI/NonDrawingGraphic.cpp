/*
 * Registers the component; what it does comes entirely from Graphic.
 */
#include "GameUI/NonDrawingGraphic.h"

#include "Platform/ComponentRegistry.h"

KR_COMPONENT(NonDrawingGraphic);
