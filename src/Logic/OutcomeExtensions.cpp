/*
 * Folds two outcomes into one by precedence, so the order of the arguments never matters.
 */
#include "Logic/OutcomeExtensions.h"

Outcome OutcomeExtensions::CombineWith(Outcome left, Outcome other) {
    if (left == Outcome::Fail || other == Outcome::Fail) return Outcome::Fail;
    if (left == Outcome::Success || other == Outcome::Success) return Outcome::Success;
    return Outcome::Neutral;
}
