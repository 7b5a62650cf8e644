#pragma once
// A block: runs its children one after another, at most one step per frame, and fails when any
// child fails.
#include "Logic/ASeqenceElement.h"

#include <memory>
#include <string>
#include <vector>

class BasicSequence : public ASeqenceElement {
public:
    // Reads the opening line at `pos` (indented exactly `baseIndent`) and every child line after it.
    BasicSequence(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                  std::vector<std::string_view>& lines, int& pos, int baseIndent);

    std::string ToString() const override;
    const char* ClassName() const override { return "BasicSequence"; }
    std::span<const std::unique_ptr<ASeqenceElement>> Children() const override { return ChildElements; }
    bool IsBlock() const override { return true; }

    std::vector<std::unique_ptr<ASeqenceElement>> ChildElements;

protected:
    // For derived blocks that read their opening line themselves.
    BasicSequence(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr);

    // Adds every following line indented at least `baseIndent` as a child; stops at the first line
    // (not empty, not a comment) that is indented less.
    void ParseChildren(std::vector<std::string_view>& lines, int& pos, int baseIndent);
    // Throws unless the line at `pos` is indented exactly `baseIndent`.
    static void CheckIndent(const std::vector<std::string_view>& lines, int pos, int baseIndent);
    std::string Describe(const char* name) const;

    void InternalStart() override;
    void InternalUpdate() override;
    bool InternalIsDone() const override;
    ::Outcome InternalOutcome() const override { return currentOutcome; }

    int currentID = -1;
    ::Outcome currentOutcome = ::Outcome::Neutral;
};
