#pragma once
// A stage has started: where, score, Dukats, play time and the ball stock.
#include "Analytics/Reports/GenericReport.h"

class GameManager;

class StageStart : public GenericReport {
public:
    explicit StageStart(const GameManager& gmgr);
};
