#pragma once
// One ball was bought; the delta is minus its price.
#include "Analytics/Reports/GenericReport.h"

class GameManager;

class BallPurchase : public GenericReport {
public:
    BallPurchase(const GameManager& gmgr, int typeID);
};
