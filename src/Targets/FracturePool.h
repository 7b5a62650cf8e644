#pragma once
// The pool of ready fractured target models. Kind 0 is the strong break, kinds 1 to 4 weak ones.
#include "Core/ObjectPool.h"
#include "Targets/RBIndex.h"

using FracturePool = ObjectPool<RBIndex>;
