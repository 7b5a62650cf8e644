#pragma once
// The player went into the shop.
#include "Analytics/Reports/GenericReport.h"

class GameManager;

class StoreEnter : public GenericReport {
public:
    explicit StoreEnter(const GameManager& gmgr);
};
