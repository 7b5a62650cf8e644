#pragma once
// Turns one script line into the element it describes (blocks take their child lines with them).
#include "Logic/ASeqenceElement.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SequenceFactory {
public:
    SequenceFactory() = delete;

    // Blocks nested deeper (a section counts as one) are a parse error: no hand-written stage comes
    // near it.
    static constexpr int MaxBlockDepth = 64;

    // Builds the element for lines[pos] and moves `pos` past everything it consumed. Returns none,
    // leaving `pos` alone, when the line is indented less than `baseIndent` (it closes the caller's
    // block). An unknown command throws ParsingException.
    static std::unique_ptr<ASeqenceElement> ParseLine(ASeqenceElement* parent, ::Stage* stage,
                                                      IStageContext* gmgr, std::string_view fileName,
                                                      std::vector<std::string_view>& lines, int baseIndent,
                                                      int& pos);
};
