#pragma once
// A stage was restarted; it carries what a stage start does.
#include "Analytics/Reports/GenericReport.h"

class GameManager;

class StageRestart : public GenericReport {
public:
    explicit StageRestart(const GameManager& gmgr);
};
