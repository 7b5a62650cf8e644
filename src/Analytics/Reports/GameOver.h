#pragma once
// A run was lost, with the run's totals.
#include "Analytics/Reports/GenericReport.h"

class GameManager;

class GameOver : public GenericReport {
public:
    explicit GameOver(const GameManager& gmgr);
};
