#pragma once
// A stage's outcome was decided (the campaign sends it as a win whatever the outcome), with
// the stage's own counts.
#include "Analytics/Reports/GenericReport.h"

class GameManager;

class StageEnd : public GenericReport {
public:
    explicit StageEnd(const GameManager& gmgr);
};
