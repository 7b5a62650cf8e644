#pragma once
// A target's Dukat bonus was collected.
#include "Analytics/Reports/GenericReport.h"

class GameManager;

class DukatTargetHit : public GenericReport {
public:
    DukatTargetHit(const GameManager& gmgr, int dukats);
};
