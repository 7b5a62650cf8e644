#include "Targets/RoomMarker.h"

#include "Platform/ComponentRegistry.h"

KR_COMPONENT(RoomMarker);
