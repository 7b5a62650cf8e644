#pragma once
// A block that must see a number of its major targets hit: "Hit all", "Hit any" or "Hit 3".
#include "Logic/BasicSequence.h"

class HitSequence : public BasicSequence {
public:
    HitSequence(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                std::vector<std::string_view>& lines, int& pos, int baseIndent);

    std::string ToString() const override;
    const char* ClassName() const override { return "HitSequence"; }
    void ReportFields(IFieldSink& sink) const override;

    // "all": every major target the block showed; otherwise the count written ("any" is 1).
    int RequiredHits() const { return countAll ? MajorTargetsShown() : specifiedHits; }
    bool CountAll() const { return countAll; }
    int SpecifiedHits() const { return specifiedHits; }

protected:
    ::Outcome InternalOutcome() const override;

private:
    bool countAll = false;
    int specifiedHits = 0;
};
