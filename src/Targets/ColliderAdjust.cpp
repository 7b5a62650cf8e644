/*
 * Registers ColliderAdjust as a component; its behaviour sits inline in the header.
 */
#include "Targets/ColliderAdjust.h"

#include "Platform/ComponentRegistry.h"

KR_COMPONENT(ColliderAdjust);
