/*
 * Registers the pool of RBIndex models as a component named FracturePool.
 */
#include "Targets/FracturePool.h"

KR_COMPONENT(FracturePool);
