#pragma once
// An element that is always done and does nothing; one shared instance.
#include "Logic/ASeqenceElement.h"

class EndMarker : public ASeqenceElement {
public:
    static EndMarker& Instance();

    std::string ToString() const override { return "End marker"; }
    const char* ClassName() const override { return "EndMarker"; }

protected:
    bool InternalIsDone() const override { return true; }
    ::Outcome InternalOutcome() const override { return ::Outcome::Neutral; }

private:
    EndMarker() : ASeqenceElement(nullptr, nullptr, nullptr) {}
};
