#pragma once
// The player left the shop: time spent, balls bought per type, and the Dukats spent as a
// positive delta.
#include "Analytics/Reports/GenericReport.h"

#include <vector>
class GameManager;

class StoreLeave : public GenericReport {
public:
    StoreLeave(const GameManager& gmgr, float time, const std::vector<int>& balls, int dukatsSpent);
};
