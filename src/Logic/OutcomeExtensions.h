#pragma once
#include "Logic/Outcome.h"

class OutcomeExtensions {
public:
    OutcomeExtensions() = delete;
    // A failure anywhere wins; otherwise any success; otherwise neutral.
    static Outcome CombineWith(Outcome left, Outcome other);
};
