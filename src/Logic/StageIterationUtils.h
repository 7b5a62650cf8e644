#pragma once
#include "Logic/StageIteration.h"

class StageIterationUtils {
public:
    StageIterationUtils() = delete;
    static bool IsFirstInRun(StageIteration value); // not a restart
    static bool IsRetryInRun(StageIteration value); // a restart
    static bool IsFirstRun(StageIteration value);   // the stage was never completed
    static bool IsLaterRun(StageIteration value);   // the stage was completed before
};
