#pragma once
// "---": waits until every major target its block has shown is hit or hidden. "===" also pauses the
// stage clock and switches shooting off at that moment.
#include "Logic/ASeqenceElement.h"

#include <string>
#include <vector>

class Barrier : public ASeqenceElement {
public:
    Barrier(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
            std::vector<std::string_view>& lines, int& pos, int baseIndent);

    std::string ToString() const override;
    const char* ClassName() const override { return "Barrier"; }
    void ReportFields(IFieldSink& sink) const override;
    bool BlockShooting() const { return blockShooting; }

protected:
    void InternalStart() override { done = false; }
    void InternalUpdate() override;
    bool InternalIsDone() const override { return done; }
    ::Outcome InternalOutcome() const override { return ::Outcome::Neutral; }

private:
    bool done = false;
    bool blockShooting = false;
};
