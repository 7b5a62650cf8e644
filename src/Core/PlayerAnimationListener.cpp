/*
 * Registers PlayerAnimationListener with the platform, with no fields of its own.
 */
#include "Core/PlayerAnimationListener.h"

#include "Platform/ComponentRegistry.h"

KR_COMPONENT(PlayerAnimationListener);
