/*
 * Turns an indented run of script lines into child elements and then plays them in order. Parsing
 * shares one `pos` between all nesting levels: each child's constructor moves it past its own
 * lines, and a block hands it back at the first line it doesn't own. At run time `currentID` is
 * the cursor: -1 before the first update, then the index of the running child, and the child count
 * once everything has finished.
 */
#include "Logic/BasicSequence.h"

#include "Core/Util.h"
#include "Logic/OutcomeExtensions.h"
#include "Logic/SequenceFactory.h"
#include "Logic/StageTokens.h"

#include <stdexcept>

BasicSequence::BasicSequence(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr)
    : ASeqenceElement(parent, stage, gmgr) {}

BasicSequence::BasicSequence(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                             std::vector<std::string_view>& lines, int& pos, int baseIndent)
    : ASeqenceElement(parent, stage, gmgr) {
    // The check needs `pos` still on the opening line. Children sit one level deeper: a block at
    // indent 1 collects lines from indent 2.
    CheckIndent(lines, pos, baseIndent);
    ++pos;
    ParseChildren(lines, pos, baseIndent + 1);
}

void BasicSequence::CheckIndent(const std::vector<std::string_view>& lines, int pos, int baseIndent) {
    int indent = 0;
    Util::FindIndents(lines[pos], indent);
    if (indent != baseIndent) throw std::logic_error("LOLWUT?"); // the factory never lets this happen
}

void BasicSequence::ParseChildren(std::vector<std::string_view>& lines, int& pos, int baseIndent) {
    ChildElements.reserve(8); // most blocks have a few children: one allocation, not one per doubling
    while (pos < static_cast<int>(lines.size())) {
        const std::string_view trimmed = StageTokens::Trimmed(lines[pos]);
        // Skipped before any indent check, so an unindented blank or comment line doesn't close
        // the block.
        if (trimmed.empty() || trimmed.starts_with('#')) {
            ++pos;
            continue;
        }
        std::unique_ptr<ASeqenceElement> child =
            SequenceFactory::ParseLine(this, Stage(), GMgr(), "UNKNOWN", lines, baseIndent, pos);
        // `pos` stays on this line for the enclosing block to read.
        if (!child) break;
        ChildElements.push_back(std::move(child));
    }
}

void BasicSequence::InternalStart() {
    currentID = -1;
    currentOutcome = ::Outcome::Neutral;
}

void BasicSequence::InternalUpdate() {
    const int count = static_cast<int>(ChildElements.size());
    const int previous = currentID;
    // The first update moves to child 0 without judging an earlier one. With two instant children,
    // frame 1 runs child 0, frame 2 child 1, and frame 3 moves the cursor to 2, which ends the
    // block.
    if (currentID < 0) {
        currentID = 0;
    } else if (currentID < count && ChildElements[currentID]->IsDone()) {
        currentOutcome = OutcomeExtensions::CombineWith(currentOutcome, ChildElements[currentID]->Outcome());
        ++currentID;
    }
    // A child is started and first updated in the same frame; the next one waits for the next frame.
    if (currentID != previous && currentID < count) ChildElements[currentID]->Start(RetryMode());
    if (currentID >= 0 && currentID < count) ChildElements[currentID]->Update();
}

bool BasicSequence::InternalIsDone() const {
    // The cast matters: compared as unsigned, the initial -1 would count as past the end. An empty
    // block is done after one update, when 0 >= 0.
    return currentID >= static_cast<int>(ChildElements.size());
}

std::string BasicSequence::Describe(const char* name) const {
    const bool running = currentID >= 0 && currentID < static_cast<int>(ChildElements.size());
    return std::string(name) + " (id = " + std::to_string(currentID) +
           ", done = " + Util::BoolText(InternalIsDone()) +
           ", waiting on = " + (running ? ChildElements[currentID]->ToString() : std::string("NOTHING")) +
           ")";
}

std::string BasicSequence::ToString() const {
    return Describe("Basic sequence");
}
