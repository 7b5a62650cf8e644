#include "Shop/ShopContainer.h"

#include "Platform/ComponentRegistry.h"

KR_COMPONENT(ShopContainer);
