#include "Logic/EndMarker.h"

EndMarker& EndMarker::Instance() {
    static EndMarker instance; // made when first used
    return instance;
}
