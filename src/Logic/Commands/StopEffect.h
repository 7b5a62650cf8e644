#pragma once
// "Stop effect": ends the running game effect, if any.
#include "Logic/ASeqenceElement.h"

#include <string>

class StopEffect : public ASeqenceElement {
public:
    using ASeqenceElement::ASeqenceElement; // the line has no arguments

    std::string ToString() const override { return "Stop effect"; }
    const char* ClassName() const override { return "StopEffect"; }

protected:
    void InternalStart() override;
    bool InternalIsDone() const override { return true; }
    ::Outcome InternalOutcome() const override { return ::Outcome::Neutral; }
};
