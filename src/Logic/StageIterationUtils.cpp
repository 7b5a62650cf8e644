/*
 * Sorts the four plays by two separate questions, restarted or not and completed before or not.
 * Each value satisfies one test of either pair, so a new value needs a place in both.
 */
#include "Logic/StageIterationUtils.h"

bool StageIterationUtils::IsFirstInRun(StageIteration value) {
    return value == StageIteration::FirstRunFirstTime || value == StageIteration::LaterRunFirstTime;
}

bool StageIterationUtils::IsRetryInRun(StageIteration value) {
    return value == StageIteration::FirstRunRetry || value == StageIteration::LaterRunRetry;
}

bool StageIterationUtils::IsFirstRun(StageIteration value) {
    return value == StageIteration::FirstRunFirstTime || value == StageIteration::FirstRunRetry;
}

bool StageIterationUtils::IsLaterRun(StageIteration value) {
    return value == StageIteration::LaterRunFirstTime || value == StageIteration::LaterRunRetry;
}
