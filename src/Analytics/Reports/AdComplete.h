#pragma once
// A rewarded video event, with its purpose and the run's totals.
#include "Analytics/Reports/GenericReport.h"

#include <string>
class GameManager;

class AdComplete : public GenericReport {
public:
    AdComplete(const GameManager& gmgr, const std::string& reason);
};
