/*
 * Registers GateLockStatus, which holds two handles and has no behaviour.
 */
#include "Targets/GateLockStatus.h"

#include "Platform/ComponentRegistry.h"

KR_COMPONENT(GateLockStatus);
