/*
 * Parses a block header with its required hit count and the indented children below it, then
 * judges the block by the hits its major targets received.
 */
#include "Logic/HitSequence.h"

#include "Core/Util.h"

HitSequence::HitSequence(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                         std::vector<std::string_view>& lines, int& pos, int baseIndent)
    : BasicSequence(parent, stage, gmgr) {
    CheckIndent(lines, pos, baseIndent);
    int indent = 0;
    std::string count = Util::ToLower(Util::FindIndents(lines[pos], indent).substr(4)); // after "Hit "
    // Drops the colon that ends the header, so "Hit 3:" leaves "3" for the parse.
    while (!count.empty() && count.back() == ':')
        count.pop_back();
    if (count == "all")
        countAll = true;
    else if (count == "any")
        specifiedHits = 1;
    else
        specifiedHits = Util::ParseInt(count);
    ++pos;
    // The header line must be consumed first; children are expected one indent level deeper.
    ParseChildren(lines, pos, baseIndent + 1);
}

Outcome HitSequence::InternalOutcome() const {
    // An existing failure is final, even with enough hits. Until the block is done the running
    // outcome stands. After that "Hit 2" with one hit fails, while "Hit all" with no major targets
    // shown succeeds, as 0 is not below 0.
    if (currentOutcome == ::Outcome::Fail) return ::Outcome::Fail;
    if (!InternalIsDone()) return currentOutcome;
    // Only major targets count; bonus hits neither help nor hurt.
    return MajorTargetsHit() < RequiredHits() ? ::Outcome::Fail : ::Outcome::Success;
}

std::string HitSequence::ToString() const {
    return Describe("Hit sequence");
}

void HitSequence::ReportFields(IFieldSink& sink) const {
    sink.Bool("countAll", countAll);
    sink.Int("specifiedHits", specifiedHits);
}
