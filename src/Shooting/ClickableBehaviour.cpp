#include "Shooting/ClickableBehaviour.h"
