#pragma once
// "Hide all targets": clears every target of the room; the automatic spawn delay is left alone.
#include "Logic/ASeqenceElement.h"

#include <string>

class HideAllTargets : public ASeqenceElement {
public:
    using ASeqenceElement::ASeqenceElement; // the line has no arguments

    std::string ToString() const override { return "Hide all targets"; }
    const char* ClassName() const override { return "HideAllTargets"; }

protected:
    void InternalStart() override;
    bool InternalIsDone() const override { return true; }
    ::Outcome InternalOutcome() const override { return ::Outcome::Neutral; }
};
