#pragma once
// "Stop auto spawning": ends automatic spawning and restores the usual limit of shown targets.
// Targets already shown stay.
#include "Logic/ASeqenceElement.h"

#include <string>

class StopSpawning : public ASeqenceElement {
public:
    using ASeqenceElement::ASeqenceElement; // the line has no arguments

    std::string ToString() const override { return "Stop spawning"; }
    const char* ClassName() const override { return "StopSpawning"; }

protected:
    void InternalStart() override;
    bool InternalIsDone() const override { return true; }
    ::Outcome InternalOutcome() const override { return ::Outcome::Neutral; }
};
