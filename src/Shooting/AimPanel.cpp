#include "Shooting/AimPanel.h"

#include "Platform/ComponentRegistry.h"

KR_COMPONENT(AimPanel);
